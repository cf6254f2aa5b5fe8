#pragma once

#include "data/Catalogue.h"
#include "data/FieldValues.h"

#include "xbase/EngineApi.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace data {

class DataStore;

// Writes a record buffer into the current record of its table: every field in the
// catalogue's order, or, when a text cannot be stored unchanged (FieldValues.h), none of them.
// The values are given one by one, in the order of the table's field list, and written by
// write(); a refusal raises the engine error e4text naming the field and discards the record's
// unwritten changes, so a record appended for the store is taken back.
class RecordWriter
{
public:
    RecordWriter(const DataStore &store, TableId table);
    void text(const QString &value, int cut = kTextCut);
    void memo(const QString &value);
    void integer(int value);
    void number(double value);
    void date(double value);  // 0 or less: a blank date
    void logical(bool value);
    // True when every value was written; false when one was refused (nothing was written).
    bool write();

private:
    struct Value
    {
        FIELD4 *field;
        char kind;  // 't' text or memo bytes, 'i' integer, 'n' number
        QByteArray bytes;
        double number = 0;
    };
    FIELD4 *next();

    const DataStore &m_store;
    TableId m_table;
    int m_index = 0;
    std::vector<Value> m_values;
    FIELD4 *m_refusedField = nullptr;
    QString m_refusal;
};

} // namespace data
