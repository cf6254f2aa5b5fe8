/*
 * Two validators, each returning an empty string on success and a ready-to-show sentence for the
 * first problem found. describe() names the offending character in words, so invisible ones such
 * as a line break or a tab still show up in the message.
 */
#include "MailAddress.h"

namespace mail {

namespace {

QString describe(QChar c)
{
    switch (c.unicode()) {
    case '\r': return QStringLiteral("a carriage return");
    case '\n': return QStringLiteral("a line break");
    case ' ': return QStringLiteral("a blank");
    case '\t': return QStringLiteral("a tab");
    default: break;
    }
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
        return QStringLiteral("a control character (code %1)").arg(c.unicode());
    return QStringLiteral("the character \"%1\"").arg(c);
}

} // namespace

QString AddressProblem(const QString &address, const QString &what)
{
    if (address.isEmpty())
        return QStringLiteral("%1 is empty.").arg(what);
    static const QString forbidden = QStringLiteral("<>()[],;:\"\\?%#");
    for (QChar c : address) {
        const char16_t u = c.unicode();
        if (u <= 0x20 || u >= 0x7f || forbidden.contains(c))
            return QStringLiteral("%1 \"%2\" cannot be used: it holds %3.")
                .arg(what, QString(address).replace(QLatin1Char('\r'), QLatin1Char(' '))
                               .replace(QLatin1Char('\n'), QLatin1Char(' ')),
                     describe(c));
    }
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    // Rejects "@x.org" (at is 0), "a@" (at is the last index) and "a@b@c" (a second "@" is found
    // after the first).
    if (at <= 0 || at == address.size() - 1 || address.indexOf(QLatin1Char('@'), at + 1) >= 0)
        return QStringLiteral("%1 \"%2\" is not an e-mail address: it needs the form "
                              "name@example.com.")
            .arg(what, address);
    return {};
}

QString SubjectProblem(const QString &subject)
{
    for (QChar c : subject) {
        const char16_t u = c.unicode();
        // Tabs pass; every other control character and DEL is refused. Characters above DEL are
        // allowed here, unlike in addresses, and the subject encoder handles them.
        if ((u < 0x20 && u != '\t') || u == 0x7f)
            return QStringLiteral("The subject cannot be used: it holds %1. Please put the "
                                  "subject on one line.")
                .arg(describe(c));
    }
    return {};
}

} // namespace mail
