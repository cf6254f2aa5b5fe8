/*
 * Reads an import file as decoded, non-empty lines. open() must come first: it passes over the
 * whole file with ContinueUtf8 to choose UTF-8 or Windows-1252, rewinds, and skips a UTF-8
 * byte-order mark. readLine() then scans m_buffer, which fill() tops up one 65536-byte chunk at a
 * time after dropping the bytes already returned. m_consumed counts every byte handed out or
 * skipped, and percentRead() divides it by the size taken at open.
 */
#include "ImportFile.h"

#include "core/Cp1252.h"

namespace import {
namespace {

constexpr qint64 kChunk = 1 << 16;

} // namespace

bool ContinueUtf8(const char *bytes, qsizetype length, int *pending, unsigned char *lead)
{
    // *lead keeps the first byte of an unfinished character while its second byte is awaited,
    // so that overlong forms, surrogates and values above U+10FFFF are refused.
    for (qsizetype i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // A byte after a lead byte must be a continuation byte, 10xxxxxx; anything else, such as
        // an ASCII letter cutting a character short, makes the stream invalid.
        if (*pending > 0) {
            if ((b & 0xC0) != 0x80)
                return false;
            // Only the second byte of a three- or four-byte character is range-checked, since
            // *lead is cleared once it passes. For E2 82 AC, E2 sets pending 2, 82 passes and
            // clears lead, and AC brings pending to 0.
            if (*lead != 0) {
                const unsigned char l = *lead;
                if ((l == 0xE0 && b < 0xA0) || (l == 0xED && b > 0x9F)
                    || (l == 0xF0 && b < 0x90) || (l == 0xF4 && b > 0x8F))
                    return false;
                *lead = 0;
            }
            --*pending;
            continue;
        }
        if (b < 0x80)
            continue;
        if (b >= 0xC2 && b <= 0xDF) {
            *pending = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            *pending = 2;
            *lead = b;
        } else if (b >= 0xF0 && b <= 0xF4) {
            *pending = 3;
            *lead = b;
        } else {
            // Bytes 0x80 to 0xC1 and 0xF5 to 0xFF cannot start a character: a stray continuation
            // byte, an overlong two-byte lead, or a lead above the four-byte range.
            return false;
        }
    }
    return true;
}

ImportFile::ImportFile(const QString &path) : m_file(path) {}

ImportFile::~ImportFile() = default;

bool ImportFile::open()
{
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_size = m_file.size();
    if (!detectEncoding())
        return false;
    // Detection left the file at its end, so the lines are read from the start again.
    if (!m_file.seek(0))
        return false;
    if (m_encoding == TextEncoding::Utf8) {
        const QByteArray bom = m_file.peek(3);
        if (bom == "\xEF\xBB\xBF") {
            m_file.read(3);
            // The skipped mark counts as consumed, so percentRead() can reach 100 for a file that
            // has one.
            m_consumed = 3;
        }
    }
    return true;
}

bool ImportFile::detectEncoding()
{
    // One pass over the file before the lines are read: the whole file decides, since a
    // Windows-1252 character may first appear in its last line.
    int pending = 0;
    unsigned char lead = 0;
    bool utf8 = true;
    QByteArray chunk;
    while (utf8) {
        chunk = m_file.read(kChunk);
        if (chunk.isEmpty()) {
            // An empty read before the end is a read failure, and open() then fails rather than
            // guessing from part of the file.
            if (!m_file.atEnd())
                return false;
            break;
        }
        utf8 = ContinueUtf8(chunk.constData(), chunk.size(), &pending, &lead);
    }
    // A file that ends inside a character is not valid UTF-8: a last byte of 0xC3 leaves pending
    // at 1, and the file is taken as Windows-1252.
    m_encoding = utf8 && pending == 0 ? TextEncoding::Utf8 : TextEncoding::Cp1252;
    return true;
}

bool ImportFile::fill()
{
    if (m_eof)
        return false;
    const QByteArray more = m_file.read(kChunk);
    if (more.isEmpty()) {
        m_eof = true;
        // The end is still reported to readLine(), but readOk() then tells the caller that the
        // file was not read to its end.
        if (!m_file.atEnd())
            m_readOk = false;
        return false;
    }
    // The bytes before m_pos were already returned as lines, so the buffer keeps only the unread
    // tail followed by the new chunk.
    m_buffer.remove(0, m_pos);
    m_pos = 0;
    m_buffer.append(more);
    return true;
}

bool ImportFile::readLine(QString *line, long *number)
{
    for (;;) {
        // Find the end of the line in what is buffered, reading more as needed.
        qsizetype end = -1;
        qsizetype from = m_pos;
        while (true) {
            for (qsizetype i = from; i < m_buffer.size(); ++i) {
                const char c = m_buffer.at(i);
                if (c == '\r' || c == '\n') {
                    end = i;
                    break;
                }
            }
            if (end >= 0)
                break;
            from = m_buffer.size();
            // keep is how many unread bytes were already scanned. With m_pos 100 and 65536 bytes
            // buffered, keep is 65436, and the scan resumes there after fill().
            const qsizetype keep = from - m_pos;
            if (!fill())
                break;
            from = keep;  // fill() moved the unread bytes to the front
        }
        const bool atEnd = end < 0;
        // With no line end left and nothing unread, the file is done. Otherwise the rest of the
        // buffer is a last line without a terminator.
        if (atEnd && m_pos >= m_buffer.size())
            return false;
        const qsizetype stop = atEnd ? m_buffer.size() : end;
        const char *start = m_buffer.constData() + m_pos;
        const qsizetype length = stop - m_pos;
        // The number grows before empty lines are skipped, so the LF of a CR LF pair counts as a
        // line of its own.
        ++m_lineNumber;
        // The one terminator byte is counted as consumed as well, but a last line that has none
        // adds only its length.
        m_consumed += length + (atEnd ? 0 : 1);
        m_pos = atEnd ? stop : stop + 1;
        if (length == 0)
            continue;
        *line = m_encoding == TextEncoding::Utf8 ? QString::fromUtf8(start, length)
                                                 : core::fromCp1252(start, length);
        if (number)
            *number = m_lineNumber;
        return true;
    }
}

int ImportFile::percentRead() const
{
    if (m_size <= 0)
        return 100;
    // 50000 bytes consumed of a 200000-byte file gives 25. An empty file reports 100 at once.
    return int(m_consumed * 100 / m_size);
}

} // namespace import
