#pragma once

// Copies memos from one memo file into a new one with large sequential reads and writes, for
// the rewrites that compact a memo file (TableMaintenance.cpp). A memo reads exactly as
// MemoFile::read gives it, and lands in the new file as MemoFile::write would put it; only
// the system calls differ: windows of up to 1 MB read, 1 MB written at a time, instead of a
// read and two writes per memo.

#include "File.h"

#include <cstdint>
#include <string>
#include <vector>

namespace xbase {

class MemoFile;

class MemoCopier
{
public:
    // `from` must stay open while copying; `to` is created (truncated).
    MemoCopier(const MemoFile &from, std::string to);
    bool begin(std::string *error);
    // Copies the memo at `block` of the old file; *newBlock is 0 for no memo (block 0, or an
    // empty text).
    bool copy(uint32_t block, uint32_t *newBlock, std::string *error);
    // Writes what is buffered and the header. The caller makes the file durable.
    bool finish(std::string *error);
    const std::string &path() const { return m_path; }

private:
    bool read(uint32_t block, std::string *error);
    bool fill(uint64_t offset, size_t want, std::string *error);
    bool drain(std::string *error);
    bool ioError(std::string *error);

    const MemoFile &m_from;
    std::string m_path;
    File m_out;
    // The read window: file bytes [m_winStart, m_winStart + m_window.size()).
    std::vector<char> m_window;
    uint64_t m_winStart = 0;
    std::string m_text;  // the memo being copied
    // Blocks written and buffered.
    std::vector<char> m_buf;
    uint64_t m_written = 0;  // bytes of the new file written so far
    uint32_t m_nextFree = 1;
};

} // namespace xbase
