#pragma once

// Fault injection through the engine's file layer (xbase::fileops): counts the calls that
// change files, stops the process before a chosen one (as a kill does, or as a power cut
// does, undoing every write since the last sync of its file), or makes writes fail as they
// do on a full disk.
//
// A power cut is modelled on file data: a write, truncation or creation over an existing
// file is undone unless the file was synced after it. Directory entries (creations,
// renames, removals) are taken as durable at once, the kindest a file system can be to
// them; the engine syncs its directory wherever their order matters.

#include "xbase/File.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

class FileFaults
{
public:
    enum class Stop { Kill, PowerLoss };
    static constexpr int kStoppedStatus = 77;

    FileFaults() { xbase::fileops::setWatcher(&FileFaults::watch, this); }
    ~FileFaults() { xbase::fileops::setWatcher(nullptr, nullptr); }
    FileFaults(const FileFaults &) = delete;
    FileFaults &operator=(const FileFaults &) = delete;

    // Calls before call `n` (1-based) return normally; call n ends the process with
    // kStoppedStatus. 0 = never.
    void stopBefore(long n, Stop how)
    {
        m_stopAt = n;
        m_how = how;
    }
    // The n-th write (counting writes only) fails with `err`; 0 = none. With `andLater` the
    // disk stays full: every later write that needs room fails too, that is one that reaches
    // past the 4 KB blocks its file holds already (a write inside them still goes through,
    // as it does on a real file system).
    void failWrite(long n, int err, bool andLater = false)
    {
        m_failWriteAt = n;
        m_failErrno = err;
        m_failLater = andLater;
    }
    long calls() const { return m_calls; }
    long writes() const { return m_writes; }
    long syncs() const { return m_syncs; }
    bool failed() const { return m_failedOne; }
    // The number of the call (counting all calls) that was the first to fail; 0 = none.
    long firstFailedCall() const { return m_firstFailedCall; }

    // Ends the process now as a power cut would: every write not yet synced is undone.
    [[noreturn]] void powerLossNow()
    {
        xbase::fileops::setWatcher(nullptr, nullptr);
        for (auto &[path, undos] : m_unsynced) {
            int fd = ::open(path.c_str(), O_RDWR);
            if (fd < 0) continue;
            for (auto it = undos.rbegin(); it != undos.rend(); ++it) {
                if (!it->bytes.empty() &&
                    ::pwrite(fd, it->bytes.data(), it->bytes.size(), off_t(it->offset)) < 0)
                    _exit(3);
                if (::ftruncate(fd, off_t(it->oldSize)) != 0) _exit(3);
            }
            ::close(fd);
        }
        _exit(kStoppedStatus);
    }

private:
    struct Undo
    {
        uint64_t offset = 0;
        std::string bytes;  // what was there
        uint64_t oldSize = 0;
    };

    static bool watch(const xbase::fileops::Call &call, void *context)
    {
        return static_cast<FileFaults *>(context)->onCall(call);
    }

    bool onCall(const xbase::fileops::Call &call)
    {
        using Op = xbase::fileops::Op;
        ++m_calls;
        if (m_calls == m_stopAt) {
            if (m_how == Stop::PowerLoss) powerLossNow();
            _exit(kStoppedStatus);
        }
        switch (call.op) {
        case Op::Write: {
            ++m_writes;
            if (m_writes == m_failWriteAt ||
                (m_failLater && m_failWriteAt && m_writes > m_failWriteAt &&
                 needsRoom(call.fd, call.offset + call.length))) {
                if (!m_failedOne) m_firstFailedCall = m_calls;
                m_failedOne = true;
                errno = m_failErrno;
                return false;
            }
            remember(call.path, call.fd, call.offset, call.length);
            break;
        }
        case Op::Truncate: {
            struct stat st;
            if (::fstat(call.fd, &st) == 0 && uint64_t(st.st_size) > call.offset)
                remember(call.path, call.fd, call.offset, uint64_t(st.st_size) - call.offset);
            else remember(call.path, call.fd, call.offset, 0);
            break;
        }
        case Op::Create: {
            int fd = ::open(call.path.c_str(), O_RDONLY);
            if (fd >= 0) {
                struct stat st;
                if (::fstat(fd, &st) == 0) remember(call.path, fd, 0, uint64_t(st.st_size));
                ::close(fd);
            }
            break;
        }
        case Op::Sync:
            ++m_syncs;
            m_unsynced.erase(call.path);
            break;
        case Op::Rename: {
            auto it = m_unsynced.find(call.path);
            m_unsynced.erase(*call.to);
            if (it != m_unsynced.end()) {
                auto undos = std::move(it->second);
                m_unsynced.erase(it);
                m_unsynced[*call.to] = std::move(undos);
            }
            break;
        }
        case Op::Remove: m_unsynced.erase(call.path); break;
        case Op::SyncDir: break;
        }
        return true;
    }

    static bool needsRoom(int fd, uint64_t end)
    {
        struct stat st;
        if (::fstat(fd, &st) != 0) return true;
        return end > (uint64_t(st.st_size) + 4095) / 4096 * 4096;
    }

    void remember(const std::string &path, int fd, uint64_t offset, uint64_t n)
    {
        struct stat st;
        if (::fstat(fd, &st) != 0) return;
        Undo u;
        u.offset = offset;
        u.oldSize = uint64_t(st.st_size);
        if (offset < u.oldSize) {
            u.bytes.resize(size_t(std::min<uint64_t>(n, u.oldSize - offset)));
            if (::pread(fd, u.bytes.data(), u.bytes.size(), off_t(offset)) < 0) u.bytes.clear();
        }
        m_unsynced[path].push_back(std::move(u));
    }

    long m_calls = 0;
    long m_writes = 0;
    long m_syncs = 0;
    long m_stopAt = 0;
    Stop m_how = Stop::Kill;
    long m_failWriteAt = 0;
    int m_failErrno = ENOSPC;
    bool m_failLater = false;
    bool m_failedOne = false;
    long m_firstFailedCall = 0;
    std::map<std::string, std::vector<Undo>> m_unsynced;
};

} // namespace testsupport
