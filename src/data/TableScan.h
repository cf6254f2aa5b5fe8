#pragma once

#include "data/Catalogue.h"

#include <functional>

namespace data {

class DataStore;

// Whole-table reads for work that needs a few fields of every record, such as a report that
// values every product: the records straight from the table file in record order, and the
// entries of a tag in key order, without moving the table from record to record (which costs
// a call per field and, in tag order, a read per record). The table must be open. Deleted
// records are included, as a walk over the table includes them. A read that fails is raised
// as an engine error, as the table's own reads are, and the scan returns false.

// Where a field lies in the record bytes that ScanRecords hands out.
struct FieldSlice
{
    int offset = 0;  // from the start of the record (the deletion flag is byte 0)
    int length = 0;
    const char *in(const unsigned char *record) const
    {
        return reinterpret_cast<const char *>(record) + offset;
    }
};
FieldSlice fieldSlice(DataStore &store, TableId id, const char *field);

// Hands every record to `fn(recno, record)` in record order (recno from 1); stops early when
// fn returns false. The record bytes are valid only during the call.
bool ScanRecords(DataStore &store, TableId id,
                 const std::function<bool(long recno, const unsigned char *record)> &fn);

// Hands every entry of the table's tag `tag` to `fn(key, recno)` in tag order; stops early
// when fn returns false. The key has TagKeyLength() bytes and is valid only during the call.
// The table's selected tag and position are unchanged.
bool ScanTag(DataStore &store, TableId id, const char *tag,
             const std::function<bool(const char *key, long recno)> &fn);
int TagKeyLength(DataStore &store, TableId id, const char *tag);

// The value of a numeric field's text, as the engine reads it (blank: 0).
double NumericValue(const char *text, int length);

} // namespace data
