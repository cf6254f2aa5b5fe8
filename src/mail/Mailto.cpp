#include "Mailto.h"

namespace mail {

QString MailtoEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
        case '?':
        case '=':
        case '%':
            out.append(QLatin1Char('_'));
            break;
        case '\n':
            out.append(QLatin1String("%0A"));
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

QUrl MailtoUrl(const QString &recipient, const QString &subject, const QString &body)
{
    // The escaped texts hold no "%" but the ones of "%0A", so the tolerant parse keeps those
    // and percent-encodes only what a URL cannot hold as it is (blanks, CR, non-ASCII). The
    // query is set on its own so that a "#" in the text stays part of it (as "%23") instead
    // of starting a fragment and cutting off the rest of the subject and the whole body.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(recipient);
    url.setQuery(QStringLiteral("subject=") + MailtoEscape(subject) + QStringLiteral("&body=") +
                     MailtoEscape(body),
                 QUrl::TolerantMode);
    return url;
}

} // namespace mail
