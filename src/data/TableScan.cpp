/*
 * Reads whole tables straight from the engine's files. Each scan first writes back a changed
 * current record, then walks the .dbf in record order or a tag's index file in key order. It
 * adapts the callback's unsigned record numbers to long and turns a failed read into an engine
 * error that carries the scan's own text.
 */
#include "TableScan.h"

#include "DataStore.h"
#include "xbase/NumericText.h"
#include "xbase/Table.h"

namespace data {

namespace {

// Writes the current record if it was changed, so that the files hold every record.
void settleCurrent(DATA4 *table)
{
    const long recno = table->recNo();
    // A position outside 1..recCount holds no record to write, so go() is skipped.
    if (recno >= 1 && recno <= table->recCount()) table->go(recno);
}

} // namespace

FieldSlice fieldSlice(DataStore &store, TableId id, const char *field)
{
    const xbase::FieldInfo &info = store.field(id, tableDef(id).fieldIndex(field))->info();
    return {info.offset, info.length};
}

bool ScanRecords(DataStore &store, TableId id,
                 const std::function<bool(long recno, const unsigned char *record)> &fn)
{
    DATA4 *table = store.data(id);
    settleCurrent(table);
    std::string error;
    xbase::DbfFile &dbf = table->dbf();
    const bool ok = dbf.scan(
        1, dbf.recordCount(),
        [&fn](uint32_t recno, const unsigned char *record) { return fn(long(recno), record); },
        &error);
    if (!ok) table->engine().raise(xbase::e4read, error);
    return ok;
}

bool ScanTag(DataStore &store, TableId id, const char *tag,
             const std::function<bool(const char *key, long recno)> &fn)
{
    DATA4 *table = store.data(id);
    TAG4 *t = d4tag(table, tag);
    // An unknown tag returns false without raising an error or touching the table.
    if (!t) return false;
    settleCurrent(table);
    std::string error;
    const bool ok = t->file().forEach(
        [&fn](const char *key, uint32_t recno) { return fn(key, long(recno)); }, &error);
    if (!ok) table->engine().raise(xbase::e4index, error);
    return ok;
}

int TagKeyLength(DataStore &store, TableId id, const char *tag)
{
    TAG4 *t = d4tag(store.data(id), tag);
    // 0 when the table has no such tag.
    return t ? t->file().keyLength() : 0;
}

double NumericValue(const char *text, int length)
{
    return xbase::parseNumeric(text, length);
}

} // namespace data
