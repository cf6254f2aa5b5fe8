#pragma once

// A fresh directory under the system's temporary directory, removed with everything in it
// when the object goes away.

#include <filesystem>
#include <string>

namespace testsupport {

class TempDir
{
public:
    TempDir() : TempDir(std::filesystem::temp_directory_path().string()) {}
    // Under `parent` instead, e.g. a memory file system for tests that sync a great deal.
    explicit TempDir(const std::string &parent)
    {
        std::string pattern = (std::filesystem::path(parent) / "quillory-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return m_path; }
    std::string file(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

} // namespace testsupport
