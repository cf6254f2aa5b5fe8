#pragma once

// Real mounts for tests of full and write-protected disks (needs root; each call gives the
// errno when the system refuses, so the test can skip and say why).

#include <sys/mount.h>

#include <cerrno>
#include <string>

namespace testsupport {

// Mounts stacked on one directory, all taken off again when the object goes away.
class Mounts
{
public:
    explicit Mounts(std::string point) : m_point(std::move(point)) {}
    ~Mounts()
    {
        while (m_count-- > 0)
            ::umount2(m_point.c_str(), MNT_DETACH);
    }
    // A tmpfs of `bytes` over whatever is mounted there; the errno when refused.
    int tmpfs(size_t bytes)
    {
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", m_point.c_str(), "tmpfs", 0, options.c_str()) != 0) return errno;
        ++m_count;
        return 0;
    }
    int bindReadOnly()
    {
        if (::mount(m_point.c_str(), m_point.c_str(), nullptr, MS_BIND, nullptr) != 0) return errno;
        ++m_count;
        return remount(true);
    }
    int remount(bool readOnly)
    {
        const unsigned long flags = MS_REMOUNT | MS_BIND | (readOnly ? MS_RDONLY : 0);
        return ::mount(nullptr, m_point.c_str(), nullptr, flags, nullptr) == 0 ? 0 : errno;
    }

private:
    std::string m_point;
    int m_count = 0;
};

} // namespace testsupport
