#pragma once

// A change that replaces several files of one table at once (pack, zap, memo compaction,
// index creation) with a single commit point, so that a stop at any moment leaves either
// every old file or every new one. The protocol and the states it passes through are in
// docs/formats.md, "Rewrites and crash recovery".
//
// The change is kept in a small journal beside the table, NAME.chg:
//   line 1  "QUILLORY CHANGE 1"
//   line 2  "PENDING" while the new files are being made, "COMMITTED" once all are durable
//   then    the file names (no directory) the change replaces, one a line
// Lines end with CR LF. The new content of each named file F is written to F + ".tmp".
// The journal is only ever replaced whole (written under NAME.chg.tmp, synced, renamed).

#include <string>
#include <vector>

namespace xbase {

class FileSetChange
{
public:
    // `basePath` is the table's path without extension; `dir` holds every file named.
    explicit FileSetChange(std::string basePath);
    ~FileSetChange();
    FileSetChange(const FileSetChange &) = delete;
    FileSetChange &operator=(const FileSetChange &) = delete;

    static std::string journalPath(const std::string &basePath) { return basePath + ".chg"; }
    static std::string newName(const std::string &target) { return target + ".tmp"; }

    // Names the files to be replaced (full paths, all in the table's directory) and makes
    // the journal durable; nothing may be written under a new name before this succeeds.
    bool begin(const std::vector<std::string> &targets, std::string *error);
    // The commit point. Every new file must be complete and durable before it is called.
    bool commit(std::string *error);
    // After commit: moves every new file into place, then removes the journal.
    bool install(std::string *error);
    // Before commit: removes every new file, then the journal. Also run by the destructor
    // of a change that was begun and neither installed nor abandoned.
    void abandon();

    // Run when a table is opened, with its lock held: completes a committed change, or
    // removes what an abandoned one left. False, with `error` set, when the journal cannot
    // be read or the files cannot be put right; the table must then not be used.
    static bool recover(const std::string &basePath, std::string *error);
    // True when a journal (or its temporary) is there, so recover() has something to do.
    static bool pending(const std::string &basePath);
    // What the journal says, for a folder where recover() cannot run: None (no journal in
    // place), Pending (the old files count), Committed (the new ones do) or Unreadable.
    enum class State { None, Pending, Committed, Unreadable };
    static State state(const std::string &basePath);

private:
    bool writeJournal(const char *state, std::string *error);

    std::string m_base;
    std::string m_dir;
    std::vector<std::string> m_targets;
    bool m_begun = false;
    bool m_committed = false;
};

} // namespace xbase
