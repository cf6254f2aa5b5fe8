#pragma once

// A real SMTP server on loopback for the mail tests: tests/mail/smtp_server.py (aiosmtpd) run
// as a child process on a free port, stopped when the object goes. What it accepted is read
// back from the files it writes, one per message.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

namespace testsupport {

struct ReceivedMail
{
    QString mailFrom;
    QStringList rcptTos;
    QString peer;   // the client's address and port: one per connection
    bool tls = false;
    QString login;  // the user name of an accepted login, empty without one
    QByteArray raw; // the bytes after DATA, as they arrived
    QJsonObject headers;
    QString body;   // decoded by Python's e-mail package
};

class SmtpTestServer
{
public:
    struct Config
    {
        QString certFile, keyFile;   // offer STARTTLS with these
        QString user, password;      // accept AUTH LOGIN with these only
        QStringList refuse;          // recipients answered with 550
        QString refuseSender;        // MAIL FROM answered with 550 for this address
        bool refuseData = false;     // every message answered with 554 after its data
        bool stallData = false;      // no answer at all once a message's data has arrived
        int port = 0;                // listen on this port; 0: on a free one
        bool implicitTls = false;    // with the certificate: TLS from the first byte
    };

    SmtpTestServer() : SmtpTestServer(Config{}) {}
    explicit SmtpTestServer(const Config &config)
    {
        QStringList args{QStringLiteral(QUILLORY_SMTP_SERVER), QStringLiteral("--out"),
                         m_out.path()};
        if (!config.certFile.isEmpty())
            args << QStringLiteral("--cert") << config.certFile << QStringLiteral("--key")
                 << config.keyFile;
        if (!config.user.isEmpty())
            args << QStringLiteral("--user") << config.user << QStringLiteral("--password")
                 << config.password;
        for (const QString &r : config.refuse)
            args << QStringLiteral("--refuse") << r;
        if (!config.refuseSender.isEmpty())
            args << QStringLiteral("--refuse-sender") << config.refuseSender;
        if (config.refuseData)
            args << QStringLiteral("--refuse-data");
        if (config.stallData)
            args << QStringLiteral("--stall-data");
        if (config.port != 0)
            args << QStringLiteral("--port") << QString::number(config.port);
        if (config.implicitTls)
            args << QStringLiteral("--implicit-tls");
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(QUILLORY_SYSTEM_PYTHON), args);
        QElapsedTimer clock;
        clock.start();
        QByteArray out;
        while (clock.elapsed() < 20000 && !out.contains('\n')) {
            m_process.waitForReadyRead(200);
            out += m_process.readAllStandardOutput();
            if (m_process.state() == QProcess::NotRunning)
                break;
        }
        if (out.startsWith("PORT "))
            m_port = out.mid(5).trimmed().toInt();
    }
    ~SmtpTestServer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // 0 when the server did not start (a port given in the configuration that cannot be had,
    // for one).
    int port() const { return m_port; }

    // Every message accepted so far, in the order they arrived.
    QList<ReceivedMail> messages() const
    {
        QList<ReceivedMail> list;
        const QStringList names = QDir(m_out.path())
                                      .entryList({QStringLiteral("*.json")}, QDir::Files,
                                                 QDir::Name);
        for (const QString &name : names) {
            QFile f(m_out.filePath(name));
            f.open(QIODevice::ReadOnly);
            const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
            ReceivedMail m;
            m.mailFrom = o.value(QStringLiteral("mail_from")).toString();
            for (const auto &r : o.value(QStringLiteral("rcpt_tos")).toArray())
                m.rcptTos.append(r.toString());
            m.peer = o.value(QStringLiteral("peer")).toString();
            m.tls = o.value(QStringLiteral("tls")).toBool();
            m.login = o.value(QStringLiteral("login")).toString();
            m.raw = QByteArray::fromBase64(o.value(QStringLiteral("raw")).toString().toLatin1());
            m.headers = o.value(QStringLiteral("headers")).toObject();
            m.body = o.value(QStringLiteral("body")).toString();
            list.append(m);
        }
        return list;
    }

private:
    QTemporaryDir m_out;
    QProcess m_process;
    int m_port = 0;
};

// A self-signed certificate for 127.0.0.1 and localhost, made with openssl in `dir`; false
// when openssl failed.
inline bool MakeCertificate(const QString &dir, QString *cert, QString *key)
{
    *cert = dir + QStringLiteral("/cert.pem");
    *key = dir + QStringLiteral("/key.pem");
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
             QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
             QStringLiteral("-addext"),
             QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"),
             QStringLiteral("-keyout"), *key, QStringLiteral("-out"), *cert});
    return p.waitForFinished(30000) && p.exitCode() == 0 && QFile::exists(*cert);
}

// A loopback port that takes connections and never answers: the socket listens, nothing
// accepts, so the kernel completes the connection and the client waits for a greeting that
// never comes. Closed with the object.
class SilentPort
{
public:
    SilentPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_fd, 8);
        socklen_t n = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &n);
        m_port = ntohs(a.sin_port);
    }
    ~SilentPort() { ::close(m_fd); }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// A loopback port nothing listens on: connecting is refused.
inline int ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

} // namespace testsupport
