#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The bytes of one plain-text message as it goes to the SMTP server after DATA (the layout is
// described in docs/formats.md, "E-mail messages"): the header lines, an empty line and the
// body, every line ended by CR LF. The texts are in UTF-8; the body travels quoted-printable
// and a subject outside printable ASCII as RFC 2047 encoded words, so that every byte on the
// wire is 7-bit ASCII and no line is longer than 78 characters.
namespace mail {

struct MessageFields
{
    QString from;      // the sender's address, checked (MailAddress.h)
    QString to;        // one recipient's address, checked
    QString subject;   // trimmed and checked
    QString body;      // lines ended by CR LF, LF or CR
    QDateTime date;    // when the message is made; its offset from UTC goes into Date
    QByteArray uniqueId; // the left part of Message-ID: letters, digits and "."
};

QByteArray ComposeMessage(const MessageFields &fields);

// The value of the Subject header, without the name: the text itself when it is printable
// ASCII, otherwise UTF-8 "B" encoded words of at most 75 characters, folded with CR LF and a
// blank between them.
QByteArray EncodeSubject(const QString &subject);

// The body in quoted-printable over UTF-8: each line of `text` becomes one or more lines of at
// most 76 characters (soft breaks "=" CR LF), each ended by CR LF. "=", every byte outside
// printable ASCII, a blank or TAB ending a line and a "." starting a line are written as "=XX".
QByteArray EncodeBody(const QString &text);

// The RFC 5322 date of `when`: "Fri, 11 Dec 2026 14:05:09 +0100", in English whatever the
// locale.
QByteArray MessageDate(const QDateTime &when);

} // namespace mail
