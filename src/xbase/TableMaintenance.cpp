// Whole-table work: pack, zap, memo compaction and index creation. Each names the files it
// replaces in a journal, writes their new contents beside them, commits, and only then
// renames them into place (FileSetChange), so a stop leaves either every old file or every
// new one, never a mixture. Pack, zap and memo compaction are one rewrite: a single pass over
// the table writes the new table and, when the memo file is compacted, the new memo file.

#include "Engine.h"
#include "FileSetChange.h"
#include "GroupFile.h"
#include "IndexBuilder.h"
#include "MemoCopy.h"
#include "NumericText.h"
#include "Table.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <strings.h>

namespace xbase {

namespace {

// Streams records into a new table file: header, records, end-of-file mark.
class TableWriter
{
public:
    TableWriter(const DbfFile &like, const std::string &path) : m_like(like), m_path(path) {}

    bool begin(std::string *error)
    {
        if (!m_file.open(m_path, File::Mode::Create)) return ioError(error);
        std::vector<unsigned char> h = m_like.headerBytes(0);
        m_at = h.size();
        return m_file.writeAt(0, h.data(), h.size()) || ioError(error);
    }
    bool add(const unsigned char *record, std::string *error)
    {
        const size_t rl = size_t(m_like.recordLength());
        m_buf.insert(m_buf.end(), record, record + rl);
        ++m_count;
        return m_buf.size() < (1u << 20) || drain(error);
    }
    // Writes the records, the end mark and the count. Callers make the file durable
    // (BackgroundSync) before they rename it into place.
    bool finish(std::string *error)
    {
        m_buf.push_back(0x1A);
        if (!drain(error)) return false;
        std::vector<unsigned char> h = m_like.headerBytes(m_count);
        if (!m_file.writeAt(0, h.data(), h.size())) return ioError(error);
        m_file.close();
        return true;
    }
    void abandon()
    {
        m_file.close();
        fs::remove(m_path);
    }

private:
    bool drain(std::string *error)
    {
        if (!m_file.writeAt(m_at, m_buf.data(), m_buf.size())) return ioError(error);
        // The disk takes each piece as it comes, so the sync before the commit has little
        // left to wait for.
        m_file.startWriteback(m_at, m_buf.size());
        m_at += m_buf.size();
        m_buf.clear();
        return true;
    }
    bool ioError(std::string *error)
    {
        *error = "cannot write " + m_path + ": " + fs::lastErrorText();
        return false;
    }

    const DbfFile &m_like;
    std::string m_path;
    File m_file;
    std::vector<unsigned char> m_buf;
    uint64_t m_at = 0;
    uint32_t m_count = 0;
};

using Syncs = std::vector<std::unique_ptr<BackgroundSync>>;

uint64_t filesSize(const std::vector<std::string> &paths)
{
    uint64_t total = 0;
    for (const std::string &p : paths) {
        File f;
        if (f.open(p, File::Mode::ReadOnly) && f.size() > 0) total += uint64_t(f.size());
    }
    return total;
}

// Waits for every sync; false, with the first failure described in *error, if any failed.
bool waitForAll(Syncs &syncs, std::string *error)
{
    bool ok = true;
    for (auto &sync : syncs) {
        std::string why;
        if (!sync->wait(&why) && ok) {
            ok = false;
            *error = why;
        }
    }
    return ok;
}

} // namespace

template <class Keep> int Table::rewrite(Keep keep, Rewrite how)
{
    // Pending changes are written first; they reach the disk on a thread of their own while
    // the new files are made, in time for the commit point (or for keeping the old table).
    // What a flush group wrote is made durable first, as the group's end would.
    int rc = m_groupPending ? settleFlushGroup() : writeOut(false);
    if (rc < 0) return rc;
    if (!writable()) return m_engine.errorCode();
    const bool compact = how.compactMemos && m_memo;
    const std::string path = m_dbf.path();
    const std::string tmp = FileSetChange::newName(path);
    std::string err;
    std::vector<std::string> tagPaths;
    if (how.rebuildTags)
        for (auto &t : m_tags) tagPaths.push_back(t->m_file->path());
    std::vector<std::string> targets{path};
    if (compact) targets.push_back(m_memo->path());
    targets.insert(targets.end(), tagPaths.begin(), tagPaths.end());
    // The old files of an earlier rewrite may still be being freed: their room is waited for
    // when this one might need it.
    if (!fs::hasRoom(fs::dirName(path), 2 * filesSize(targets))) m_engine.waitForReleases();
    FileSetChange change(m_basePath);
    if (!change.begin(targets, &err)) return error(e4write, err);
    Syncs syncs;
    if (m_engine.syncOnFlush) {
        syncs.push_back(std::make_unique<BackgroundSync>(path));
        if (m_memo) syncs.push_back(std::make_unique<BackgroundSync>(m_memo->path()));
        for (auto &t : m_tags)
            syncs.push_back(std::make_unique<BackgroundSync>(t->m_file->path()));
    }
    // The tags are made anew for the new record numbers. Their cached pages are given back
    // first: a tag is read again in order, page by page, or its keys are sorted afresh, and
    // either way old pages would only add to the memory the new tag's entries take.
    if (how.rebuildTags) {
        for (auto &t : m_tags)
            if (!t->m_file->dropPages(&err)) return error(e4write, err);
        m_engine.pageCache().trim();
    }
    // Where each record goes: with it, a new tag can be made from the old one in its order,
    // without a sort (buildIndexesInOrder).
    const bool renumber = how.rebuildTags && !m_tags.empty();
    RecordRenumbering renumbering(renumber ? m_dbf.recordCount() : 0);
    // One pass over the table: each record kept goes to the new table, its memos (when the
    // memo file is compacted) to the new memo file, both written in large pieces.
    std::vector<const FieldInfo *> memoFields;
    if (compact)
        for (const FieldInfo &f : m_dbf.fields())
            if (f.type == 'M') memoFields.push_back(&f);
    std::unique_ptr<MemoCopier> memos;
    if (compact) memos = std::make_unique<MemoCopier>(*m_memo, FileSetChange::newName(m_memo->path()));
    std::vector<unsigned char> copy(size_t(m_dbf.recordLength()));
    int failure = e4write;
    TableWriter out(m_dbf, tmp);
    bool ok = out.begin(&err) && (!memos || memos->begin(&err)) &&
              m_dbf.scan(
                  1, m_dbf.recordCount(),
                  [&](uint32_t recno, const unsigned char *record) {
                      if (!keep(recno, record)) return true;
                      if (renumber) renumbering.keep(recno);
                      if (memoFields.empty()) return out.add(record, &err);
                      std::memcpy(copy.data(), record, copy.size());
                      for (const FieldInfo *f : memoFields) {
                          char *at = reinterpret_cast<char *>(copy.data()) + f->offset;
                          const double block = parseNumeric(at, 10);
                          uint32_t newBlock = 0;
                          if (block < 0 || block > 4294967295.0 ||
                              !memos->copy(uint32_t(block), &newBlock, &err)) {
                              if (err.empty())
                                  err = "record " + std::to_string(recno) + " of " + m_name +
                                        " has a bad memo block number";
                              failure = e4memo;
                              return false;
                          }
                          if (newBlock) formatNumeric(double(newBlock), 10, 0, at);
                          else std::memset(at, ' ', 10);
                      }
                      return out.add(copy.data(), &err);
                  },
                  &err) &&
              err.empty() && out.finish(&err) && (!memos || memos->finish(&err));
    // The new tags are made before anything is renamed. The disk takes each finished file
    // while the next is made; all must be on it before the commit.
    if (ok) {
        syncs.push_back(std::make_unique<BackgroundSync>(tmp));
        if (memos) syncs.push_back(std::make_unique<BackgroundSync>(memos->path()));
        m_lastTagsMade = {};
        // A sound old tag gives the new one in its order; a stale one, or one that turns out
        // not to match the table, has its keys computed from the new table and sorted.
        std::vector<InOrderTag> fromOld;
        for (size_t i = 0; i < tagPaths.size(); ++i) {
            const Tag &tag = *m_tags[i];
            if (tag.m_stale) continue;
            InOrderTag job;
            job.oldPath = tagPaths[i];
            job.expr = &tag.m_expr;
            job.path = FileSetChange::newName(tagPaths[i]);
            job.tagName = tag.m_name;
            fromOld.push_back(std::move(job));
        }
        DbfFile fresh;
        if (!tagPaths.empty()) ok = fresh.open(tmp, true, &err);
        if (ok && !fromOld.empty()) buildIndexesInOrder(fromOld, fresh, renumbering);
        for (size_t i = 0, s = 0; ok && i < tagPaths.size(); ++i) {
            const bool made = !m_tags[i]->m_stale && fromOld[s++].made;
            ++(made ? m_lastTagsMade.inOrder : m_lastTagsMade.sorted);
            const std::string tagTmp = FileSetChange::newName(tagPaths[i]);
            if (!made) ok = buildIndex(fresh, m_tags[i]->m_expr, tagTmp, m_tags[i]->m_name, &err);
            if (ok) syncs.push_back(std::make_unique<BackgroundSync>(tagTmp));
        }
        if (fresh.isOpen()) fresh.close(&err);
    }
    memos.reset();  // closes the new memo file
    std::string syncError;
    if (!waitForAll(syncs, &syncError) && ok) {
        ok = false;
        err = syncError;
    }
    if (ok) ok = change.commit(&err);
    if (!ok) {
        change.abandon();
        return error(failure, err);
    }
    // The old files stay open through the renames, and are closed (and so freed) on a
    // thread of the engine's.
    std::vector<File> old;
    for (const std::string &t : targets) {
        File f;
        if (f.open(t, File::Mode::ReadOnly)) old.push_back(std::move(f));
    }
    if (!tagPaths.empty())
        for (auto &t : m_tags) t->m_file->close(&err);
    m_dbf.close(&err);
    if (compact) m_memo->close();
    const bool installed = change.install(&err);
    m_engine.releaseLater(std::move(old));
    if (!installed) return error(e4write, err);
    if (!m_dbf.open(path, false, &err, File::Lock::Exclusive))
        return error(errno == EWOULDBLOCK ? e4lock : e4open,
                     errno == EWOULDBLOCK
                         ? "table " + path + " was taken by another program during a pack"
                         : err);
    m_exclusive = true;
    if (compact && !m_memo->open(targets[1], false, &err)) return error(e4memo, err);
    for (size_t i = 0; i < tagPaths.size(); ++i) {
        if (!m_tags[i]->m_file->open(tagPaths[i], false, &err)) return error(e4index, err);
        m_tags[i]->m_stale = false;  // made anew from the table
    }
    m_recno = 0;
    m_loaded = false;
    for (auto &m : m_memoCache) m.reset();
    return top() < 0 ? m_engine.errorCode() : 0;
}

int Table::pack()
{
    return rewrite([](uint32_t, const unsigned char *record) {
        return record[0] != DbfFile::kDeleted;
    }, {true, false});
}

int Table::packAndCompress()
{
    return rewrite([](uint32_t, const unsigned char *record) {
        return record[0] != DbfFile::kDeleted;
    }, {true, true});
}

int Table::zap(long first, long count)
{
    if (first < 1) first = 1;
    if (count <= 0) return 0;
    const long last = first + count - 1;
    return rewrite([first, last](uint32_t recno, const unsigned char *) {
        return long(recno) < first || long(recno) > last;
    }, {true, false});
}

// The records stay where they are, so the tags stay as they are too.
int Table::memoCompress()
{
    if (!m_memo) return flush();
    return rewrite([](uint32_t, const unsigned char *) { return true; }, {false, true});
}

bool Table::rebuildInterruptedTag(Tag &tag, const std::string &ntxPath, std::string *error)
{
    // On failure *error says why in a few words and errno tells the kind of failure, for the
    // notice that leaves the tag off (leaveTagOff).
    if (m_readOnly) {
        *error = "the table's files cannot be written";
        errno = EROFS;
        return false;
    }
    if (!holdAlone()) {
        *error = "another program has the table open";
        errno = EWOULDBLOCK;
        return false;
    }
    std::string ignored;
    tag.m_file->close(&ignored);  // writes nothing: the file keeps its mark
    const std::string fresh = ntxPath + kIndexBuildSuffix;
    bool ok = buildIndex(m_dbf, tag.m_expr, fresh, tag.m_name, error) &&
              BackgroundSync(fresh).wait(error);
    if (ok && !fs::replace(fresh, ntxPath)) {
        ok = false;
        *error = "cannot rename " + fresh + ": " + fs::lastErrorText();
    }
    if (!ok) {
        const int cause = errno;
        fs::remove(fresh);
        errno = cause;
        return false;
    }
    return tag.m_file->open(ntxPath, false, error);
}

int Table::createIndex(const std::string &group, const std::vector<TagSpec> &definitions)
{
    int rc = flush();
    if (rc == 0) rc = settleFlushGroup();
    if (rc < 0) return rc;
    if (!writable()) return m_engine.errorCode();
    if (definitions.empty()) return error(e4param, "an index needs at least one tag");
    const std::string dir = fs::dirName(m_dbf.path());
    std::vector<KeyExpression> exprs(definitions.size());
    std::vector<std::string> paths(definitions.size());
    std::string err;
    for (size_t i = 0; i < definitions.size(); ++i) {
        const std::string &name = definitions[i].name;
        if (name.empty() || name.size() > 10 || name.find_first_of("/.\\ ") != std::string::npos)
            return error(e4param, "\"" + name + "\" cannot name a tag");
        if (!exprs[i].parse(definitions[i].expression, m_dbf.fields(), &err)) return error(e4expr, err);
        const std::string wanted = dir + "/" + name + ".ntx";
        const std::string existing = fs::findNoCase(wanted);
        if (!existing.empty() && m_engine.safety)
            return error(e4exists, "index " + existing + " exists already");
        paths[i] = existing.empty() ? wanted : existing;
    }
    const std::string groupName = group.empty() ? fs::baseName(m_basePath) : group;
    const std::string cgpWanted = dir + "/" + groupName + ".cgp";
    const std::string cgpExisting = fs::findNoCase(cgpWanted);
    if (!cgpExisting.empty() && m_engine.safety)
        return error(e4exists, "group file " + cgpExisting + " exists already");
    // Tags of the same names that are open now are replaced.
    for (size_t i = 0; i < definitions.size(); ++i) {
        for (auto it = m_tags.begin(); it != m_tags.end(); ++it) {
            if (strcasecmp((*it)->m_name.c_str(), definitions[i].name.c_str()) != 0) continue;
            if (m_selected == it->get()) m_selected = nullptr;
            (*it)->m_file->close(&err);
            m_tags.erase(it);
            break;
        }
    }
    m_engine.pageCache().trim();
    // The tags and the group file are built under their ".tmp" names, named first in the
    // change's journal; the disk takes each finished file while the next is built. Only when
    // all are built and on the disk does the change commit and any file take its place.
    const std::string cgpPath = cgpExisting.empty() ? cgpWanted : cgpExisting;
    std::vector<std::string> targets = paths;
    targets.push_back(cgpPath);
    FileSetChange change(m_basePath);
    if (!change.begin(targets, &err)) return error(e4create, err);
    std::vector<std::string> names;
    Syncs syncs;
    for (size_t i = 0; i < definitions.size(); ++i) {
        const std::string tmp = FileSetChange::newName(paths[i]);
        if (!buildIndex(m_dbf, exprs[i], tmp, definitions[i].name, &err)) {
            syncs.clear();  // waits for every sync still running
            change.abandon();
            return error(e4create, err);
        }
        syncs.push_back(std::make_unique<BackgroundSync>(tmp));
        names.push_back(definitions[i].name);
    }
    bool ok = waitForAll(syncs, &err) &&
              writeGroupFileAt(FileSetChange::newName(cgpPath), names, &err) &&
              change.commit(&err);
    if (!ok) {
        change.abandon();
        return error(e4create, err);
    }
    if (!change.install(&err)) return error(e4create, err);
    for (size_t i = 0; i < definitions.size(); ++i)
        if (!openTag(definitions[i].name, paths[i], &err)) return error(e4index, err);
    return 0;
}

} // namespace xbase
