#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Sending one message over one SMTP connection, through libcurl.
namespace mail {

// Where a message goes: `MailHost` as the user typed it, "name", "name:port" or "[v6]:port".
struct SmtpEndpoint
{
    QString host;
    int port = 25;
    // Port 465: TLS from the first byte (SMTPS); any other port starts in plain text and
    // switches to TLS with STARTTLS whenever the server offers it.
    bool implicitTls = false;

    // "host:port" as the user reads it in a message.
    QString display() const;
};

// `mailHost` trimmed; without a port it is `defaultPort` (25 in the program; tests, which
// cannot use 25, give the port of their server). A port that is not a number from 1 to 65535
// gives nullopt and the reason in *error.
std::optional<SmtpEndpoint> ParseMailHost(const QString &mailHost, int defaultPort,
                                          QString *error);

struct SmtpOptions
{
    // The port used when `MailHost` names none.
    int defaultPort = 25;
    // A file of trusted certificates (PEM) used instead of the system's; empty in the program.
    QString caFile;
    // Bounds on waiting: for the connection to open and for each answer of the server, so that
    // a server that never answers ends the send with a message instead of blocking the
    // program.
    int connectTimeoutSeconds = 30;
    int responseTimeoutSeconds = 60;
};

struct SmtpLogin
{
    QString user;
    QString password;
};

struct SmtpResult
{
    enum Status {
        Sent,
        // The server refused the login (or offered no LOGIN); nothing was sent.
        LoginRefused,
        Failed,
    };
    Status status = Failed;
    // For Failed and LoginRefused: which server, which step and what it answered, in words a
    // user can act on.
    QString error;
};

// One connection per call: greeting, EHLO, STARTTLS when offered (the server's certificate
// checked against the system's trusted certificates, or `caFile`), AUTH LOGIN when `login` is
// given, MAIL FROM, one RCPT TO, DATA with `message` (ComposeMessage), QUIT. `from` and `to`
// must have passed AddressProblem. Blocks until done or a time-out.
class SmtpClient
{
public:
    explicit SmtpClient(SmtpOptions options = {});

    SmtpResult send(const SmtpEndpoint &endpoint, const QString &from, const QString &to,
                    const QByteArray &message, const std::optional<SmtpLogin> &login) const;

    const SmtpOptions &options() const { return m_options; }

private:
    SmtpOptions m_options;
};

} // namespace mail
