#include "Table.h"

#include "Engine.h"
#include "FileSetChange.h"
#include "GroupFile.h"
#include "IndexBuilder.h"
#include "NumericText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <strings.h>

namespace xbase {

Table::Table(Engine &engine) : m_engine(engine) {}

Table::~Table()
{
    if (m_dbf.isOpen()) close();
}

int Table::error(int code, const std::string &text) { return m_engine.raise(code, text); }

namespace {

std::string withExtension(const std::string &base, const char *ext)
{
    return fs::findNoCase(base + ext);
}

// Files an earlier version of the program left when it was stopped during a rewrite (it kept
// no journal; see FileSetChange for today's protocol). A ".new" tag file is from an index
// build cut short and is removed. With NAME.dbf.tmp still there, the rewrite had not
// committed and every ".tmp" goes. Without it, the tags' ".tmp" files (written and synced
// before that version's commit) are renamed into place; a NAME.dbt.tmp is left alone, since
// that version could leave one both before and after its commit, and cannot be told apart.
void recoverEarlierRewrite(const std::string &base, const std::string &dbfPath)
{
    const bool rollBack = fs::exists(dbfPath + ".tmp");
    if (rollBack) fs::remove(dbfPath + ".tmp");
    std::vector<std::string> tags;
    const std::string cgp = withExtension(base, ".cgp");
    std::vector<std::string> names;
    std::string ignored;
    if (!cgp.empty() && readGroupFile(cgp, &names, &ignored)) {
        for (const std::string &t : names) {
            std::string file = fs::dirName(cgp) + "/" + t;
            if (t.rfind('.') == std::string::npos) file += ".ntx";
            const std::string found = fs::findNoCase(file);
            tags.push_back(found.empty() ? file : found);
        }
    }
    const std::string dbt = withExtension(base, ".dbt");
    if (rollBack) fs::remove((dbt.empty() ? base + ".dbt" : dbt) + ".tmp");
    for (const std::string &path : tags) {
        const std::string tmp = path + ".tmp";
        if (fs::exists(path + kIndexBuildSuffix)) fs::remove(path + kIndexBuildSuffix);
        if (!fs::exists(tmp)) continue;
        if (rollBack) fs::remove(tmp);
        else fs::replace(tmp, path);
    }
}

} // namespace

bool Table::open(const std::string &name)
{
    m_name = name;
    const std::string dbfPath = withExtension(name, ".dbf");
    if (dbfPath.empty()) {
        error(e4open, "cannot find table " + name + ".dbf");
        return false;
    }
    m_basePath = dbfPath.substr(0, dbfPath.size() - 4);

    std::string err;
    const bool exclusive = m_engine.accessMode == 1;
    const File::Lock lock = exclusive ? File::Lock::Exclusive : File::Lock::Shared;
    if (!m_dbf.open(dbfPath, false, &err, lock)) {
        if (errno == EACCES || errno == EROFS) {
            if (m_dbf.open(dbfPath, true, &err, lock)) m_readOnly = true;
        }
        if (!m_readOnly) {
            error(errno == EWOULDBLOCK ? e4lock : err.find("cannot open") == 0 ? e4open : e4data,
                  err);
            return false;
        }
    }
    m_exclusive = exclusive;
    if (!recoverChange(dbfPath)) {
        m_dbf.close(&err);
        return false;
    }
    if (m_dbf.hasMemoFields()) {
        const std::string dbtPath = withExtension(m_basePath, ".dbt");
        m_memo = std::make_unique<MemoFile>();
        if (dbtPath.empty() || !m_memo->open(dbtPath, m_readOnly, &err)) {
            error(e4memo, dbtPath.empty() ? "cannot find memo file " + m_basePath + ".dbt" : err);
            m_memo.reset();
            m_dbf.close(&err);
            return false;
        }
    }
    const size_t nFields = m_dbf.fields().size();
    m_memoPending.assign(nFields, std::nullopt);
    m_memoCache.assign(nFields, std::nullopt);
    m_record.assign(size_t(m_dbf.recordLength()), ' ');
    m_original = m_record;
    if (m_engine.autoOpen && !openTags(&err)) {
        error(err.find("group file") != std::string::npos ? e4group : e4index, err);
        closeTags();
        if (m_memo) m_memo->close();
        m_dbf.close(&err);
        return false;
    }
    m_recno = 0;
    m_loaded = false;
    return true;
}

bool Table::recoverChange(const std::string &dbfPath)
{
    if (FileSetChange::pending(m_basePath)) {
        // Another program with the table open would have put it right when it opened it;
        // only a program that has the table to itself may move its files.
        std::string err;
        if (!holdAlone()) {
            error(e4lock, "table " + dbfPath +
                              " was being changed when a program stopped; it can be put right "
                              "only when no other program has it open");
            return false;
        }
        const bool ok = FileSetChange::recover(m_basePath, &err);
        const int recoverErrno = errno;
        if (m_engine.accessMode != 1) {
            m_dbf.file().lock(File::Lock::Shared);
            m_exclusive = false;
        }
        if (!ok) {
            // In a folder that cannot be written the files stay as the stop left them. A change
            // that had not committed left the old files whole, and they are read as they are;
            // one that had committed cannot be finished, and its table is not opened half old,
            // half new.
            const bool readOnlyFolder = recoverErrno == EROFS || recoverErrno == EACCES ||
                                        recoverErrno == EPERM;
            const FileSetChange::State state = FileSetChange::state(m_basePath);
            const bool oldFilesCount = state == FileSetChange::State::None ||
                                       state == FileSetChange::State::Pending;
            if (!(readOnlyFolder && m_readOnly && oldFilesCount)) {
                error(e4open, readOnlyFolder
                                  ? "table " + dbfPath +
                                        " was being changed when a program stopped, and the "
                                        "change can be finished only where its folder can be "
                                        "written: " + err
                                  : err);
                return false;
            }
            return true;
        }
        // The table itself may have been replaced: read its header again.
        const File::Lock lock = m_exclusive ? File::Lock::Exclusive : File::Lock::Shared;
        if (!m_dbf.close(&err) || !m_dbf.open(dbfPath, m_readOnly, &err, lock)) {
            error(errno == EWOULDBLOCK ? e4lock : e4open, err);
            return false;
        }
    }
    if (!m_readOnly) recoverEarlierRewrite(m_basePath, dbfPath);
    return true;
}

bool Table::isTagOff(const std::string &name) const
{
    for (const std::string &t : m_tagsOff)
        if (strcasecmp(t.c_str(), name.c_str()) == 0) return true;
    return false;
}

void Table::leaveTagOff(const std::string &tagName, const std::string &ntxPath,
                        const std::string &cause, int causeErrno)
{
    m_tagsOff.push_back(tagName);
    m_readOnly = true;
    // The table may have been taken alone for the rebuild; a shared open gives that back.
    if (m_exclusive && m_engine.accessMode != 1) {
        m_dbf.file().lock(File::Lock::Shared);
        m_exclusive = false;
    }
    const std::string file = fs::baseName(ntxPath);
    const std::string table = fs::baseName(m_basePath);
    std::string remedy;
    if (causeErrno == ENOSPC || causeErrno == EDQUOT)
        remedy = "Free some space on the disk";
    else if (causeErrno == EROFS || causeErrno == EACCES || causeErrno == EPERM)
        remedy = "Allow writing to the table's folder and files";
    else if (causeErrno == EWOULDBLOCK)
        remedy = "Close the other program that has the table open";
    else
        remedy = "Put that right";
    m_readOnlyWhy = "its index " + file + " must be rebuilt first";
    m_engine.notice("Index " + file + " of table " + table +
                    " was being changed when a program stopped, and it cannot be rebuilt now (" +
                    cause + "). The table is open read-only, without that index. " + remedy +
                    ", then open the table again: the index is rebuilt then.");
}

bool Table::openTag(const std::string &tagName, const std::string &ntxPath, std::string *err)
{
    auto tag = std::make_unique<Tag>();
    tag->m_table = this;
    tag->m_name = tagName;
    tag->m_file = std::make_unique<NtxFile>(&m_engine.pageCache());
    if (!tag->m_file->open(ntxPath, m_readOnly, err)) return false;
    if (!tag->m_expr.parse(tag->m_file->expression(), m_dbf.fields(), err)) {
        *err = "index " + ntxPath + ": " + *err;
        return false;
    }
    if (tag->m_expr.keyLength() != tag->m_file->keyLength()) {
        *err = "index " + ntxPath + ": key length " + std::to_string(tag->m_file->keyLength()) +
               " does not match its expression (" + std::to_string(tag->m_expr.keyLength()) + ")";
        return false;
    }
    tag->m_file->followSyncSetting(&m_engine.syncOnFlush);
    if (tag->m_file->interrupted()) {
        std::string cause;
        if (!rebuildInterruptedTag(*tag, ntxPath, &cause)) {
            const int causeErrno = errno;
            std::string ignored;
            tag->m_file->close(&ignored);  // writes nothing: the mark stays for the next open
            leaveTagOff(tagName, ntxPath, cause, causeErrno);
            return true;
        }
    }
    m_tags.push_back(std::move(tag));
    return true;
}

bool Table::openTags(std::string *err)
{
    const std::string cgp = withExtension(m_basePath, ".cgp");
    if (cgp.empty()) return true;  // a table without indexes
    std::vector<std::string> names;
    if (!readGroupFile(cgp, &names, err)) return false;
    const std::string dir = fs::dirName(cgp);
    for (const std::string &n : names) {
        std::string file = n;
        auto dot = n.rfind('.');
        if (dot == std::string::npos) file += ".ntx";
        std::string path = fs::findNoCase(dir + "/" + file);
        if (path.empty()) {
            *err = "group file " + cgp + " names tag " + n + " but " + dir + "/" + file +
                   " is missing";
            return false;
        }
        if (!openTag(dot == std::string::npos ? n : n.substr(0, dot), path, err)) return false;
    }
    return true;
}

void Table::closeTags()
{
    std::string ignored;
    for (auto &t : m_tags) t->m_file->close(&ignored);
    m_tags.clear();
    m_selected = nullptr;
}

int Table::close()
{
    if (!m_dbf.isOpen()) return 0;
    // A table flushed inside a flush group that is still open reaches the disk now: the
    // group's end will not see it.
    int rc = m_groupPending ? settleFlushGroup() : flushRecord();
    // A change that cannot be written now is given up rather than left half-made: a record
    // appended and never written is not kept as a blank one.
    if (rc < 0) discardChanges();
    leaveRecord();
    std::string err;
    // The records reach the file (and with syncOnFlush the disk) before any tag that indexes
    // them is told it is whole again, as in writeOut. When they cannot, the tags keep their
    // marks, and the next open builds them from what the table holds.
    bool recordsWritten = m_dbf.flush(&err);
    if (!recordsWritten && rc == 0) rc = error(e4write, err);
    const bool tagsChanging = std::any_of(m_tags.begin(), m_tags.end(),
                                          [](const auto &t) { return t->m_file->changing(); });
    if (recordsWritten && tagsChanging && m_engine.syncOnFlush && !m_readOnly &&
        ((m_memo && !m_memo->sync()) || !m_dbf.sync())) {
        recordsWritten = false;
        if (rc == 0) rc = error(e4write, "cannot sync " + m_dbf.path() + ": " + fs::lastErrorText());
    }
    for (auto &t : m_tags) {
        if (!recordsWritten) t->m_file->keepMarked();
        if (!t->m_file->close(&err) && rc == 0) rc = error(e4write, err);
    }
    m_tags.clear();
    m_selected = nullptr;
    if (m_memo) m_memo->close();
    m_memo.reset();
    if (!m_dbf.close(&err) && rc == 0) rc = error(e4write, err);
    m_fields.clear();
    return rc;
}

bool Table::takeForWriting()
{
    if (m_readOnly) {
        error(e4write, "table " + m_dbf.path() + " is read-only" +
                           (m_readOnlyWhy.empty() ? "" : ": " + m_readOnlyWhy));
        return false;
    }
    if (holdAlone()) return true;
    error(e4lock, "table " + m_dbf.path() + " is in use by another program");
    return false;
}

bool Table::holdAlone()
{
    if (m_exclusive) return true;
    // Shared mode: writing needs the table to ourselves for as long as it stays open.
    if (m_dbf.file().lock(File::Lock::Exclusive)) {
        m_exclusive = true;
        return true;
    }
    m_dbf.file().lock(File::Lock::Shared);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Orders and movement

Tag *Table::tag(const std::string &name)
{
    for (auto &t : m_tags)
        if (strcasecmp(t->m_name.c_str(), name.c_str()) == 0) return t.get();
    if (isTagOff(name))
        error(e4tagName, "tag " + name + " of table " + m_name +
                             " is off until it is rebuilt: open the table again once it can be");
    else
        error(e4tagName, "table " + m_name + " has no tag " + name);
    return nullptr;
}

bool Table::staleTag()
{
    error(e4index, "index " + m_selected->file().path() +
                       " missed a change when a write failed; it is rebuilt when the table is "
                       "next opened");
    return false;
}

void Table::selectTag(Tag *tag) { m_selected = tag; }

int Table::moveTo(long recno)
{
    int rc = flushRecord();
    if (rc < 0) return rc;
    leaveRecord();
    m_recno = recno;
    m_loaded = false;
    if (m_memoCached) {
        for (auto &m : m_memoCache) m.reset();
        m_memoCached = false;
    }
    return 0;
}

bool Table::placeCursor()
{
    NtxFile &f = m_selected->file();
    if (!loadRecord()) return false;
    std::string key = m_selected->m_expr.evaluate(m_original.data());
    bool found = false;
    std::string err;
    if (!f.seekEntry(key.data(), uint32_t(m_recno), &found, &err)) {
        error(e4index, err);
        return false;
    }
    if (!found) {
        error(e4index, "index " + f.path() + " has no entry for record " +
                           std::to_string(m_recno) + ": rebuild the indexes");
        return false;
    }
    return true;
}

// An index entry must name a record the table has; a damaged index that names another is an
// error, never a move onto a record that does not exist.
bool Table::badIndexRecno(uint32_t recno)
{
    error(e4index, "index " + m_selected->file().path() + " names record " +
                       std::to_string(recno) + ", which the table does not have");
    return false;
}

int Table::top()
{
    int rc = flushRecord();
    if (rc < 0) return rc;
    if (!usable()) return e4index;
    const long count = recCount();
    if (!m_selected) {
        moveTo(count ? 1 : count + 1);
        return count ? r4success : r4eof;
    }
    bool moved = false;
    std::string err;
    if (!m_selected->file().first(&moved, &err)) return error(e4index, err);
    if (moved && !checkIndexRecno(m_selected->file().recno())) return e4index;
    moveTo(moved ? long(m_selected->file().recno()) : count + 1);
    return moved ? r4success : r4eof;
}

int Table::bottom()
{
    int rc = flushRecord();
    if (rc < 0) return rc;
    if (!usable()) return e4index;
    const long count = recCount();
    if (!m_selected) {
        moveTo(count ? count : count + 1);
        return count ? r4success : r4eof;
    }
    bool moved = false;
    std::string err;
    if (!m_selected->file().last(&moved, &err)) return error(e4index, err);
    if (moved && !checkIndexRecno(m_selected->file().recno())) return e4index;
    moveTo(moved ? long(m_selected->file().recno()) : count + 1);
    return moved ? r4success : r4eof;
}

int Table::skip(long n)
{
    int rc = flushRecord();
    if (rc < 0) return rc;
    if (!usable()) return e4index;
    const long count = recCount();
    if (m_recno == 0) {
        rc = top();
        if (rc != r4success) return rc;
    }
    if (n == 0) return r4success;
    if (eof()) {
        if (n > 0) return r4eof;
        rc = bottom();
        if (rc != r4success) return rc == r4eof ? r4bof : rc;
        if (++n == 0) return r4success;
    }
    if (!m_selected) {
        long target = m_recno + n;
        if (target > count) {
            moveTo(count + 1);
            return r4eof;
        }
        if (target < 1) {
            moveTo(1);
            return r4bof;
        }
        moveTo(target);
        return r4success;
    }
    if (!syncCursor()) return m_engine.errorCode();
    long done = 0;
    std::string err;
    NtxFile &f = m_selected->file();
    if (!f.skip(n, &done, &err)) return error(e4index, err);
    if (done == (n > 0 ? n : -n)) {
        if (!checkIndexRecno(f.recno())) return e4index;
        moveTo(long(f.recno()));
        return r4success;
    }
    if (n > 0) {
        moveTo(count + 1);
        return r4eof;
    }
    rc = top();
    return rc == r4success ? r4bof : rc;
}

int Table::seek(const char *key, int length)
{
    int rc = flushRecord();
    if (rc < 0) return rc;
    if (!m_selected) return error(e4tagName, "seek in table " + m_name + " without a tag");
    if (!usable()) return e4index;
    std::string err;
    NtxFile &f = m_selected->file();
    const NtxFile::Seek result = f.seek(key, length, &err);
    switch (result) {
    case NtxFile::Seek::Found:
    case NtxFile::Seek::After:
        if (!checkIndexRecno(f.recno())) return e4index;
        moveTo(long(f.recno()));
        return result == NtxFile::Seek::Found ? r4found : r4after;
    case NtxFile::Seek::End: moveTo(recCount() + 1); return r4eof;
    case NtxFile::Seek::Error: break;
    }
    return error(e4index, err);
}

int Table::go(long recno)
{
    int rc = flushRecord();
    if (rc < 0) return rc;
    if (recno < 1 || recno > recCount())
        return error(e4record, "table " + m_name + " has no record " + std::to_string(recno));
    return moveTo(recno);
}

double Table::position()
{
    if (flushRecord() < 0) return 0;
    const long count = recCount();
    if (count == 0 || m_recno < 1) return 0;
    if (eof()) return 1;
    if (!m_selected) return double(m_recno - 1) / double(count);
    if (!usable() || !syncCursor()) return 0;
    double fraction = 0;
    std::string err;
    if (!m_selected->file().position(&fraction, &err)) error(e4index, err);
    return fraction;
}

} // namespace xbase
