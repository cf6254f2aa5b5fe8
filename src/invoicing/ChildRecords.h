#pragma once

#include "data/Catalogue.h"

#include <QString>

#include <functional>

namespace data {
class DataStore;
}

// The records of one document in a child table (ITM5, PMT, EstItm): found through the number
// key of the owner's number on the table's main tag, the owner number being the table's first
// field.
namespace invoicing {

struct SyncResult
{
    bool ok = true;         // false: an append was refused and the message shown
    bool deleted = false;   // records were marked deleted: the table needs packing
};

// After a write: when the engine met an error (it has shown it), clears it, shows
// `failMessage` and returns true.
bool WriteFailed(data::DataStore &store, const QString &failMessage);

// The records one store writes reach the disk together when it ends: one wait for each
// changed file instead of several for every record (the engine's flush group). A stop before
// the end loses at most what this store wrote; what was stored before is kept.
class StoreGroup
{
public:
    explicit StoreGroup(data::DataStore &store);
    ~StoreGroup();
    StoreGroup(const StoreGroup &) = delete;
    StoreGroup &operator=(const StoreGroup &) = delete;
    // Waits for the disk; false when the records could not be made durable, after showing
    // `failMessage` (unless it is empty: the store has already said it failed).
    bool end(const QString &failMessage);

private:
    data::DataStore &m_store;
    bool m_open = true;
};

// Record synchronisation: the document's records are overwritten by rows 0 to count - 1 in
// order, appending when the document has no more records, and records left over are marked
// deleted. `writeRow(i)` fills the record buffer with row i and the owner number and stores it
// into the current record. A refused append, or a write the engine fails, shows `failMessage`
// and stops there: the rows before it stay written. The table must be open.
SyncResult SyncChildRecords(data::DataStore &store, data::TableId table, int owner, int count,
                            const std::function<void(int)> &writeRow,
                            const QString &failMessage);

// Marks deleted every record of `owner`; true when there was one.
bool DeleteChildRecords(data::DataStore &store, data::TableId table, int owner);

// Calls `readRow` on each record of `owner` in order, the record being current.
void ForEachChildRecord(data::DataStore &store, data::TableId table, int owner,
                        const std::function<void()> &readRow);

// Packs the table and flushes it; false when the engine refused (it has reported why): the
// records stay marked and the pack-pending flag is set, so the command's pack removes them.
bool PackTable(data::DataStore &store, data::TableId table);

// The number in the first field of the last record in the order of the main tag, plus 1; 1
// for a table without records.
int NextDocumentNumber(data::DataStore &store, data::TableId table);
// The record number of that last record, 0 when there is none.
long LastRecordInNumberOrder(data::DataStore &store, data::TableId table);

} // namespace invoicing
