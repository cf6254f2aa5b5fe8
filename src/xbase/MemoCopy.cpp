#include "MemoCopy.h"

#include "Bytes.h"
#include "MemoFile.h"

#include <algorithm>
#include <cstring>

namespace xbase {

namespace {
constexpr size_t kBigRead = 1u << 20;     // a window read while memos come in file order
constexpr size_t kSmallRead = 64u << 10;  // a read after a jump: most memos fit
constexpr size_t kWriteBuffer = 1u << 20;
} // namespace

MemoCopier::MemoCopier(const MemoFile &from, std::string to) : m_from(from), m_path(std::move(to))
{
}

bool MemoCopier::ioError(std::string *error)
{
    *error = "cannot write " + m_path + ": " + fs::lastErrorText();
    return false;
}

bool MemoCopier::begin(std::string *error)
{
    if (!m_out.open(m_path, File::Mode::Create)) return ioError(error);
    // The header block; its next-free number is written by finish().
    m_buf.assign(MemoFile::kBlockSize, 0);
    m_buf.reserve(kWriteBuffer + MemoFile::kBlockSize);
    m_nextFree = 1;
    m_written = 0;
    return true;
}

bool MemoCopier::fill(uint64_t offset, size_t want, std::string *error)
{
    m_window.resize(want);
    const long long n = m_from.file().readSome(offset, m_window.data(), want);
    if (n < 0) {
        m_window.clear();
        *error = "cannot read memo file " + m_from.path() + ": " + fs::lastErrorText();
        return false;
    }
    m_window.resize(size_t(n));
    m_winStart = offset;
    return true;
}

// The text of the memo at `block` into m_text, as MemoFile::read reads it: up to the first
// 0x1A, or to the end of the file for a memo cut short there.
bool MemoCopier::read(uint32_t block, std::string *error)
{
    m_text.clear();
    if (block >= m_from.nextFree()) {
        *error = "memo block " + std::to_string(block) + " lies beyond the end of " +
                 m_from.path();
        return false;
    }
    uint64_t at = uint64_t(block) * MemoFile::kBlockSize;
    const uint64_t winEnd = m_winStart + m_window.size();
    if (at < m_winStart || at >= winEnd) {
        // Memos of records in table order mostly follow one another in the file: a read just
        // past the window takes a large one; a jump elsewhere a small one.
        const bool onward = at >= winEnd && at - winEnd < kBigRead && !m_window.empty();
        if (!fill(at, onward ? kBigRead : kSmallRead, error)) return false;
        if (m_window.empty()) {
            *error = "memo block " + std::to_string(block) + " lies beyond the end of " +
                     m_from.path();
            return false;
        }
    }
    for (;;) {
        const char *from = m_window.data() + (at - m_winStart);
        const size_t left = size_t(m_winStart + m_window.size() - at);
        const char *end = static_cast<const char *>(std::memchr(from, MemoFile::kTerminator, left));
        m_text.append(from, end ? size_t(end - from) : left);
        if (end) return true;
        if (m_text.size() > MemoFile::kMaxMemo) {
            *error = "memo at block " + std::to_string(block) + " of " + m_from.path() +
                     " has no end";
            return false;
        }
        // The memo goes on past the window.
        at = m_winStart + m_window.size();
        if (!fill(at, kBigRead, error)) return false;
        if (m_window.empty()) return true;  // cut short by the end of the file
    }
}

bool MemoCopier::copy(uint32_t block, uint32_t *newBlock, std::string *error)
{
    *newBlock = 0;
    if (block == 0) return true;
    if (!read(block, error)) return false;
    if (m_text.empty()) return true;
    const uint32_t blocks = MemoFile::blocksFor(m_text.size());
    if (uint64_t(m_nextFree) + blocks > 0xFFFFFFFFull) {
        *error = "memo file " + m_path + " would be full";
        return false;
    }
    *newBlock = m_nextFree;
    m_nextFree += blocks;
    const size_t start = m_buf.size();
    m_buf.resize(start + size_t(blocks) * MemoFile::kBlockSize, 0);
    std::memcpy(m_buf.data() + start, m_text.data(), m_text.size());
    m_buf[start + m_text.size()] = MemoFile::kTerminator;
    m_buf[start + m_text.size() + 1] = MemoFile::kTerminator;
    return m_buf.size() < kWriteBuffer || drain(error);
}

bool MemoCopier::drain(std::string *error)
{
    if (m_buf.empty()) return true;
    if (!m_out.writeAt(m_written, m_buf.data(), m_buf.size())) return ioError(error);
    m_out.startWriteback(m_written, m_buf.size());  // see File::startWriteback
    m_written += m_buf.size();
    m_buf.clear();
    return true;
}

bool MemoCopier::finish(std::string *error)
{
    if (!drain(error)) return false;
    unsigned char header[4];
    putU32(header, m_nextFree);
    if (!m_out.writeAt(0, header, sizeof header)) return ioError(error);
    m_out.close();
    return true;
}

} // namespace xbase
