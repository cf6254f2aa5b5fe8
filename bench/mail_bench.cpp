// Time per message of the send pass: 1,000 messages, one connection each, to an SMTP server on
// loopback (tests/mail/smtp_server.py). The goal is under 20 ms a message, so that a batch of
// invoices is limited by the server, not by us. Prints the figures; see docs/benchmarks.md.

#include "SmtpTestServer.h"
#include "core/Prompts.h"
#include "data/Buffers.h"
#include "mail/MailSender.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? atoi(argv[1]) : 1000;
    testsupport::SmtpTestServer server;
    if (server.port() == 0) {
        std::fprintf(stderr, "the SMTP server did not start\n");
        return 1;
    }
    data::Settings settings;
    settings.MailHost = QStringLiteral("127.0.0.1");
    settings.MailAddr = QStringLiteral("office@example.com");
    core::ScriptedPrompts prompts;
    mail::SmtpOptions options;
    options.defaultPort = server.port();
    mail::MailSender sender(settings, prompts, options);
    mail::MailMessage m;
    m.subject = QStringLiteral("Invoice 1234");
    m.body = QString(QStringLiteral("Widget, blue            2 @     12.50        25.00\n"))
                 .repeated(40);
    for (int i = 0; i < count; ++i)
        m.recipients.append(QStringLiteral("customer%1@example.org").arg(i));
    QElapsedTimer clock;
    clock.start();
    const auto outcome = sender.send(m);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (outcome != mail::MailSender::Outcome::Sent) {
        std::fprintf(stderr, "send failed: %s\n", qPrintable(prompts.shown().join(" | ")));
        return 1;
    }
    const int arrived = int(server.messages().size());
    std::printf("messages %d, arrived %d, total %.0f ms, per message %.2f ms\n", count, arrived,
                ms, ms / count);
    return arrived == count ? 0 : 1;
}
