#pragma once

#include <QFile>
#include <QString>

#include <memory>

// The text file an import reads: one record per line, in UTF-8 or Windows-1252.
namespace import {

enum class TextEncoding { Utf8, Cp1252 };

// Reads an import file line by line without holding more than one buffer of it in memory.
// A line ends at a carriage return, at a line feed or at the end of the file, so CR LF ends a
// line and leaves an empty one; empty lines are passed over. The encoding is decided once when
// the file opens: a file that is valid UTF-8 throughout (with or without a byte-order mark) is
// UTF-8, any other Windows-1252. Line breaks never fall inside a UTF-8 character, so lines can
// be decoded one at a time.
class ImportFile
{
public:
    explicit ImportFile(const QString &path);
    ~ImportFile();
    ImportFile(const ImportFile &) = delete;
    ImportFile &operator=(const ImportFile &) = delete;

    // False when the file cannot be read.
    bool open();
    TextEncoding encoding() const { return m_encoding; }
    // The next line that is not empty, decoded; false at the end of the file. *number is the
    // line's number in the file, counting every line end (CR LF counts as two).
    bool readLine(QString *line, long *number = nullptr);
    // How far the reading has come, 0..100.
    int percentRead() const;
    // False once a read failed; the lines read so far stand.
    bool readOk() const { return m_readOk; }

private:
    bool fill();
    bool detectEncoding();

    QFile m_file;
    TextEncoding m_encoding = TextEncoding::Cp1252;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qint64 m_consumed = 0;
    qint64 m_size = 0;
    long m_lineNumber = 0;
    bool m_eof = false;
    bool m_readOk = true;
};

// Whether `bytes` are valid UTF-8 when taken as a stream: *pending carries the bytes a
// character still needs across calls (0 at the start and, for a valid stream, at its end).
bool ContinueUtf8(const char *bytes, qsizetype length, int *pending, unsigned char *lead);

} // namespace import
