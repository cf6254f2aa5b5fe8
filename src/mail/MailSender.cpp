/*
 * Runs one send pass. send() validates the subject and every recipient before anything leaves,
 * then picks the SMTP or mailto path from MailServerConfigured() on the live settings reference.
 * Both paths count delivered recipients in m_delivered, and only the SMTP path can set m_sent.
 * Every refusal goes through refused(), which shows the text with a closing note and reports
 * whether there was a problem.
 */
#include "MailSender.h"

#include "MailAddress.h"
#include "Mailto.h"
#include "MessageFormat.h"
#include "core/Prompts.h"
#include "data/Buffers.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QRandomGenerator>

namespace mail {

bool MailServerConfigured(const data::Settings &settings)
{
    return !settings.MailHost.trimmed().isEmpty() && !settings.MailAddr.trimmed().isEmpty();
}

// An empty opener is replaced by one that calls QDesktopServices, so m_opener is never empty when
// sendByMailto calls it.
MailSender::MailSender(const data::Settings &settings, core::Prompts &prompts,
                       SmtpOptions options, UrlOpener opener)
    : m_settings(settings), m_prompts(prompts), m_client(std::move(options)),
      m_opener(opener ? std::move(opener) : UrlOpener([](const QUrl &url) {
          QDesktopServices::openUrl(url);
      }))
{
}

bool MailSender::refused(const QString &problem)
{
    if (problem.isEmpty())
        return false;
    m_prompts.information(problem + QStringLiteral("\nNothing was sent."));
    return true;
}

MailSender::Outcome MailSender::send(const MailMessage &message)
{
    // Reset first, so a refused message leaves sent() false and delivered() at 0.
    m_sent = false;
    m_delivered = 0;
    const QString subject = message.subject.trimmed();
    if (refused(SubjectProblem(subject)))
        return Outcome::Failed;
    if (message.recipients.isEmpty()) {
        m_prompts.information(QStringLiteral("There is no recipient to send the message to."));
        return Outcome::Failed;
    }
    // Every recipient is checked before any is sent to, so one bad entry anywhere stops the whole
    // list.
    for (const QString &r : message.recipients)
        if (refused(AddressProblem(r.trimmed(), QStringLiteral("The recipient"))))
            return Outcome::Failed;
    return MailServerConfigured(m_settings) ? sendBySmtp(message, subject)
                                            : sendByMailto(message, subject);
}

MailSender::Outcome MailSender::sendBySmtp(const MailMessage &message, const QString &subject)
{
    const QString from = m_settings.MailAddr.trimmed();
    // The sender's address is checked only on this path, since the mailto path never uses it.
    if (refused(AddressProblem(from, QStringLiteral("The sender's address"))))
        return Outcome::Failed;
    // When parsing fails, ParseMailHost fills `error`, which is shown with the same closing note
    // that refused() adds.
    QString error;
    const std::optional<SmtpEndpoint> endpoint =
        ParseMailHost(m_settings.MailHost, m_client.options().defaultPort, &error);
    if (!endpoint) {
        m_prompts.information(error + QStringLiteral("\nNothing was sent."));
        return Outcome::Failed;
    }
    std::optional<SmtpLogin> login;
    if (m_settings.MailAuth)
        login = SmtpLogin{m_settings.MailID.trimmed(), m_settings.MailPass.trimmed()};

    for (const QString &entry : message.recipients) {
        const QString to = entry.trimmed();
        MessageFields fields;
        fields.from = from;
        fields.to = to;
        fields.subject = subject;
        fields.body = message.body;
        fields.date = QDateTime::currentDateTime();
        // The Message-ID's unique part joins a random 64-bit hex number, the time in milliseconds
        // and a counter that grows across this sender's sends, so two messages in the same
        // millisecond still differ.
        fields.uniqueId = QByteArray::number(QRandomGenerator::system()->generate64(), 16) + '.' +
                          QByteArray::number(fields.date.toMSecsSinceEpoch()) + '.' +
                          QByteArray::number(++m_serial);
        const QByteArray bytes = ComposeMessage(fields);
        SmtpResult result = m_client.send(*endpoint, from, to, bytes, login);
        if (result.status == SmtpResult::LoginRefused) {
            // The user is told and the message goes without a login; a server that needs one
            // then refuses it, and that refusal is what ends the pass.
            m_prompts.information(QStringLiteral("Authentication Failed."));
            result = m_client.send(*endpoint, from, to, bytes, std::nullopt);
        }
        if (result.status != SmtpResult::Sent) {
            m_prompts.information(result.error);
            return Outcome::Failed;
        }
        // A recipient is counted only once the server has accepted it, so after a failure
        // delivered() equals the number of recipients before it.
        ++m_delivered;
    }
    m_sent = true;
    return Outcome::Sent;
}

MailSender::Outcome MailSender::sendByMailto(const MailMessage &message, const QString &subject)
{
    for (const QString &entry : message.recipients) {
        // Each URL is handed over and counted with no result to check, and m_sent stays false on
        // this path.
        m_opener(MailtoUrl(entry.trimmed(), subject, message.body));
        ++m_delivered;
    }
    return Outcome::HandedToMailProgram;
}

} // namespace mail
