#pragma once

#include <QString>

// The checks that keep typed text from reaching the SMTP conversation or a message's headers
// as anything but itself: a line break in a recipient could start a new SMTP command, in a
// subject a new header; a ">" or "," in an address could close the angle brackets of
// MAIL FROM / RCPT TO or add a second recipient; a "?" or "%" could add fields to a "mailto:"
// address.
namespace mail {

// Why `address` (already trimmed) cannot be used as a sender or recipient, or the empty text
// when it can. Accepted: local part "@" domain, both non-empty, of printable ASCII without
// blanks and without any of  < > ( ) [ ] , ; : " \ ? % #  and with exactly one "@".
// `what` names the address in the message ("The recipient", "The sender's address").
QString AddressProblem(const QString &address, const QString &what);

// Why `subject` (already trimmed) cannot be used, or the empty text: a CR, LF or other
// control character (TAB excepted).
QString SubjectProblem(const QString &subject);

} // namespace mail
