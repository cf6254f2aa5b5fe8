/*
 * Wraps POSIX descriptors in positioned reads and writes that retry on EINTR and loop over partial
 * transfers. Every call that changes a file first goes through fileops::pass, which lets an
 * installed watcher count the call or fail it before the system call is made. BackgroundSync opens
 * its own read-only handle and runs fdatasync on it, either on a thread or in the caller's thread
 * when a watcher is installed or no thread can be started. The fs helpers work on paths rather
 * than open descriptors.
 */
#include "File.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <system_error>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace xbase {

namespace fileops {
namespace {
// Process-wide; each setWatcher call replaces both the watcher and its context.
Watcher g_watcher = nullptr;
void *g_context = nullptr;
} // namespace

void setWatcher(Watcher watcher, void *context)
{
    g_watcher = watcher;
    g_context = context;
}

bool watched() { return g_watcher != nullptr; }

// With no watcher installed every call passes; otherwise the watcher's answer decides.
bool pass(const Call &call) { return !g_watcher || g_watcher(call, g_context); }
} // namespace fileops

using fileops::Op;

File::~File() { close(); }

// The moved-from object gets -1, so its destructor does not close the descriptor that now belongs
// to this object.
File::File(File &&other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path))
{
    other.m_fd = -1;
}

File &File::operator=(File &&other) noexcept
{
    // Without the self-check, close() would shut the descriptor and then keep the dead number.
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

// Any descriptor already open is closed first, even when the new open then fails.
bool File::open(const std::string &path, Mode mode)
{
    close();
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::ReadOnly: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    // Only Create is shown to the watcher, before O_TRUNC can empty an existing file.
    if (mode == Mode::Create && !fileops::pass({Op::Create, path, nullptr, -1, 0, 0})) return false;
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat st;
    // A directory or other non-regular file is refused, and so is a failed fstat; both report
    // EISDIR.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

void File::close()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

// Stops at end of file, so the count can be below n. Asking for 100 bytes at offset 950 of a
// 1000-byte file returns 50.
long long File::readSome(uint64_t offset, void *buf, size_t n) const
{
    size_t done = 0;
    auto *p = static_cast<char *>(buf);
    while (done < n) {
        ssize_t r = ::pread(m_fd, p + done, n - done, off_t(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        done += size_t(r);
    }
    return (long long)done;
}

long long File::readScattered(uint64_t offset, unsigned char *const *buffers, size_t count,
                              size_t each) const
{
    std::vector<iovec> io(count);
    for (size_t i = 0; i < count; ++i) io[i] = {buffers[i], each};
    const size_t total = count * each;
    size_t done = 0;
    while (done < total) {
        // Skip the buffers already filled; a partial one is resumed where it stopped.
        const size_t first = done / each;
        io[first].iov_base = buffers[first] + done % each;
        io[first].iov_len = each - done % each;
        ssize_t r = ::preadv(m_fd, io.data() + first, int(std::min<size_t>(count - first, IOV_MAX)),
                             off_t(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        done += size_t(r);
    }
    return (long long)done;
}

bool File::readAt(uint64_t offset, void *buf, size_t n) const
{
    long long r = readSome(offset, buf, n);
    if (r < 0) return false;
    // A short read becomes EIO, so callers always have an errno to report.
    if (size_t(r) != n) {
        errno = EIO;
        return false;
    }
    return true;
}

bool File::writeAt(uint64_t offset, const void *buf, size_t n)
{
    if (!fileops::pass({Op::Write, m_path, nullptr, m_fd, offset, n})) return false;
    size_t done = 0;
    auto *p = static_cast<const char *>(buf);
    while (done < n) {
        ssize_t r = ::pwrite(m_fd, p + done, n - done, off_t(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A zero-byte write is reported as ENOSPC, so the loop cannot spin forever.
        if (r == 0) {
            errno = ENOSPC;
            return false;
        }
        done += size_t(r);
    }
    return true;
}

long long File::size() const
{
    struct stat st;
    if (fstat(m_fd, &st) != 0) return -1;
    return st.st_size;
}

bool File::truncate(uint64_t size)
{
    return fileops::pass({Op::Truncate, m_path, nullptr, m_fd, size, 0}) &&
           ::ftruncate(m_fd, off_t(size)) == 0;
}

bool File::sync()
{
    return fileops::pass({Op::Sync, m_path, nullptr, m_fd, 0, 0}) && ::fdatasync(m_fd) == 0;
}

// The thread captures this, so the object must stay where it is until the thread is joined;
// copying is deleted.
BackgroundSync::BackgroundSync(std::string path) : m_path(std::move(path))
{
    if (fileops::watched()) {
        run();
        return;
    }
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        run();  // no thread to be had: sync here and now
    }
}

BackgroundSync::~BackgroundSync()
{
    if (m_thread.joinable()) m_thread.join();
}

void BackgroundSync::run()
{
    // fdatasync on a fresh descriptor flushes the file's data no matter which descriptor wrote it.
    // errno is per thread, so it is saved in m_errno here and restored in wait().
    File f;
    m_ok = f.open(m_path, File::Mode::ReadOnly) && f.sync();
    m_errno = m_ok ? 0 : errno;
}

bool BackgroundSync::wait(std::string *error)
{
    // Joining first means m_ok and m_errno are read only after the thread has finished writing
    // them.
    if (m_thread.joinable()) m_thread.join();
    if (!m_ok) {
        errno = m_errno;
        *error = "cannot write " + m_path + " to the disk: " + fs::lastErrorText();
    }
    return m_ok;
}

void File::startWriteback(uint64_t offset, uint64_t n)
{
    // Errors are ignored here, and nothing is done for a closed file or a zero length.
    if (m_fd >= 0 && n > 0) ::sync_file_range(m_fd, off64_t(offset), off64_t(n), SYNC_FILE_RANGE_WRITE);
}

bool File::lock(Lock how)
{
    // Lock::None unlocks. LOCK_NB makes a conflict fail at once with EWOULDBLOCK instead of
    // waiting.
    int op = LOCK_UN;
    if (how == Lock::Shared) op = LOCK_SH | LOCK_NB;
    if (how == Lock::Exclusive) op = LOCK_EX | LOCK_NB;
    int r;
    do {
        r = ::flock(m_fd, op);
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

namespace fs {

bool exists(const std::string &path)
{
    struct stat st;
    // Only regular files count, so a directory of that name is reported as absent.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool remove(const std::string &path)
{
    // A missing file counts as removed, and so does one that vanishes before unlink (ENOENT).
    if (!exists(path)) return true;
    if (!fileops::pass({Op::Remove, path, nullptr, -1, 0, 0})) return false;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool hasRoom(const std::string &dir, uint64_t bytes)
{
    struct statvfs st;
    // When statvfs fails, the answer is true. f_bavail counts blocks free to unprivileged users,
    // so 1000 blocks of 4096 bytes allow 4,096,000 bytes.
    if (::statvfs(dir.c_str(), &st) != 0) return true;
    return uint64_t(st.f_bavail) * uint64_t(st.f_frsize) >= bytes;
}

bool syncDir(const std::string &dir)
{
    if (!fileops::pass({Op::SyncDir, dir, nullptr, -1, 0, 0})) return false;
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return false;
    // Some file systems cannot sync a directory (EINVAL); their entries are as durable as
    // they get.
    const bool ok = ::fsync(dfd) == 0 || errno == EINVAL;
    ::close(dfd);
    return ok;
}

std::string dirName(const std::string &path)
{
    // Examples: "a/b/c.dbf" gives "a/b", "/x" gives "/", and "x" gives ".".
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseName(const std::string &path)
{
    auto slash = path.rfind('/');
    // Examples: "a/b.dbf" gives "b.dbf", and a path ending in '/' gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool rename(const std::string &from, const std::string &to)
{
    return fileops::pass({Op::Rename, from, &to, -1, 0, 0}) &&
           ::rename(from.c_str(), to.c_str()) == 0;
}

bool replace(const std::string &from, const std::string &to)
{
    // Make the new directory entry durable as well as the file's contents.
    return rename(from, to) && syncDir(dirName(to));
}

// An exact match wins. Otherwise the first case-insensitive match in readdir order is taken, and
// that order is unspecified. A bare name stays bare, so "people.dbf" finds "PEOPLE.DBF" rather
// than "./PEOPLE.DBF". An unreadable directory gives an empty result.
std::string findNoCase(const std::string &path)
{
    if (exists(path)) return path;
    std::string dir = dirName(path);
    std::string name = baseName(path);
    DIR *d = ::opendir(dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent *e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            std::string candidate = (path.find('/') == std::string::npos ? std::string() : dir + "/") +
                                    e->d_name;
            if (exists(candidate)) {
                found = candidate;
                break;
            }
        }
    }
    ::closedir(d);
    return found;
}

// Call this before anything else that can change errno.
std::string lastErrorText() { return std::strerror(errno); }

} // namespace fs
} // namespace xbase
