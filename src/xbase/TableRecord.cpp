// The current record of a table: loading it lazily, changing its fields, and writing it back
// with its memos and index entries.

#include "Engine.h"
#include "NumericText.h"
#include "Table.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace xbase {

bool Table::readCurrentRecord()
{
    if (m_recno >= 1 && m_recno <= recCount()) {
        std::string err;
        ++m_recordReads;
        if (!m_dbf.read(uint32_t(m_recno), m_record.data(), &err)) {
            error(e4read, err);
            return false;
        }
    } else {
        std::fill(m_record.begin(), m_record.end(), ' ');
    }
    m_original = m_record;
    m_loaded = true;
    return true;
}

int Table::writeRecord()
{
    std::string err;
    const auto &fields = m_dbf.fields();
    // Every tag whose entries change is marked before anything of the record is written;
    // the flush that has written all its pages clears the mark (NtxFile), so a stop in
    // between leaves the tag marked and the next open rebuilds it.
    m_newKeys.resize(m_tags.size());
    m_oldKeys.resize(m_tags.size());
    m_keyChanged.assign(m_tags.size(), false);
    for (size_t k = 0; k < m_tags.size(); ++k) {
        Tag &t = *m_tags[k];
        if (t.m_stale) continue;  // kept marked; the next open rebuilds it
        m_newKeys[k] = t.m_expr.evaluate(m_record.data());
        if (!m_appendPending) m_oldKeys[k] = t.m_expr.evaluate(m_original.data());
        m_keyChanged[k] = m_appendPending || m_oldKeys[k] != m_newKeys[k];
        if (m_keyChanged[k] && !t.m_file->beginChange(&err)) return error(e4index, err);
    }
    // Memos first, so the record never points at a memo that is not written.
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!m_memoPending[i]) continue;
        unsigned char *at = m_record.data() + fields[i].offset;
        const uint32_t old = uint32_t(parseNumeric(reinterpret_cast<char *>(at), 10));
        uint32_t block = 0;
        if (!m_memo || !m_memo->write(old, *m_memoPending[i], &block, &err))
            return error(e4memo, m_memo ? err : "table " + m_name + " has no memo file");
        if (block == 0) std::memset(at, ' ', 10);
        else formatNumeric(double(block), 10, 0, reinterpret_cast<char *>(at));
        m_memoCache[i] = std::move(m_memoPending[i]);
        m_memoCached = true;
        m_memoPending[i].reset();
    }
    if (!m_dbf.write(uint32_t(m_recno), m_record.data(), &err)) return error(e4write, err);
    // The record is written. A tag whose entries cannot be changed (its tree is damaged, or a
    // page could not be had) is left stale and marked, and so are the tags after it: the next
    // open rebuilds them from the table, which holds the record.
    int rc = 0;
    for (size_t k = 0; k < m_tags.size(); ++k) {
        if (!m_keyChanged[k]) continue;
        Tag &t = *m_tags[k];
        if (rc == 0) {
            if ((m_appendPending || t.m_file->remove(m_oldKeys[k].data(), uint32_t(m_recno), &err)) &&
                t.m_file->insert(m_newKeys[k].data(), uint32_t(m_recno), &err))
                continue;
            rc = error(e4index, err + "; the index is rebuilt when the table is next opened");
        }
        t.m_stale = true;
        t.m_file->keepMarked();
    }
    m_original = m_record;
    m_changed = false;
    m_appendPending = false;
    return rc;
}

void Table::discardChanges()
{
    for (auto &m : m_memoPending) m.reset();
    if (m_appendPending && m_dbf.takeBackAppend(uint32_t(m_recno))) {
        m_appendPending = false;
        m_changed = false;
        m_recno = recCount() + 1;
        m_loaded = false;
        return;
    }
    m_record = m_original;
    m_changed = false;
}

int Table::refuse(int code, const std::string &text)
{
    const long recno = m_recno;
    discardChanges();
    m_refused = code;
    return error(code, text + "; no change to record " + std::to_string(recno) + " of " + m_name +
                           " was stored");
}

int Table::flush()
{
    const bool sync = m_engine.syncOnFlush && !m_readOnly;
    int rc = 0;
    if (sync && m_engine.inFlushGroup()) {
        // The record and the count are written; the disk is waited for at the group's end.
        // The tags changed keep their marks (set on the disk before the record was written)
        // and their pages in the cache until then.
        rc = flushRecord();
        std::string err;
        if (rc == 0 && !m_dbf.flush(&err)) rc = error(e4write, err);
        m_groupPending = true;
    } else {
        rc = writeOut(sync);
    }
    // A refused assignment: the change it belonged to was not stored, and the flush says so.
    if (m_refused && rc == 0) rc = m_refused;
    leaveRecord();
    return rc;
}

int Table::settleFlushGroup()
{
    if (!m_groupPending) return 0;
    m_groupPending = false;
    return writeOut(m_engine.syncOnFlush && !m_readOnly);
}

int Table::writeOut(bool sync)
{
    int rc = flushRecord();
    if (rc < 0) return rc;
    std::string err;
    // Records and the count first, then the indexes: a crash in between leaves every
    // flushed record in the table, where an index rebuild finds it.
    if (!m_dbf.flush(&err)) return error(e4write, err);
    if (sync) {
        if (m_memo && !m_memo->sync()) return error(e4write, "cannot sync " + m_memo->path());
        if (!m_dbf.sync()) return error(e4write, "cannot sync " + m_dbf.path());
    }
    // A tag's flush syncs its pages before it clears its change mark (NtxFile, with the
    // engine's syncOnFlush); the cleared mark itself need not reach the disk: a power cut that
    // takes it back leaves a whole tree marked, which the next open merely builds again.
    for (auto &t : m_tags)
        if (!t->m_file->flush(&err)) return error(e4write, err);
    return 0;
}

int Table::appendBlank()
{
    int rc = flushRecord();
    if (rc < 0) return rc;
    leaveRecord();
    if (!writable()) return m_engine.errorCode();
    std::fill(m_record.begin(), m_record.end(), ' ');
    std::string err;
    if (!m_dbf.append(m_record.data(), &err)) {
        m_loaded = false;  // the record in memory is no longer the current one
        return error(e4write, err);
    }
    m_recno = recCount();
    m_original = m_record;
    m_loaded = true;
    for (auto &m : m_memoCache) m.reset();
    // The new record's keys go into the tags at the next flush or move, which every read of
    // an order does first, so the record is indexed before anybody can look for it.
    m_appendPending = true;
    return 0;
}

void Table::setDeleted(bool deleted)
{
    if (m_recno < 1 || eof()) {
        error(e4record, "table " + m_name + " is not on a record");
        return;
    }
    if (!loadRecord() || !writable()) return;
    m_record[0] = deleted ? DbfFile::kDeleted : DbfFile::kLive;
    m_changed = true;
}

bool Table::deleted()
{
    if (!loadRecord()) return false;
    return m_record[0] == DbfFile::kDeleted;
}

// ---------------------------------------------------------------------------------------------
// Fields

Field *Table::field(const std::string &name)
{
    const int i = m_dbf.fieldIndex(name);
    if (i < 0) {
        error(e4fieldName, "table " + m_name + " has no field " + name);
        return nullptr;
    }
    for (auto &f : m_fields)
        if (f->m_index == i) return f.get();
    auto f = std::make_unique<Field>();
    f->m_table = this;
    f->m_index = i;
    m_fields.push_back(std::move(f));
    return m_fields.back().get();
}

const char *Table::fieldText(Field &f)
{
    const FieldInfo &info = f.info();
    if (!loadRecord()) {
        f.m_scratch.assign(size_t(info.length), ' ');
        return f.m_scratch.c_str();
    }
    f.m_scratch.assign(reinterpret_cast<const char *>(m_record.data() + info.offset),
                       size_t(info.length));
    return f.m_scratch.c_str();
}

double Table::fieldNumber(Field &f)
{
    const FieldInfo &info = f.info();
    if (!loadRecord()) return 0;
    return parseNumeric(reinterpret_cast<const char *>(m_record.data() + info.offset),
                        info.length);
}

bool Table::fieldTrue(Field &f)
{
    if (!loadRecord()) return false;
    const char c = char(m_record[size_t(f.info().offset)]);
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

const char *Table::memoText(Field &f)
{
    const FieldInfo &info = f.info();
    const size_t i = size_t(f.m_index);
    f.m_scratch.clear();
    if (info.type != 'M') {
        error(e4param, "field " + info.name + " is not a memo field");
        return f.m_scratch.c_str();
    }
    if (m_memoPending[i]) {
        f.m_scratch = *m_memoPending[i];
        return f.m_scratch.c_str();
    }
    if (!loadRecord()) return f.m_scratch.c_str();
    if (!m_memoCache[i]) {
        const char *at = reinterpret_cast<const char *>(m_original.data() + info.offset);
        const double block = parseNumeric(at, 10);
        std::string text, err;
        if (block < 0 || block > 4294967295.0) {
            error(e4memo, "record " + std::to_string(m_recno) + " of " + m_name +
                              " has a bad memo block number");
        } else if (!m_memo) {
            error(e4memo, "table " + m_name + " has no memo file");
        } else if (!m_memo->read(uint32_t(block), &text, &err)) {
            error(e4memo, err);
            text.clear();
        }
        m_memoCache[i] = std::move(text);
        m_memoCached = true;
    }
    f.m_scratch = *m_memoCache[i];
    return f.m_scratch.c_str();
}

int Table::assignText(Field &f, const char *text, size_t length)
{
    const FieldInfo &info = f.info();
    if (info.type == 'M') return assignMemo(f, text, length);
    if (m_refused) return m_refused;
    if (m_recno < 1 || eof())
        return error(e4record, "table " + m_name + " is not on a record");
    if (!loadRecord() || !writable()) return m_engine.errorCode();
    unsigned char *at = m_record.data() + info.offset;
    if (info.type == 'N') {
        // Text for a number is read and written back in the field's own format.
        m_changed = true;
        if (!formatNumeric(parseNumeric(text, int(length)), info.length, info.decimals,
                           reinterpret_cast<char *>(at)))
            return error(e4value, "\"" + std::string(text, length) + "\" does not fit field " +
                                      info.name);
        return 0;
    }
    const size_t n = std::min(length, size_t(info.length));
    std::memcpy(at, text, n);
    std::memset(at + n, ' ', size_t(info.length) - n);
    m_changed = true;
    return 0;
}

int Table::assignNumber(Field &f, double value)
{
    const FieldInfo &info = f.info();
    if (info.type != 'N') {
        // Numbers given to other fields go in as their text.
        std::string text = fixedHalfAway(value, value == double((long long)value) ? 0 : 6);
        return assignText(f, text.data(), text.size());
    }
    if (m_refused) return m_refused;
    if (m_recno < 1 || eof())
        return error(e4record, "table " + m_name + " is not on a record");
    if (!loadRecord() || !writable()) return m_engine.errorCode();
    m_changed = true;
    if (!formatNumeric(value, info.length, info.decimals,
                       reinterpret_cast<char *>(m_record.data() + info.offset)))
        return error(e4value, "value " + fixedHalfAway(value, info.decimals) +
                                  " does not fit field " + info.name + " (" +
                                  std::to_string(info.length) + "," +
                                  std::to_string(info.decimals) + ")");
    return 0;
}

int Table::assignMemo(Field &f, const char *text, size_t length)
{
    const FieldInfo &info = f.info();
    if (info.type != 'M') return assignText(f, text, length);
    if (m_refused) return m_refused;
    if (m_recno < 1 || eof())
        return error(e4record, "table " + m_name + " is not on a record");
    if (!loadRecord() || !writable()) return m_engine.errorCode();
    // The memo file ends a memo at 0x1A, and a memo is handed out as a C string: neither
    // byte would come back.
    if (std::memchr(text, 0x1A, length))
        return refuse(e4memo, "memo " + info.name + " cannot hold the character 0x1A");
    if (std::memchr(text, 0, length))
        return refuse(e4memo, "memo " + info.name + " cannot hold the character NUL (0x00)");
    m_memoPending[size_t(f.m_index)] = std::string(text, length);
    m_changed = true;
    return 0;
}

} // namespace xbase
