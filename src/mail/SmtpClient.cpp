#include "SmtpClient.h"

#include <curl/curl.h>

#include <QList>

#include <cstring>
#include <mutex>

namespace mail {

namespace {

// call_once runs curl_global_init a single time however many clients are built, even from several
// threads.
void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the conversation reached: the verb of the last command sent and the last line the
// server answered. Only verbs are kept, never arguments, so a password sent during the login
// cannot end up in a message.
struct Conversation
{
    // The upper-cased first word of the last command line sent, or "AUTH" for every line from AUTH
    // until the login ends.
    QByteArray lastVerb;
    // The last line of the last reply received, with CR LF trimmed.
    QByteArray lastReply;
    // Set by AUTH and cleared by a 235 reply or by MAIL, so the base64 login lines never count as
    // verbs.
    bool inLogin = false;
    bool quitting = false;
    // Points at send's `message` and is read only while curl_easy_perform runs.
    const QByteArray *payload = nullptr;
    // How many bytes of *payload readCallback has already handed to libcurl.
    qsizetype sent = 0;
};

// Only HEADER_OUT (command lines sent) and HEADER_IN (reply lines received) are used; other
// verbose output is ignored. The callback returns 0 in every case, as libcurl expects.
int debugCallback(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *c = static_cast<Conversation *>(user);
    // After a failure libcurl still says QUIT; the step and answer that matter came before.
    if (c->quitting)
        return 0;
    // `data` is not NUL-terminated, so it is copied by `size`; trimming drops the CR LF.
    const QByteArray text = QByteArray(data, qsizetype(size)).trimmed();
    if (type == CURLINFO_HEADER_OUT) {
        // For "MAIL FROM:<a@b>" the verb is "MAIL"; a line with no blank, such as "DATA", is its
        // own verb.
        const qsizetype blank = text.indexOf(' ');
        const QByteArray verb = (blank < 0 ? text : text.left(blank)).toUpper();
        if (verb == "QUIT") {
            c->quitting = true;
            return 0;
        }
        if (verb == "AUTH")
            c->inLogin = true;
        else if (verb == "MAIL")
            c->inLogin = false;
        // The lines after AUTH are the user name and password in base64: not a verb.
        c->lastVerb = c->inLogin ? QByteArray("AUTH") : verb;
    } else if (type == CURLINFO_HEADER_IN) {
        // A multi-line reply's last line is the one without "-" after the code.
        const QList<QByteArray> lines = text.split('\n');
        // When one chunk holds a whole multi-line reply, for example "250-SIZE\r\n250 OK", the
        // kept line is "250 OK".
        if (!lines.isEmpty())
            c->lastReply = lines.last().trimmed();
        // 235 is the SMTP reply for a successful login, so the lines that follow are verbs again.
        if (c->lastReply.startsWith("235"))
            c->inLogin = false;
    }
    return 0;
}

// Copies at most size*count bytes, starting at offset `sent`. Once everything has been handed out
// it returns 0, which ends the upload. Example: a 10000-byte message with 16384 bytes of room goes
// out in one call, and the next call returns 0.
size_t readCallback(char *buffer, size_t size, size_t count, void *user)
{
    auto *c = static_cast<Conversation *>(user);
    const size_t room = size * count;
    // `sent` never passes the payload size because n is at most `left`, so this cannot wrap.
    const size_t left = size_t(c->payload->size() - c->sent);
    const size_t n = left < room ? left : room;
    std::memcpy(buffer, c->payload->constData() + c->sent, n);
    c->sent += qsizetype(n);
    return n;
}

// A curl code that pins down the step wins whatever was last sent. Example: CURLE_COULDNT_CONNECT
// gives "connecting". Any other code falls back to the last verb: a failure after RCPT reads
// "giving the recipient's address".
QString stepOf(const Conversation &c, CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("finding the server");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("connecting");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("securing the connection (TLS)");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("logging in");
    default:
        break;
    }
    const QByteArray &v = c.lastVerb;
    // No command was sent yet, so the connection stopped at or before the greeting.
    if (v.isEmpty())
        return QStringLiteral("waiting for the server's greeting");
    if (v == "EHLO" || v == "HELO")
        return QStringLiteral("greeting the server");
    if (v == "STARTTLS")
        return QStringLiteral("securing the connection (TLS)");
    if (v == "AUTH")
        return QStringLiteral("logging in");
    if (v == "MAIL")
        return QStringLiteral("giving the sender's address");
    if (v == "RCPT")
        return QStringLiteral("giving the recipient's address");
    if (v == "QUIT")
        return QStringLiteral("closing the connection");
    // DATA and any verb not listed above land here.
    return QStringLiteral("sending the message");
}

} // namespace

// A host containing ':' is taken as IPv6 and bracketed, so its colons are not confused with the
// port separator: "::1" with port 2525 gives "[::1]:2525". The same text serves the URL and the
// user's messages.
QString SmtpEndpoint::display() const
{
    const QString name = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']')
                                                         : host;
    return name + QLatin1Char(':') + QString::number(port);
}

// `error` is written only on failure. "mail.example.org:587" gives port 587, starting in plain
// text. "[::1]" gives host "::1" on defaultPort. A bare "::1" has more than one colon, so the
// whole text becomes the host.
std::optional<SmtpEndpoint> ParseMailHost(const QString &mailHost, int defaultPort,
                                          QString *error)
{
    const QString text = mailHost.trimmed();
    SmtpEndpoint e;
    QString portText;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0) {
            *error = QStringLiteral("The mail server \"%1\" lacks its closing \"]\".").arg(text);
            return std::nullopt;
        }
        // Takes what lies between the brackets; "[]" leaves an empty host, which the check further
        // down reports.
        e.host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':'))) {
                *error = QStringLiteral("The mail server \"%1\" cannot be read.").arg(text);
                return std::nullopt;
            }
            portText = rest.mid(1);
        }
    } else if (text.count(QLatin1Char(':')) == 1) {
        e.host = text.section(QLatin1Char(':'), 0, 0);
        portText = text.section(QLatin1Char(':'), 1);
    } else {
        e.host = text; // a name, or an IPv6 address without brackets (and so without a port)
    }
    e.port = defaultPort;
    // portText stays null when no port part was written, so defaultPort stands.
    if (!portText.isNull()) {
        bool ok = false;
        const int port = portText.toInt(&ok);
        // Text that is not a number fails toInt, and "0" or "70000" fail the range check.
        if (!ok || port < 1 || port > 65535) {
            *error = QStringLiteral("The port \"%1\" of the mail server \"%2\" is not a number "
                                    "from 1 to 65535.")
                         .arg(portText, text);
            return std::nullopt;
        }
        e.port = port;
    }
    // The host goes straight into the URL, so blanks, control characters, non-ASCII and URL
    // delimiters are refused; "user@host" fails here.
    for (QChar c : e.host) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f || c == QLatin1Char('/') ||
            c == QLatin1Char('@') || c == QLatin1Char('?') || c == QLatin1Char('#')) {
            *error = QStringLiteral("The mail server \"%1\" is not a server name or address.")
                         .arg(text);
            return std::nullopt;
        }
    }
    // A blank entry, trimmed to "", reaches this check, and so does "[]:25".
    if (e.host.isEmpty()) {
        *error = QStringLiteral("No mail server is named.");
        return std::nullopt;
    }
    // Only 465 means TLS from the first byte; 25 and 587 start in plain text and use STARTTLS.
    e.implicitTls = e.port == 465;
    return e;
}

SmtpClient::SmtpClient(SmtpOptions options) : m_options(std::move(options)) { initialiseCurl(); }

SmtpResult SmtpClient::send(const SmtpEndpoint &endpoint, const QString &from, const QString &to,
                            const QByteArray &message,
                            const std::optional<SmtpLogin> &login) const
{
    // A fresh handle per call, so no connection or state carries over from one send to the next.
    CURL *curl = curl_easy_init();
    if (!curl)
        return {SmtpResult::Failed, QStringLiteral("The mail could not be sent: the SMTP "
                                                   "library could not start.")};
    Conversation conversation;
    conversation.payload = &message;
    // Zeroed, so the text stays empty when libcurl writes no detail.
    char errorText[CURL_ERROR_SIZE] = {};

    const QByteArray url = QStringLiteral("%1://%2/")
                               .arg(endpoint.implicitTls ? QStringLiteral("smtps")
                                                         : QStringLiteral("smtp"),
                                    endpoint.display())
                               .toLatin1();
    const QByteArray mailFrom = '<' + from.toLatin1() + '>';
    const QByteArray rcpt = '<' + to.toLatin1() + '>';
    curl_slist *recipients = curl_slist_append(nullptr, rcpt.constData());
    const QByteArray caFile = m_options.caFile.toLocal8Bit();
    const QByteArray user = login ? login->user.toUtf8() : QByteArray();
    const QByteArray password = login ? login->password.toUtf8() : QByteArray();

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Keeps libcurl from using signals for its time-outs, which matters when send runs off the
    // main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(m_options.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     long(m_options.responseTimeoutSeconds));
    // Opportunistic TLS: STARTTLS whenever the server offers it, and then a certificate that
    // fails the checks ends the send; there is no retry in plain text.
    if (!endpoint.implicitTls)
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    // An empty caFile leaves libcurl's default trusted certificates in place.
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    if (login) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        // Limits the login to the LOGIN mechanism.
        curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    // Upload mode makes libcurl send the message after DATA, pulling it through readCallback up to
    // the size given.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readCallback);
    curl_easy_setopt(curl, CURLOPT_READDATA, &conversation);
    // libcurl calls the debug function only while verbose output is on, so debugCallback depends
    // on this line.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, debugCallback);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &conversation);

    const CURLcode code = curl_easy_perform(curl);
    long replyCode = 0;
    // Read before cleanup, because the handle is gone afterwards.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &replyCode);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (code == CURLE_OK)
        return {SmtpResult::Sent, {}};

    // libcurl's own detail is more specific than the generic text for the code, which is used only
    // when that detail is empty.
    QString detail = QString::fromUtf8(errorText).trimmed();
    if (detail.isEmpty())
        detail = QString::fromUtf8(curl_easy_strerror(code));
    QString text = QStringLiteral("The message to %1 was not sent.\nMail server: %2\nStep: %3\n"
                                  "Problem: %4")
                       .arg(to, endpoint.display(), stepOf(conversation, code), detail);
    // A reply the server gave is the most useful thing to show (a refused recipient says why);
    // a failure before any reply (connection, certificate, time-out) has none.
    if (!conversation.lastReply.isEmpty() && replyCode >= 400)
        text += QStringLiteral("\nThe server answered: %1")
                    .arg(QString::fromUtf8(conversation.lastReply));
    // A time-out gets this extra sentence on top of the step and the detail.
    if (code == CURLE_OPERATION_TIMEDOUT)
        text += QStringLiteral("\nThe server did not answer in time.");
    // Only CURLE_LOGIN_DENIED is reported as LoginRefused; every other failure is Failed.
    return {code == CURLE_LOGIN_DENIED ? SmtpResult::LoginRefused : SmtpResult::Failed, text};
}

} // namespace mail
