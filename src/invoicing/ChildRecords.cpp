/*
 * Handles the records that one owner document keeps in a child table. An owner's records are found
 * by seeking the owner's number key on the main tag. They are then walked forward while the first
 * field still equals the owner. Sync, delete and read all go through that seek. Writes are checked
 * through the engine's error code, which is reset after it is reported. Deleted records are only
 * marked; PackTable() removes them, and if it is refused it sets packPending for a later pack.
 */
#include "ChildRecords.h"

#include "core/Keys.h"
#include "core/Prompts.h"
#include "data/DataStore.h"
#include "masters/RecordOps.h"

namespace invoicing {

namespace {

// Selects the main tag, so seeks and skips run in owner-number order. Every seek and walk here
// depends on that.
DATA4 *byNumber(data::DataStore &store, data::TableId table)
{
    DATA4 *d = store.data(table);
    d4tagSelectP(d, d4tag(d, data::tableDef(table).mainTag));
    return d;
}

long ownerOf(data::DataStore &store, data::TableId table)
{
    return f4long(store.field(table, 0));
}

// Positions on the first record of `owner`; false when it has none.
bool seekOwner(data::DataStore &store, data::TableId table, int owner)
{
    DATA4 *d = byNumber(store, table);
    const QByteArray key = core::numberKey(owner, 6).toLatin1();
    // The seek must find an exact match, and the record found must carry this owner in its first
    // field.
    return d4seek(d, key.constData()) == 0 && ownerOf(store, table) == owner;
}

} // namespace

bool WriteFailed(data::DataStore &store, const QString &failMessage)
{
    // A negative error code is an engine error; zero or more means the write went through.
    if (store.engine()->errorCode() >= 0) return false;
    // The engine has shown its own message; the user is told which step did not complete.
    code4errorCode(store.engine(), 0);
    store.prompts().information(failMessage);
    return true;
}

StoreGroup::StoreGroup(data::DataStore &store) : m_store(store)
{
    code4flushGroupBegin(store.engine());
}

StoreGroup::~StoreGroup()
{
    // If end() was never called, the group is ended without a message, so the engine's begin and
    // end stay paired.
    if (m_open) end(QString());
}

bool StoreGroup::end(const QString &failMessage)
{
    m_open = false;
    if (code4flushGroupEnd(m_store.engine()) == 0) return true;
    // The engine has shown its own message.
    code4errorCode(m_store.engine(), 0);
    if (!failMessage.isEmpty()) m_store.prompts().information(failMessage);
    return false;
}

SyncResult SyncChildRecords(data::DataStore &store, data::TableId table, int owner, int count,
                            const std::function<void(int)> &writeRow,
                            const QString &failMessage)
{
    SyncResult result;
    DATA4 *d = store.data(table);
    // Starts in append mode when the owner has no records yet.
    bool append = !seekOwner(store, table, owner);
    for (int i = 0; i < count; ++i) {
        if (append && !masters::AppendRecord(store, table, failMessage)) {
            result.ok = false;
            return result;
        }
        writeRow(i);
        d4flush(d);
        if (WriteFailed(store, failMessage)) {
            result.ok = false;
            return result;
        }
        // After an existing record is overwritten, the walk moves on to the next one. Reaching the
        // end of the table or another owner switches the remaining rows to appending. Example:
        // with 2 existing records and a count of 3, rows 0 and 1 overwrite them and row 2 is
        // appended.
        if (!append && (d4skip(d, 1) != 0 || ownerOf(store, table) != owner)) append = true;
    }
    // This is reached only when the rows ran out while the current record still belongs to the
    // owner. A count of 0 deletes all of the owner's records.
    if (!append) {
        // More records than rows: the rest of this document's records go.
        while (!append && ownerOf(store, table) == owner) {
            d4delete(d);
            result.deleted = true;
            if (d4skip(d, 1) != 0) break;
        }
        d4flush(d);
        result.ok = !WriteFailed(store, failMessage);
    }
    return result;
}

bool DeleteChildRecords(data::DataStore &store, data::TableId table, int owner)
{
    if (!seekOwner(store, table, owner)) return false;
    DATA4 *d = store.data(table);
    bool any = false;
    // Stops at the first record of another owner, or at the end of the table.
    while (ownerOf(store, table) == owner) {
        d4delete(d);
        any = true;
        if (d4skip(d, 1) != 0) break;
    }
    d4flush(d);
    return any;
}

void ForEachChildRecord(data::DataStore &store, data::TableId table, int owner,
                        const std::function<void()> &readRow)
{
    if (!seekOwner(store, table, owner)) return;
    DATA4 *d = store.data(table);
    // seekOwner() has already found at least one record, so the body runs before the test.
    do {
        readRow();
    } while (d4skip(d, 1) == 0 && ownerOf(store, table) == owner);
}

bool PackTable(data::DataStore &store, data::TableId table)
{
    DATA4 *d = store.data(table);
    const bool packed = d4pack(d) == 0;
    d4flush(d);
    if (!packed) {
        // The records stay marked deleted, which loses nothing; the pack of the command's end
        // (or of shutdown) takes them away.
        code4errorCode(store.engine(), 0);
        // Marks a pack as still owed, to be done at the end of the command or at shutdown.
        store.packPending = true;
    }
    return packed;
}

int NextDocumentNumber(data::DataStore &store, data::TableId table)
{
    DATA4 *d = byNumber(store, table);
    // A table with no records to go to the bottom of starts numbering at 1.
    if (d4bottom(d) != 0) return 1;
    // Example: if the last owner number is 41, the next document gets 42.
    return int(ownerOf(store, table)) + 1;
}

long LastRecordInNumberOrder(data::DataStore &store, data::TableId table)
{
    DATA4 *d = byNumber(store, table);
    if (d4bottom(d) != 0) return 0;
    return d4recNo(d);
}

} // namespace invoicing
