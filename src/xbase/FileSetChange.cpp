/*
 * Replaces several files of one table through a small journal kept beside it, which is always
 * written whole under a temporary name, synced and renamed into place. The caller runs begin,
 * which writes a PENDING journal naming the targets, then writes each new file under
 * newName(target), then runs commit, which syncs the folder and rewrites the journal as COMMITTED,
 * then install, which renames the new files over the old ones and removes the journal. abandon,
 * which the destructor also runs, undoes a change that was begun but not committed. recover, run
 * when a table is opened, reads a journal left by a stop and finishes the change or undoes it,
 * depending on the state the journal records. m_begun and m_committed record which of these steps
 * still apply.
 */
#include "FileSetChange.h"

#include "File.h"

#include <utility>

namespace xbase {

namespace {

constexpr const char *kMagic = "QUILLORY CHANGE 1";
// 64 << 10 is 65536 bytes; a longer journal is reported as unreadable rather than read.
constexpr long long kMaxJournal = 64 << 10;

// Splits on LF and drops one CR before it, so "A\r\nB\r\n" gives {"A","B"}. Empty lines in the
// middle are kept ("A\n\nB" gives {"A","","B"}), and only a non-empty last fragment is added.
std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool readJournal(const std::string &path, bool *committed, std::vector<std::string> *names,
                 std::string *error)
{
    File f;
    if (!f.open(path, File::Mode::ReadOnly)) {
        *error = "cannot open " + path + ": " + fs::lastErrorText();
        return false;
    }
    const long long size = f.size();
    // A size out of range makes an empty buffer, so no huge or negative allocation is attempted;
    // the check below then reports the failure.
    std::string text(size_t(size < 0 || size > kMaxJournal ? 0 : size), '\0');
    if (size < 0 || size > kMaxJournal || !f.readAt(0, text.data(), text.size())) {
        *error = "cannot read the change journal " + path;
        return false;
    }
    std::vector<std::string> lines = splitLines(text);
    if (lines.size() < 2 || lines[0] != kMagic ||
        (lines[1] != "PENDING" && lines[1] != "COMMITTED")) {
        *error = "the change journal " + path + " is damaged";
        return false;
    }
    *committed = lines[1] == "COMMITTED";
    // Everything after the two header lines is a file name, so an empty line there is caught by
    // the check below.
    names->assign(lines.begin() + 2, lines.end());
    for (const std::string &n : *names) {
        // recover joins each name to the table's folder, so a name that is empty, holds '/', or is
        // "." or ".." would reach outside the targets.
        if (n.empty() || n.find('/') != std::string::npos || n == "." || n == "..") {
            *error = "the change journal " + path + " names \"" + n + "\", which is no file";
            return false;
        }
    }
    return true;
}

} // namespace

FileSetChange::FileSetChange(std::string basePath)
    : m_base(std::move(basePath)), m_dir(fs::dirName(m_base))
{
}

FileSetChange::~FileSetChange()
{
    // A change that was committed but not installed is left for recover; only an uncommitted one
    // is undone here.
    if (m_begun && !m_committed) abandon();
}

bool FileSetChange::pending(const std::string &basePath)
{
    const std::string journal = journalPath(basePath);
    // A lone temporary journal also counts, because recover removes it, even though state()
    // ignores it.
    return fs::exists(journal) || fs::exists(journal + ".tmp");
}

FileSetChange::State FileSetChange::state(const std::string &basePath)
{
    const std::string journal = journalPath(basePath);
    if (!fs::exists(journal)) return State::None;
    bool committed = false;
    std::vector<std::string> names;
    std::string ignored;
    if (!readJournal(journal, &committed, &names, &ignored)) return State::Unreadable;
    return committed ? State::Committed : State::Pending;
}

bool FileSetChange::writeJournal(const char *state, std::string *error)
{
    // Lines end in CR LF, and splitLines strips the CR when reading them back.
    std::string text = std::string(kMagic) + "\r\n" + state + "\r\n";
    for (const std::string &t : m_targets) text += fs::baseName(t) + "\r\n";
    const std::string journal = journalPath(m_base);
    const std::string tmp = journal + ".tmp";
    File f;
    // The temporary file is synced before the rename, so a journal that reaches its place has all
    // its content on disk.
    bool ok = f.open(tmp, File::Mode::Create) && f.writeAt(0, text.data(), text.size()) &&
              f.sync();
    f.close();
    if (ok) ok = fs::replace(tmp, journal);
    if (!ok) {
        *error = "cannot write the change journal " + journal + ": " + fs::lastErrorText();
        fs::remove(tmp);
    }
    return ok;
}

bool FileSetChange::begin(const std::vector<std::string> &targets, std::string *error)
{
    m_targets = targets;
    for (const std::string &t : m_targets) {
        // The journal stores base names only, and recovery joins them to m_dir, so any target in
        // another folder would be lost.
        if (fs::dirName(t) != m_dir) {
            *error = "file " + t + " is not in the table's folder " + m_dir;
            return false;
        }
        // Left by a change of an earlier version of the program, which kept no journal.
        if (!fs::remove(newName(t))) {
            *error = "cannot remove " + newName(t) + ": " + fs::lastErrorText();
            return false;
        }
    }
    if (!writeJournal("PENDING", error)) {
        // A journal left half in place names nothing new yet; recovery removes it.
        return false;
    }
    // This is set only once a PENDING journal is in place, so the destructor never abandons a
    // change that has no journal.
    m_begun = true;
    return true;
}

bool FileSetChange::commit(std::string *error)
{
    // The new files' directory entries must be durable before the journal says they count.
    if (!fs::syncDir(m_dir)) {
        *error = "cannot sync folder " + m_dir + ": " + fs::lastErrorText();
        return false;
    }
    // If this fails, m_committed stays false and the destructor abandons the change.
    if (!writeJournal("COMMITTED", error)) return false;
    m_committed = true;
    return true;
}

bool FileSetChange::install(std::string *error)
{
    // The renames need not reach the disk one by one: until the journal goes, a stop leaves
    // it COMMITTED, and opening the table renames whatever is still under its new name.
    for (const std::string &t : m_targets) {
        const std::string tmp = newName(t);
        // A target may have no new file, or may already have been renamed by an earlier attempt.
        if (!fs::exists(tmp)) continue;
        if (!fs::rename(tmp, t)) {
            *error = "cannot rename " + tmp + ": " + fs::lastErrorText() +
                     "; the change is finished when the table is next opened";
            return false;
        }
    }
    if (!fs::syncDir(m_dir)) {
        *error = "cannot sync folder " + m_dir + ": " + fs::lastErrorText() +
                 "; the change is finished when the table is next opened";
        return false;
    }
    if (!fs::remove(journalPath(m_base)) || !fs::syncDir(m_dir)) {
        *error = "cannot remove " + journalPath(m_base) + ": " + fs::lastErrorText();
        return false;
    }
    // m_committed stays true, so the destructor does nothing either way.
    m_begun = false;
    return true;
}

void FileSetChange::abandon()
{
    if (!m_begun || m_committed) return;
    // The new files go first and for good (directory synced) before the journal that names
    // them; a stop in between leaves a PENDING journal, which recovery abandons again.
    for (const std::string &t : m_targets) fs::remove(newName(t));
    // Failures here are ignored, because a PENDING journal that is left behind is undone again by
    // recover.
    fs::syncDir(m_dir);
    fs::remove(journalPath(m_base));
    fs::syncDir(m_dir);
    m_begun = false;
}

bool FileSetChange::recover(const std::string &basePath, std::string *error)
{
    const std::string journal = journalPath(basePath);
    const std::string dir = fs::dirName(basePath);
    // A journal that never reached its place: the one in place (if any) is what counts.
    if (fs::exists(journal + ".tmp") && !fs::remove(journal + ".tmp")) {
        *error = "cannot remove " + journal + ".tmp: " + fs::lastErrorText();
        return false;
    }
    if (!fs::exists(journal)) return true;
    bool committed = false;
    std::vector<std::string> names;
    if (!readJournal(journal, &committed, &names, error)) return false;
    for (const std::string &n : names) {
        const std::string target = dir + "/" + n;
        const std::string tmp = newName(target);
        if (!fs::exists(tmp)) continue;
        // When COMMITTED, the new file replaces the target; when PENDING, the new file is
        // discarded and the old one is kept.
        const bool ok = committed ? fs::replace(tmp, target) : fs::remove(tmp);
        if (!ok) {
            *error = "cannot " + std::string(committed ? "finish" : "undo") +
                     " the change to " + target + " that a stop interrupted: " +
                     fs::lastErrorText();
            return false;
        }
    }
    // The folder is synced first, so the renames are durable before the journal that could redo
    // them is removed.
    if (!fs::syncDir(dir) || !fs::remove(journal) || !fs::syncDir(dir)) {
        *error = "cannot remove " + journal + ": " + fs::lastErrorText();
        return false;
    }
    return true;
}

} // namespace xbase
