// The send pass against a real SMTP server on loopback, the message format, the address
// checks and the "mailto:" addresses.

#include "SmtpTestServer.h"
#include "core/Prompts.h"
#include "data/Buffers.h"
#include "mail/MailAddress.h"
#include "mail/MailSender.h"
#include "mail/Mailto.h"
#include "mail/MessageFormat.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>

#include <functional>

using mail::MailMessage;
using mail::MailSender;
using testsupport::SmtpTestServer;

namespace {

// Joins all prompts into one string, for the messages of failing checks.
QString shown(const core::ScriptedPrompts &p) { return p.shown().join(QStringLiteral(" | ")); }

// A server configuration with what `set` changes.
SmtpTestServer::Config config(const std::function<void(SmtpTestServer::Config &)> &set)
{
    // Starts from the default configuration. Only the fields that set assigns differ.
    SmtpTestServer::Config c;
    set(c);
    return c;
}

// Fixture state stays alive across the sends within one test, so prompts accumulate unless a test
// clears them.
class SendTest : public ::testing::Test
{
protected:
    // The host has no port, so defaultPort decides where the connection goes. An empty caFile
    // leaves certificate trust to the system.
    void configure(int port, const QString &caFile = {}, int responseTimeout = 10)
    {
        settings.MailHost = QStringLiteral("127.0.0.1");
        settings.MailAddr = QStringLiteral("office@example.com");
        options.defaultPort = port;
        options.caFile = caFile;
        options.connectTimeoutSeconds = 5;
        options.responseTimeoutSeconds = responseTimeout;
    }
    MailSender::Outcome send(const MailMessage &m)
    {
        // A new sender for each send. sent() is copied before the sender is destroyed, so tests
        // can check it afterwards.
        MailSender sender(settings, prompts, options);
        const auto outcome = sender.send(m);
        sentFlag = sender.sent();
        return outcome;
    }

    data::Settings settings;
    core::ScriptedPrompts prompts;
    mail::SmtpOptions options;
    bool sentFlag = false;
};

TEST_F(SendTest, OneMessageArrivesLineForLineWithItsHeaders)
{
    SmtpTestServer server;
    ASSERT_NE(server.port(), 0);
    configure(server.port());
    // Eleven characters repeated twenty times make a 220-character line, which must be split by
    // soft breaks to keep wire lines short.
    const QString longLine = QString(QStringLiteral("0123456789 ")).repeated(20);
    // The body mixes CR LF and a bare LF, lines that start with a dot, a line holding only a dot,
    // non-ASCII characters, a trailing blank and a last line with no line end.
    const QString body = QStringLiteral("Dear customer,\r\n.a line that starts with a dot\r\n.\r\n"
                                        "Caf\u00e9 cr\u00e8me \u20ac 12.50 = total\r\n"
                                        "trailing blank \r\n") +
                         longLine + QStringLiteral("\nlast");
    // The blanks around the recipient and the subject are gone from the envelope and the headers
    // checked below.
    const auto outcome = send({{QStringLiteral("  ann@example.org ")},
                               QStringLiteral(" Invoice 12 \u00e0 r\u00e9gler "), body});
    ASSERT_EQ(outcome, MailSender::Outcome::Sent) << shown(prompts).toStdString();
    EXPECT_TRUE(sentFlag);
    const auto got = server.messages();
    ASSERT_EQ(got.size(), 1);
    const auto &m = got[0];
    EXPECT_EQ(m.mailFrom, QStringLiteral("office@example.com"));
    EXPECT_EQ(m.rcptTos, QStringList{QStringLiteral("ann@example.org")});
    EXPECT_EQ(m.headers.value(QStringLiteral("From")).toString(), "office@example.com");
    EXPECT_EQ(m.headers.value(QStringLiteral("To")).toString(), "ann@example.org");
    EXPECT_EQ(m.headers.value(QStringLiteral("Subject")).toString(),
              QStringLiteral("Invoice 12 \u00e0 r\u00e9gler"));
    EXPECT_EQ(m.headers.value(QStringLiteral("MIME-Version")).toString(), "1.0");
    EXPECT_TRUE(m.raw.contains("\r\nContent-Type: text/plain; charset=UTF-8\r\n"));
    EXPECT_TRUE(m.raw.contains("\r\nContent-Transfer-Encoding: quoted-printable\r\n"));
    EXPECT_TRUE(m.headers.value(QStringLiteral("Message-ID")).toString().endsWith("@example.com>"));
    EXPECT_TRUE(QDateTime::fromString(m.headers.value(QStringLiteral("Date")).toString(),
                                      Qt::RFC2822Date)
                    .isValid());
    // Every line arrives as it was, ended by CR LF (the last one too).
    QString expected = body;
    // Turning every CR LF into LF and then every LF into CR LF gives the expected text whichever
    // line end the input used.
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    expected.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    EXPECT_EQ(m.body, expected + QStringLiteral("\r\n"));
    // On the wire: 7-bit, every line ended by CR LF and none longer than 78 characters.
    for (const QByteArray &line : m.raw.split('\n')) {
        if (line.isEmpty())
            continue;
        EXPECT_TRUE(line.endsWith('\r')) << line.toStdString();
        // 79 is the 78 allowed characters plus the CR that remains after the split.
        EXPECT_LE(line.size(), 79) << line.toStdString();
        for (char c : line)
            EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80) << line.toStdString();
    }
}

TEST_F(SendTest, ThreeRecipientsGiveThreeMessagesOverThreeConnections)
{
    SmtpTestServer server;
    ASSERT_NE(server.port(), 0);
    configure(server.port());
    const QStringList to{QStringLiteral("a@example.org"), QStringLiteral("b@example.org"),
                         QStringLiteral("c@example.org")};
    ASSERT_EQ(send({to, QStringLiteral("Hello"), QStringLiteral("Body")}),
              MailSender::Outcome::Sent);
    EXPECT_TRUE(sentFlag);
    const auto got = server.messages();
    ASSERT_EQ(got.size(), 3);
    QSet<QString> peers;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].rcptTos, QStringList{to[i]});
        EXPECT_EQ(got[i].headers.value(QStringLiteral("To")).toString(), to[i]);
        // Three distinct peer addresses mean each message came over its own connection.
        peers.insert(got[i].peer);
    }
    EXPECT_EQ(peers.size(), 3);
}

TEST_F(SendTest, LoginWithTheRightAndTheWrongPassword)
{
    // With these fields set, the server accepts a login only for this user and password.
    SmtpTestServer server(config([](SmtpTestServer::Config &c) {
        c.user = QStringLiteral("clerk");
        c.password = QStringLiteral("s3cret");
    }));
    ASSERT_NE(server.port(), 0);
    configure(server.port());
    settings.MailAuth = true;
    settings.MailID = QStringLiteral("clerk");
    settings.MailPass = QStringLiteral("s3cret");
    ASSERT_EQ(send({{QStringLiteral("a@example.org")}, QStringLiteral("S"), QStringLiteral("B")}),
              MailSender::Outcome::Sent);
    EXPECT_TRUE(prompts.shown().isEmpty()) << shown(prompts).toStdString();

    // Refused: the user is told, and the message then goes without a login.
    settings.MailPass = QStringLiteral("wrong");
    ASSERT_EQ(send({{QStringLiteral("b@example.org")}, QStringLiteral("S"), QStringLiteral("B")}),
              MailSender::Outcome::Sent);
    EXPECT_EQ(prompts.shown(), QStringList{QStringLiteral("information: Authentication Failed.")});
    const auto got = server.messages();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].login, QStringLiteral("clerk"));
    EXPECT_EQ(got[1].login, QString());
    EXPECT_EQ(got[1].rcptTos, QStringList{QStringLiteral("b@example.org")});
}

TEST_F(SendTest, StartTlsWithATrustedAndAnUntrustedCertificate)
{
    QTemporaryDir dir;
    QString cert, key;
    // Makes a certificate and key in the temporary directory for the server.
    ASSERT_TRUE(testsupport::MakeCertificate(dir.path(), &cert, &key));
    SmtpTestServer server(config([&](SmtpTestServer::Config &c) {
        c.certFile = cert;
        c.keyFile = key;
    }));
    ASSERT_NE(server.port(), 0);

    // Passing the certificate as caFile makes the sender trust it, so the STARTTLS upgrade
    // succeeds.
    configure(server.port(), cert);
    ASSERT_EQ(send({{QStringLiteral("a@example.org")}, QStringLiteral("S"), QStringLiteral("B")}),
              MailSender::Outcome::Sent)
        << shown(prompts).toStdString();
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_TRUE(server.messages()[0].tls);

    // The system does not trust the test's certificate: an error that says so, and no retry
    // in plain text.
    configure(server.port());
    EXPECT_EQ(send({{QStringLiteral("b@example.org")}, QStringLiteral("S"), QStringLiteral("B")}),
              MailSender::Outcome::Failed);
    EXPECT_FALSE(sentFlag);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(prompts.shown()[0].contains(QStringLiteral("certificate")))
        << shown(prompts).toStdString();
    EXPECT_TRUE(prompts.shown()[0].contains(QStringLiteral("TLS")));
    // Still one message, so the failed upgrade did not lead to a plain-text send.
    EXPECT_EQ(server.messages().size(), 1);
}

// Port 465 in MailHost means TLS from the first byte. The test needs that port (root, and no
// mail server of the machine's own there) and says so when it cannot have it.
TEST_F(SendTest, Port465IsTlsFromTheFirstByte)
{
    QTemporaryDir dir;
    QString cert, key;
    ASSERT_TRUE(testsupport::MakeCertificate(dir.path(), &cert, &key));
    SmtpTestServer server(config([&](SmtpTestServer::Config &c) {
        c.certFile = cert;
        c.keyFile = key;
        c.port = 465;
        c.implicitTls = true;
    }));
    // Port 0 means the server could not bind port 465.
    if (server.port() == 0)
        GTEST_SKIP() << "port 465 cannot be had here";
    // defaultPort is 0, so the port comes only from the ":465" in MailHost.
    configure(0, cert);
    settings.MailHost = QStringLiteral("127.0.0.1:465");
    ASSERT_EQ(send({{QStringLiteral("a@example.org")}, QStringLiteral("S"), QStringLiteral("B")}),
              MailSender::Outcome::Sent)
        << shown(prompts).toStdString();
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_TRUE(server.messages()[0].tls);
}

TEST_F(SendTest, ARefusedRecipientEndsThePassThere)
{
    SmtpTestServer server(config(
        [](SmtpTestServer::Config &c) { c.refuse = {QStringLiteral("gone@example.org")}; }));
    ASSERT_NE(server.port(), 0);
    configure(server.port());
    // The second of three recipients is refused. The first message had already arrived, and the
    // third is never tried.
    EXPECT_EQ(send({{QStringLiteral("a@example.org"), QStringLiteral("gone@example.org"),
                     QStringLiteral("c@example.org")},
                    QStringLiteral("S"), QStringLiteral("B")}),
              MailSender::Outcome::Failed);
    // One message arrived, yet the pass counts as failed.
    EXPECT_FALSE(sentFlag);
    const auto got = server.messages();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].rcptTos, QStringList{QStringLiteral("a@example.org")});
    ASSERT_EQ(prompts.shown().size(), 1);
    const QString text = prompts.shown()[0];
    for (const char *part : {"gone@example.org", "recipient", "550", "127.0.0.1:"})
        EXPECT_TRUE(text.contains(QLatin1String(part))) << part << " in " << text.toStdString();
}

// Each refusal names the server, the step the conversation had reached and the server's
// answer, so the user knows whether to fix the sender, the recipient or the message.
TEST_F(SendTest, EachRefusalNamesItsStepAndTheServersAnswer)
{
    struct Case
    {
        const char *name;
        SmtpTestServer::Config config;
        const char *step;
        const char *answer;
    };
    // Each case makes the server refuse at a different step: the sender, the recipient or the
    // data.
    const Case cases[] = {
        {"sender",
         config([](SmtpTestServer::Config &c) { c.refuseSender = "office@example.com"; }),
         "Step: giving the sender's address",
         "The server answered: 550 5.7.1 <office@example.com>: sender not allowed"},
        {"recipient", config([](SmtpTestServer::Config &c) { c.refuse = {"a@example.org"}; }),
         "Step: giving the recipient's address",
         "The server answered: 550 5.1.1 <a@example.org>: mailbox unavailable"},
        {"data", config([](SmtpTestServer::Config &c) { c.refuseData = true; }),
         "Step: sending the message",
         "The server answered: 554 5.6.0 message content rejected"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SmtpTestServer server(c.config);
        ASSERT_NE(server.port(), 0);
        configure(server.port());
        prompts.clear();
        EXPECT_EQ(send({{QStringLiteral("a@example.org")}, QStringLiteral("S"),
                        QStringLiteral("B")}),
                  MailSender::Outcome::Failed);
        EXPECT_FALSE(sentFlag);
        ASSERT_EQ(prompts.shown().size(), 1);
        const QString text = prompts.shown()[0];
        EXPECT_TRUE(text.startsWith(QStringLiteral("information: The message to a@example.org "
                                                   "was not sent.\nMail server: 127.0.0.1:%1\n")
                                        .arg(server.port())))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.step))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QLatin1String(c.answer))) << text.toStdString();
        // Nothing is stored for any of the refusals.
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

TEST_F(SendTest, NoServerAndASilentServerEndWithAMessage)
{
    // Nothing listens on the closed port, so the failure is reported at the connecting step.
    configure(testsupport::ClosedPort());
    EXPECT_EQ(send({{QStringLiteral("a@example.org")}, QStringLiteral("S"), QStringLiteral("B")}),
              MailSender::Outcome::Failed);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(prompts.shown()[0].contains(QStringLiteral("Step: connecting")))
        << shown(prompts).toStdString();

    prompts.clear();
    testsupport::SilentPort silent;
    // A response timeout of 2 seconds. The elapsed limit of 15 seconds shows the wait ended on
    // that timeout.
    configure(silent.port(), {}, 2);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(send({{QStringLiteral("a@example.org")}, QStringLiteral("S"), QStringLiteral("B")}),
              MailSender::Outcome::Failed);
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_FALSE(sentFlag);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(prompts.shown()[0].contains(QStringLiteral("did not answer in time")))
        << shown(prompts).toStdString();

    // A server that greets and then stops answering in the middle of the conversation.
    prompts.clear();
    // This server answers until the message data is sent, then goes quiet. The timeout is reported
    // at that step.
    SmtpTestServer stalling(config([](SmtpTestServer::Config &c) { c.stallData = true; }));
    ASSERT_NE(stalling.port(), 0);
    configure(stalling.port(), {}, 2);
    clock.restart();
    EXPECT_EQ(send({{QStringLiteral("a@example.org")}, QStringLiteral("S"), QStringLiteral("B")}),
              MailSender::Outcome::Failed);
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_FALSE(sentFlag);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(prompts.shown()[0].contains(QStringLiteral("Step: sending the message")))
        << shown(prompts).toStdString();
    EXPECT_TRUE(prompts.shown()[0].contains(QStringLiteral("did not answer in time")))
        << shown(prompts).toStdString();
}

TEST_F(SendTest, HeaderInjectionIsRefusedAndNothingSent)
{
    SmtpTestServer server;
    ASSERT_NE(server.port(), 0);
    configure(server.port());
    const QString ok = QStringLiteral("a@example.org");
    // In order: a CR LF in the subject, a bare LF in the subject, a CR LF in a recipient, ">", a
    // comma and an address without "@".
    const MailMessage attempts[] = {
        {{ok}, QStringLiteral("Hi\r\nBcc: victim@example.org"), QStringLiteral("B")},
        {{ok}, QStringLiteral("Hi\nX: y"), QStringLiteral("B")},
        {{ok, QStringLiteral("b@example.org\r\nRCPT TO:<x@example.org>")}, QStringLiteral("S"), {}},
        {{QStringLiteral("b@example.org>")}, QStringLiteral("S"), {}},
        {{QStringLiteral("b@example.org,c@example.org")}, QStringLiteral("S"), {}},
        {{QStringLiteral("no-at-sign")}, QStringLiteral("S"), {}},
    };
    for (const MailMessage &m : attempts) {
        prompts.clear();
        EXPECT_EQ(send(m), MailSender::Outcome::Failed) << m.recipients.join(' ').toStdString();
        ASSERT_EQ(prompts.shown().size(), 1);
        // Each refusal ends with "Nothing was sent.", and no attempt reaches the server, as the
        // final check confirms.
        EXPECT_TRUE(prompts.shown()[0].endsWith(QStringLiteral("Nothing was sent.")));
    }
    // The same checks guard the sender's address.
    settings.MailAddr = QStringLiteral("office@example.com>\r\nRCPT TO:<x@example.org");
    prompts.clear();
    EXPECT_EQ(send({{ok}, QStringLiteral("S"), {}}), MailSender::Outcome::Failed);
    EXPECT_TRUE(server.messages().isEmpty());
}

TEST_F(SendTest, WithoutASenderMailGoesByMailto)
{
    settings.MailHost = QStringLiteral("smtp.example.com");
    QList<QUrl> opened;
    // The fourth argument receives each "mailto:" URL in place of the desktop.
    MailSender sender(settings, prompts, {}, [&](const QUrl &u) { opened.append(u); });
    ASSERT_EQ(sender.send({{QStringLiteral("a@example.org "), QStringLiteral(" b@example.org"),
                            QStringLiteral("c@example.org")},
                           QStringLiteral(" Invoice 12 & more #5 "),
                           QStringLiteral("first\r\nsecond 100%=?")}),
              MailSender::Outcome::HandedToMailProgram);
    EXPECT_FALSE(sender.sent());
    ASSERT_EQ(opened.size(), 3);
    // The subject is trimmed. "&" becomes "_" and "#" arrives as %23. The body's CR LF stays as
    // %0D%0A, while "%", "=" and "?" each become "_".
    const QString tail = QStringLiteral("?subject=Invoice%2012%20_%20more%20%235"
                                        "&body=first%0D%0Asecond%20100___");
    EXPECT_EQ(QString::fromLatin1(opened[0].toEncoded()), "mailto:a@example.org" + tail);
    EXPECT_EQ(QString::fromLatin1(opened[1].toEncoded()), "mailto:b@example.org" + tail);
    EXPECT_EQ(QString::fromLatin1(opened[2].toEncoded()), "mailto:c@example.org" + tail);
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST(MailtoEscape, TheFourCharactersAndLineFeeds)
{
    // Only "&", "?", "=" and "%" become "_", and LF becomes %0A. CR, the blank and "#" are left
    // unchanged here.
    EXPECT_EQ(mail::MailtoEscape(QStringLiteral("a&b?c=d%e\nf\rg h#")),
              QStringLiteral("a_b_c_d_e%0Af\rg h#"));
}

// Each case is a body and its exact encoded bytes, with every line ended by CR LF.
TEST(MessageFormat, BodyLinesAreQuotedPrintable)
{
    const struct
    {
        const char *name;
        QString text;
        QByteArray encoded;
    } cases[] = {
        {"dot first", QStringLiteral(".x\n."), "=2Ex\r\n=2E\r\n"},
        {"equals sign", QStringLiteral("a=b"), "a=3Db\r\n"},
        {"trailing blank and tab", QStringLiteral("a \nb\t"), "a=20\r\nb=09\r\n"},
        {"outside ASCII", QStringLiteral("\u00e9\u20ac"), "=C3=A9=E2=82=AC\r\n"},
        {"CR alone ends a line", QStringLiteral("a\rb"), "a\r\nb\r\n"},
        {"soft break at 76", QString(80, QLatin1Char('x')),
         QByteArray(75, 'x') + "=\r\n" + QByteArray(5, 'x') + "\r\n"},
        {"a dot after a soft break", QString(75, QLatin1Char('x')) + QStringLiteral(".y"),
         QByteArray(75, 'x') + "=\r\n=2Ey\r\n"},
    };
    // The soft-break case: 80 characters give 75 characters and "=", making 76, then the other 5.
    // A dot that starts a line after a soft break is encoded as =2E, just like one at the start of
    // the text.
    for (const auto &c : cases)
        EXPECT_EQ(mail::EncodeBody(c.text), c.encoded) << c.name;
}

TEST(MessageFormat, LongSubjectsOutsideAsciiFoldIntoEncodedWords)
{
    // Forty euro signs take three bytes each in UTF-8, 120 in all.
    const QByteArray v = mail::EncodeSubject(QString(40, QChar(0x20ac)));
    const QList<QByteArray> words = v.split('\n');
    EXPECT_EQ(words.size(), 3); // 120 bytes of UTF-8, 45 to a word
    for (QByteArray w : words) {
        w = w.trimmed();
        // 45 bytes encode to 60 base64 characters. With the 10-character "=?UTF-8?B?" and the
        // closing "?=", a word is 72 characters, within 75.
        EXPECT_TRUE(w.startsWith("=?UTF-8?B?") && w.endsWith("?=")) << w.toStdString();
        EXPECT_LE(w.size(), 75);
    }
    // A plain ASCII subject is left as it is.
    EXPECT_EQ(mail::EncodeSubject(QStringLiteral("Invoice 12")), "Invoice 12");
}

TEST(MailAddress, ProblemsAreNamed)
{
    const struct
    {
        const char *address;
        const char *problem; // empty: accepted
    } cases[] = {
        {"ann@example.org", ""},
        {"first.last+tag@sub.example.org", ""},
        {"ann@example.org\r", "a carriage return"},
        {"ann@exa\nmple.org", "a line break"},
        {"ann@example.org>", "\">\""},
        {"a@b.org,c@d.org", "\",\""},
        {"ann @example.org", "a blank"},
        {"a@b.org?cc=x@y.org", "\"?\""},
        {"ann", "name@example.com"},
        {"@example.org", "name@example.com"},
        {"a@b@c", "name@example.com"},
        {"", "is empty"},
    };
    for (const auto &c : cases) {
        // The second argument names whose address it is. An empty result means the address is
        // accepted.
        const QString p = mail::AddressProblem(QLatin1String(c.address), QStringLiteral("The recipient"));
        // An empty problem string means accepted. Otherwise the returned text must contain the
        // problem named in the case.
        if (*c.problem == 0)
            EXPECT_TRUE(p.isEmpty()) << c.address << ": " << p.toStdString();
        else
            EXPECT_TRUE(p.contains(QLatin1String(c.problem))) << c.address << ": " << p.toStdString();
    }
}

TEST(MailHost, NameAndPort)
{
    const struct
    {
        const char *text;
        const char *host; // null: refused
        int port;
        bool tls;
    } cases[] = {
        {"smtp.example.com", "smtp.example.com", 2525, false},
        {" smtp.example.com:587 ", "smtp.example.com", 587, false},
        {"smtp.example.com:465", "smtp.example.com", 465, true},
        {"[::1]:26", "::1", 26, false},
        {"smtp.example.com:0", nullptr, 0, false},
        {"smtp.example.com:x", nullptr, 0, false},
        {"smtp.example.com:70000", nullptr, 0, false},
        {"bad host", nullptr, 0, false},
    };
    for (const auto &c : cases) {
        QString error;
        // 2525 is the port used when the text gives none. A ":465" port also sets implicitTls, and
        // brackets around an IPv6 address are dropped.
        const auto e = mail::ParseMailHost(QLatin1String(c.text), 2525, &error);
        // A port of 0, a port that is not a number, a port above 65535 and a host with a blank are
        // all refused, and each gives an error text.
        if (!c.host) {
            EXPECT_FALSE(e) << c.text;
            EXPECT_FALSE(error.isEmpty()) << c.text;
            continue;
        }
        ASSERT_TRUE(e) << c.text << ": " << error.toStdString();
        EXPECT_EQ(e->host, QLatin1String(c.host));
        EXPECT_EQ(e->port, c.port) << c.text;
        EXPECT_EQ(e->implicitTls, c.tls) << c.text;
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The Qt application object exists before any test builds a server or a sender.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
