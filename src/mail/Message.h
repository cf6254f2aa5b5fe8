#pragma once

#include <QString>
#include <QStringList>

namespace mail {

// One message as the e-mail dialog holds it: every entry of `recipients` receives it (each in
// a message and, by SMTP, a connection of its own). Entries and the subject are trimmed when
// sent; the body goes as typed, its lines ended by CR LF, LF or CR.
struct MailMessage
{
    QStringList recipients;
    QString subject;
    QString body;
};

} // namespace mail
