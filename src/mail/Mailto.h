#pragma once

#include <QString>
#include <QUrl>

// The "mailto:" path: what is handed to the system's handler for such addresses when no mail
// server is configured.
namespace mail {

// Every character copied, except that each of & ? = % becomes "_" and each line feed "%0A".
// Carriage returns, blanks and everything else stay as they are (the URL then carries them
// percent-encoded, as every URL must).
QString MailtoEscape(const QString &text);

// "mailto:" + recipient + "?subject=" + subject + "&body=" + body, the subject and body
// escaped as above; `recipient` and `subject` trimmed by the caller.
QUrl MailtoUrl(const QString &recipient, const QString &subject, const QString &body);

} // namespace mail
