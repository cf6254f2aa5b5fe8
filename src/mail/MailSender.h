#pragma once

#include "mail/Message.h"
#include "mail/SmtpClient.h"

#include <QUrl>

#include <functional>

namespace core {
class Prompts;
}
namespace data {
struct Settings;
}

namespace mail {

// True when mail goes straight to a server: `MailHost` and `MailAddr` both non-empty. This
// alone chooses the path of every send.
bool MailServerConfigured(const data::Settings &settings);

// The send pass, shared by the e-mail dialog, its callers that send without showing it, and
// the test message of the mail setup.
//
// send():
// - clears the sent flag;
// - checks the subject, the sender (SMTP only) and every recipient first; anything that could
//   break a header or an SMTP command is refused with a message and nothing is sent at all;
// - with a mail server configured: one connection and one message per recipient, in list
//   order, logging in first when `MailAuth` is set (a refused login shows
//   "Authentication Failed." and the message then goes without a login). The first failure
//   is shown and ends the pass: the recipients before it have their message, those after it
//   do not, the flag stays clear. After the last recipient the flag is set.
// - otherwise: one "mailto:" address per recipient handed to the URL opener; the flag stays
//   clear.
//
// The settings are read at each send, so a change saved in the mail setup applies at once.
class MailSender
{
public:
    enum class Outcome {
        // Every recipient's message was accepted by the server: the sent flag is set.
        Sent,
        // Each recipient's "mailto:" address was handed to the system.
        HandedToMailProgram,
        // Refused input or an SMTP failure, already shown to the user.
        Failed,
    };
    using UrlOpener = std::function<void(const QUrl &)>;

    // `settings` and `prompts` must outlive the sender. Without an opener, addresses go to
    // QDesktopServices::openUrl (the "open" action of the system's handler).
    MailSender(const data::Settings &settings, core::Prompts &prompts, SmtpOptions options = {},
               UrlOpener opener = {});

    Outcome send(const MailMessage &message);

    // The sent flag: set only by an SMTP pass that went through every recipient.
    bool sent() const { return m_sent; }
    void clearSent() { m_sent = false; }
    // How many recipients of the last send had their message taken: accepted by the server
    // (those at the front of the list, as a pass ends at its first failure) or handed to the
    // mail program; 0 when the message was refused before anything left.
    int delivered() const { return m_delivered; }

    const SmtpOptions &smtpOptions() const { return m_client.options(); }

private:
    Outcome sendBySmtp(const MailMessage &message, const QString &subject);
    Outcome sendByMailto(const MailMessage &message, const QString &subject);
    bool refused(const QString &problem);

    const data::Settings &m_settings;
    core::Prompts &m_prompts;
    SmtpClient m_client;
    UrlOpener m_opener;
    bool m_sent = false;
    int m_delivered = 0;
    quint64 m_serial = 0;
};

} // namespace mail
