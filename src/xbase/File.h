#pragma once

// Files as the engine sees them: positioned reads and writes on an open descriptor,
// an advisory lock for the access modes, and whole-file replacement by rename.
//
// Every operation returns false (or -1) on failure and leaves errno describing it;
// the engine turns that into an error code and a message.

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace xbase {

class File
{
public:
    enum class Mode { ReadOnly, ReadWrite, Create };
    enum class Lock { None, Shared, Exclusive };

    File() = default;
    ~File();
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    File(File &&other) noexcept;
    File &operator=(File &&other) noexcept;

    // Create truncates or makes the file.
    bool open(const std::string &path, Mode mode);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    const std::string &path() const { return m_path; }

    // Reads exactly n bytes at offset; false on an error or a short read.
    bool readAt(uint64_t offset, void *buf, size_t n) const;
    // Reads up to n bytes; returns the count read or -1.
    long long readSome(uint64_t offset, void *buf, size_t n) const;
    // Reads up to count * each consecutive bytes into count buffers of `each` bytes, in one
    // system call where it can; returns the count read or -1.
    long long readScattered(uint64_t offset, unsigned char *const *buffers, size_t count,
                            size_t each) const;
    bool writeAt(uint64_t offset, const void *buf, size_t n);
    long long size() const;
    bool truncate(uint64_t size);
    bool sync();
    // Asks the system to start writing these bytes to the disk now, without waiting. Bulk
    // writers call it as they go, so the disk works while they compute and their final
    // sync() has little left to wait for. A hint only: errors surface at sync().
    void startWriteback(uint64_t offset, uint64_t n);
    // Non-blocking advisory lock on the whole file; false when another holder conflicts.
    bool lock(Lock how);

private:
    int m_fd = -1;
    std::string m_path;
};

// Makes a file's data durable (fdatasync) on a thread of its own, so that the caller can go
// on with other work while the disk writes; wait() gives the outcome. When no thread can be
// started the sync is done at once, in the constructor. The destructor waits.
class BackgroundSync
{
public:
    explicit BackgroundSync(std::string path);
    ~BackgroundSync();
    BackgroundSync(const BackgroundSync &) = delete;
    BackgroundSync &operator=(const BackgroundSync &) = delete;
    // True when the file's data reached the disk; otherwise false with `error` set.
    bool wait(std::string *error);

private:
    void run();

    std::string m_path;
    std::thread m_thread;
    bool m_ok = false;
    int m_errno = 0;
};

namespace fs {
bool exists(const std::string &path);
// Makes the directory's entries (creations, renames, removals) durable.
bool syncDir(const std::string &dir);
bool remove(const std::string &path);
// True when the file system of `dir` has at least `bytes` free for this process (or cannot
// say).
bool hasRoom(const std::string &dir, uint64_t bytes);
// Atomically replaces `to` by `from` and makes the rename durable.
bool replace(const std::string &from, const std::string &to);
// The same without syncing the directory; the caller syncs it once after several.
bool rename(const std::string &from, const std::string &to);
// The directory part of a path ("." when there is none) and the file part.
std::string dirName(const std::string &path);
std::string baseName(const std::string &path);
// Finds `path` itself, or a file in the same directory whose name matches it without
// regard to case; empty when neither exists.
std::string findNoCase(const std::string &path);
std::string lastErrorText();
} // namespace fs

// Every call that changes a file (creating, writing, truncating, syncing, renaming, removing
// it, syncing its directory) passes here first. The program installs nothing; the
// fault-injection tests install a watcher that counts the calls, stops the process before a
// chosen one, or makes one fail.
namespace fileops {
enum class Op { Create, Write, Truncate, Sync, Rename, Remove, SyncDir };
struct Call
{
    Op op;
    const std::string &path;  // the file (for Rename the old name, for SyncDir the directory)
    const std::string *to;    // the new name of a Rename; nullptr otherwise
    int fd;                   // the open descriptor of Write, Truncate and Sync; -1 otherwise
    uint64_t offset;          // Write: where; Truncate: the new size
    size_t length;            // Write: how many bytes
};
// Returns false to make the call fail, with errno set to the failure wanted.
using Watcher = bool (*)(const Call &call, void *context);
void setWatcher(Watcher watcher, void *context);
// True while a watcher is installed; background syncs then run in the caller's thread, so
// the order of the calls is the same on every run.
bool watched();
bool pass(const Call &call);
} // namespace fileops

} // namespace xbase
