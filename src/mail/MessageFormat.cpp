/*
 * Turns a message's fields into the bytes of one message with CR LF line ends: ComposeMessage
 * writes the headers in a fixed order, then a blank line, then the body. The body is normalized to
 * LF lines, converted to UTF-8 and encoded quoted-printable line by line. The subject stays plain
 * when it is short printable ASCII; otherwise it becomes base64 UTF-8 encoded words folded onto
 * continuation lines. The date uses the C locale so day and month names are always English.
 */
#include "MessageFormat.h"

#include <QLocale>
#include <QStringList>

namespace mail {

namespace {

const char kHex[] = "0123456789ABCDEF";

// For example, byte 0xC3 gives "=C3": the high nibble 12 picks 'C' and the low nibble 3 picks '3'.
QByteArray hexByte(unsigned char c)
{
    QByteArray out("=");
    out.append(kHex[c >> 4]).append(kHex[c & 15]);
    return out;
}

bool printableAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// One line of the body, quoted-printable, each output line ended by CR LF.
void encodeLine(const QByteArray &line, QByteArray &out)
{
    constexpr int kMax = 76; // characters of an encoded line, the soft break's "=" included
    int width = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        const bool last = i == line.size() - 1;
        QByteArray token;
        // A blank or tab stays literal except as the line's last byte, where it is encoded so
        // trailing whitespace survives. Printable ASCII passes as is, except "=" (the escape
        // itself) and a "." starting an output line, which could otherwise read as the end of the
        // SMTP data.
        if ((c == ' ' || c == '\t') && !last)
            token = QByteArray(1, char(c));
        else if (c > 32 && c < 127 && c != '=' && !(c == '.' && width == 0))
            token = QByteArray(1, char(c));
        else
            token = hexByte(c);
        // Room for the token and, unless it ends the line, a soft break after it.
        const int room = last ? kMax : kMax - 1;
        // For example, at width 74 the 3-byte token "=C3" does not fit in 75 and moves to a new
        // line. At the line's last byte the full 76 is allowed, since no soft break follows it.
        if (width + token.size() > room) {
            out.append("=\r\n");
            width = 0;
            // A literal "." that lands at the start of a fresh line after a soft break is encoded
            // as well, for the same reason.
            if (c == '.')
                token = hexByte(c);
        }
        out.append(token);
        width += int(token.size());
    }
    out.append("\r\n");
}

} // namespace

QByteArray EncodeBody(const QString &text)
{
    QString normal = text;
    // CR LF is replaced first so it becomes one LF rather than two; only then do lone CRs become
    // LF.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QByteArray out;
    const QStringList lines = normal.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        encodeLine(line.toUtf8(), out);
    return out;
}

QByteArray EncodeSubject(const QString &subject)
{
    // This is the same 0x20 to 0x7e test as the body uses, so a tab in the subject forces
    // encoding.
    if (printableAscii(subject) && subject.size() <= 900)
        return subject.toLatin1();
    // Each encoded word carries at most 45 bytes (60 base64 characters, 72 with its frame),
    // cut between characters, never inside one.
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out.append("\r\n ");
        out.append("=?UTF-8?B?").append(chunk.toBase64()).append("?=");
        chunk.clear();
    };
    for (qsizetype i = 0; i < subject.size(); ++i) {
        // A surrogate pair is taken whole, so the UTF-8 conversion sees one character and a chunk
        // never ends between its halves.
        qsizetype n = subject.at(i).isHighSurrogate() && i + 1 < subject.size() ? 2 : 1;
        const QByteArray bytes = subject.mid(i, n).toUtf8();
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk.append(bytes);
        i += n - 1;
    }
    flush();
    return out;
}

QByteArray MessageDate(const QDateTime &when)
{
    const QLocale c = QLocale::c();
    // The offset is in minutes: -330 gives a magnitude of 330, written as "-0530".
    const int offset = when.offsetFromUtc() / 60;
    const int magnitude = offset < 0 ? -offset : offset;
    return (c.toString(when, QStringLiteral("ddd, d MMM yyyy hh:mm:ss ")) +
            (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
            QStringLiteral("%1%2").arg(magnitude / 60, 2, 10, QLatin1Char('0'))
                .arg(magnitude % 60, 2, 10, QLatin1Char('0')))
        .toLatin1();
}

QByteArray ComposeMessage(const MessageFields &f)
{
    // This takes everything after the first "@". With no "@", indexOf gives -1, so the whole
    // address becomes the domain.
    const QString domain = f.from.mid(f.from.indexOf(QLatin1Char('@')) + 1);
    QByteArray m;
    // toLatin1 is enough here because AddressProblem let only printable ASCII into both addresses
    // before any SMTP send.
    m.append("From: ").append(f.from.toLatin1()).append("\r\n");
    m.append("To: ").append(f.to.toLatin1()).append("\r\n");
    m.append("Subject: ").append(EncodeSubject(f.subject)).append("\r\n");
    m.append("Date: ").append(MessageDate(f.date)).append("\r\n");
    m.append("Message-ID: <").append(f.uniqueId).append('@').append(domain.toLatin1());
    m.append(">\r\n");
    m.append("MIME-Version: 1.0\r\n");
    m.append("Content-Type: text/plain; charset=UTF-8\r\n");
    m.append("Content-Transfer-Encoding: quoted-printable\r\n");
    m.append("\r\n");
    m.append(EncodeBody(f.body));
    return m;
}

} // namespace mail
