#pragma once

// The engine handle: options that every open follows, the last error, and the open tables.
// No exception leaves the engine; callers read the error code and decide.

#include "Errors.h"
#include "File.h"
#include "PageCache.h"
#include "Table.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace xbase {

class Engine
{
public:
    Engine();
    ~Engine();

    bool autoOpen = true;     // open the group file's tags with the table
    int accessMode = 0;       // 1: exclusive (others may not write), 0: shared
    bool safety = true;       // false lets index creation replace existing files
    int optimize = 0;         // accepted for compatibility; reads are always buffered
    int optimizeWrite = 0;    // likewise for writes
    bool syncOnFlush = true;  // a flush waits until the data are on the disk

    int errorCode() const { return m_errorCode; }
    const std::string &errorText() const { return m_errorText; }
    // Returns the old code and sets a new one (0 clears it).
    int setErrorCode(int code);
    // Records an error and tells the error hook.
    int raise(int code, const std::string &text);
    // Called with every error raised; the program shows it to the user.
    std::function<void(int code, const std::string &text)> errorHook;
    // Told what the user should know about a table that did open, though not as asked (a
    // tag left off, the table read-only): one message, saying what to do. Unset, notices
    // are dropped.
    std::function<void(const std::string &text)> noticeHook;
    void notice(const std::string &text)
    {
        if (noticeHook) noticeHook(text);
    }
    // Called by exitNow(); the default ends the process.
    std::function<void()> exitHook;
    void exitNow();

    // The index pages of every open tag share this cache and its budget.
    PageCache &pageCache() { return m_pageCache; }

    // The old files of a rewrite, given up on a thread of their own: the system frees a large
    // file's blocks when its last handle closes, which takes a while (a tenth of a second for
    // a 280 MB table), and nothing needs to wait for it but a rewrite short of room.
    void releaseLater(std::vector<File> files);
    // Waits until the files given up so far are freed.
    void waitForReleases();

    // A flush group: the flushes of every table inside it write what they must and leave the
    // waits for the disk to the group's end, which makes each changed table durable once
    // (its records and memos, then its tags' pages, then the tags' change marks cleared).
    // A tag is marked on the disk at its first change in the group and stays marked until
    // the end, so a stop anywhere inside leaves the tags to be rebuilt from what the table
    // holds, and no record flushed before the group is touched. Groups nest; the outermost
    // end does the work and returns the first error (0 when every table reached the disk).
    void beginFlushGroup() { ++m_flushGroups; }
    int endFlushGroup();
    bool inFlushGroup() const { return m_flushGroups > 0; }

    Table *open(const std::string &name);
    int close(Table *table);
    int closeAll();
    const std::vector<std::unique_ptr<Table>> &tables() const { return m_tables; }

private:
    int m_errorCode = 0;
    std::string m_errorText;
    int m_flushGroups = 0;
    PageCache m_pageCache;  // before the tables: their tags give their pages back to it
    std::vector<std::unique_ptr<Table>> m_tables;
    struct Release
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Release> m_releasing;
};

} // namespace xbase
