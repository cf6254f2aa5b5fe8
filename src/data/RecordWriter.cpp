/*
 * Collects a record's values field by field, checking texts and memos as they arrive, and assigns
 * them all in write() only if none was refused. Each call takes the next field by position, so the
 * calls must follow the table's field order. A refused value still takes its place in the list, so
 * later fields stay lined up.
 */
#include "RecordWriter.h"

#include "DataStore.h"
#include "FieldValues.h"
#include "core/Dates.h"

namespace data {

RecordWriter::RecordWriter(const DataStore &store, TableId table) : m_store(store), m_table(table)
{
}

FIELD4 *RecordWriter::next() { return m_store.field(m_table, m_index++); }

void RecordWriter::text(const QString &value, int cut)
{
    FIELD4 *f = next();
    QByteArray bytes;
    QString why;
    // Only the first refusal is kept, so the message names the earliest field that failed.
    if (!textBytes(value, cut, &bytes, &why) && !m_refusedField) {
        m_refusedField = f;
        m_refusal = why;
    }
    m_values.push_back({f, 't', bytes});
}

void RecordWriter::memo(const QString &value)
{
    FIELD4 *f = next();
    QByteArray bytes;
    QString why;
    if (!memoBytes(value, &bytes, &why) && !m_refusedField) {
        m_refusedField = f;
        m_refusal = why;
    }
    m_values.push_back({f, 'm', bytes});
}

void RecordWriter::integer(int value) { m_values.push_back({next(), 'i', {}, double(value)}); }
void RecordWriter::number(double value) { m_values.push_back({next(), 'n', {}, value}); }

void RecordWriter::date(double value)
{
    // Dates and logicals are kept as text bytes, since both are assigned to the field as strings.
    m_values.push_back({next(), 't', core::DateToKey(value).toLatin1()});
}

void RecordWriter::logical(bool value)
{
    m_values.push_back({next(), 't', QByteArray(value ? "T" : "F")});
}

bool RecordWriter::write()
{
    if (m_refusedField) {
        refuseText(m_refusedField, m_refusal);
        return false;
    }
    for (const Value &v : m_values) {
        switch (v.kind) {
        case 't': f4assign(v.field, v.bytes.constData()); break;
        case 'm': f4memoAssignN(v.field, v.bytes.constData(), unsigned(v.bytes.size())); break;
        // An int held as a double converts back to the same value.
        case 'i': f4assignLong(v.field, long(v.number)); break;
        case 'n': f4assignDouble(v.field, v.number); break;
        }
    }
    return true;
}

} // namespace data
