/*
 * Builds the text a card transaction sends and reads what its answer says. TransactionRecord
 * gathers trimmed form fields by transaction kind and quoted() wraps them into one comma-separated
 * line; no field is escaped, so CardFormProblem must pass first. Answers are read by position: the
 * first letter decides approval, the text after it is the approval code, and characters 8 and 9
 * are the AVS and CVC codes looked up in fixed tables.
 */
#include "CardRecords.h"

#include "core/Cp1252.h"
#include "core/Locale.h"

#include <QStringList>

#include <cmath>
#include <utility>

namespace invoicing {

namespace {

QString quoted(const QStringList &fields)
{
    QString record;
    for (const QString &f : fields) {
        // Every field adds at least its two quotes, so after the first one the record is never
        // empty, even for an empty field; an empty list gives only CR LF.
        if (!record.isEmpty()) record += QLatin1Char(',');
        record += QLatin1Char('"') + f + QLatin1Char('"');
    }
    return record + QStringLiteral("\r\n");
}

// The codes that raise no warning.
bool avsAccepted(QChar code)
{
    return code == u'D' || code == u'M' || code == u'X' || code == u'Y';
}

struct CodeText
{
    char16_t code;
    const char *text;
};

const CodeText kAvsTexts[] = {
    {u'A', "Address Matches, Zip Does Not"},
    {u'B', "Address Matches, Postal Code Does Not"},
    {u'C', "Address & postal code not verified"},
    {u'D', "Address and Postal Code Match"},
    {u'E', "Ineligible transaction"},
    {u'G', "Address information not available"},
    {u'I', "Address not verified"},
    {u'M', "Address and postal code match"},
    {u'N', "Neither Address or Zip matches"},
    {u'P', "Address and postal code not verified"},
    {u'R', "Retry - System timed out"},
    {u'S', "Card type not supported"},
    {u'U', "Address information not available"},
    {u'W', "Nine-digit Zip matches, address does not"},
    {u'X', "Exact Match"},
    {u'Y', "Address and 5 digit zip match"},
    {u'Z', "5 digit zip matches, address does not"},
};

const CodeText kCvcTexts[] = {
    {u'M', "Match"},
    {u'N', "No Match"},
    {u'P', "Not Processed"},
    {u'S', "CVV2 Should be on card but not present"},
    {u'U', "Issuer is not Certified for CVC Processing"},
};

// The first entry with the code wins; an unknown code gives the empty text, which CaptureWarning()
// turns into an "Unrecognized" message.
template <size_t N> QString textOf(const CodeText (&table)[N], QChar code)
{
    for (const CodeText &t : table)
        if (code == QChar(t.code)) return QLatin1String(t.text);
    return {};
}

QChar codeAt(const QString &answer, qsizetype position)
{
    // Positions count from 1. A seven-character answer such as "Y123456" has neither code, so both
    // read "1", which neither table lists.
    return answer.size() >= position ? answer.at(position - 1) : QChar(u'1');
}

} // namespace

QString ExpiryYYMM(const QString &expiryBox)
{
    // Padded with blanks or cut to exactly five characters, so both mid() calls always find their
    // places; an empty box gives four blanks.
    const QString box = expiryBox.leftJustified(5, QLatin1Char(' '), true);
    return box.mid(3, 2) + box.mid(0, 2);
}

QString TransactionRecord(CardTransaction kind, const CardForm &form, const core::Locale &locale,
                          const QString &saleAnswer)
{
    // Indexed by the enum's value, so these codes must follow the order Sale, Return, Void.
    static const char *const kCodes[] = {"C1", "C3", "C2"};
    QStringList fields = {QLatin1String(kCodes[int(kind)]), QStringLiteral("Clerk"),
                          form.invoice.trimmed(), form.cardNumber.trimmed(),
                          ExpiryYYMM(form.expiry)};
    switch (kind) {
    case CardTransaction::Sale:
        fields << form.amount.trimmed() << form.zip.trimmed() << form.address.trimmed()
               << form.securityCode.trimmed();
        break;
    case CardTransaction::Return:
        // The parsed amount, not the typed text, with its sign dropped: -12.5 gives "12.50".
        fields << locale.formatNumber(std::fabs(form.amountValue), 8, 2).trimmed();
        break;
    case CardTransaction::Void:
        // The six characters after the sale answer's first letter; a shorter answer gives fewer.
        fields << form.amount.trimmed() << saleAnswer.mid(1, 6);
        break;
    }
    return quoted(fields);
}

bool IsCardInvoiceNumber(const QString &invoiceText)
{
    const QString text = invoiceText.trimmed();
    if (text.isEmpty() || text.size() > 6) return false;
    // Compared by code point, so only ASCII digits pass.
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

QString CardFormProblem(const CardForm &form)
{
    const std::pair<const char *, const QString *> boxes[] = {
        {"Card Number:", &form.cardNumber},
        {"Expiration  MM/YY", &form.expiry},
        {"Security Code:", &form.securityCode},
        {"Address", &form.address},
        {"Zip Code", &form.zip}};
    // Boxes are checked in this order; within a box, a quote or line break anywhere is reported
    // before a character outside Windows-1252.
    for (const auto &[caption, text] : boxes) {
        for (QChar c : *text) {
            if (c == u'"' || c == u'\r' || c == u'\n')
                return QStringLiteral("\"%1\" may not hold a double quote or a line break.")
                    .arg(QLatin1String(caption));
        }
        const QChar bad = core::firstCharacterNotInCp1252(*text);
        if (!bad.isNull())
            return QStringLiteral("The character \"%1\" in \"%2\" cannot be sent to the card "
                                  "program. Please remove or replace it.")
                .arg(bad, QLatin1String(caption));
    }
    return {};
}

QByteArray RecordBytes(const QString &record)
{
    return core::toCp1252(record);
}

QString CardLabel(const QString &cardNumber)
{
    const QString number = cardNumber.trimmed();
    QString label;
    if (!number.isEmpty()) {
        switch (number.at(0).unicode()) {
        case u'3':
            label = QStringLiteral("AMEX ");
            break;
        case u'4':
            label = QStringLiteral("Visa ");
            break;
        case u'5':
            label = QStringLiteral("MC ");
            break;
        case u'6':
            label = QStringLiteral("DISC ");
            break;
        default:
            break;
        }
    }
    // A sixteen-digit number starting with 4 gives "Visa ", twelve "x" and its last four; a number
    // of four characters or fewer is shown whole.
    if (number.size() >= 5) label += QString(number.size() - 4, QLatin1Char('x'));
    return label + number.right(4);
}

QString RemarksWithCard(const QString &remarks, const QString &dateText, const QString &label,
                        const QString &answer)
{
    QString text = remarks;
    // A line break as the remarks box writes it.
    if (!text.isEmpty()) text += QLatin1Char('\n');
    // A line break that ends the answer file would leave an empty line in the remarks.
    QString code = answer.mid(1);
    // Every trailing CR and LF goes: "Y123456\r\n" gives "123456".
    while (code.endsWith(u'\n') || code.endsWith(u'\r'))
        code.chop(1);
    return text + dateText + QLatin1Char(' ') + label + QStringLiteral(" Approval Code: ") + code;
}

QChar AvsCode(const QString &answer)
{
    return codeAt(answer, 8);
}
QChar CvcCode(const QString &answer)
{
    return codeAt(answer, 9);
}

QString AvsText(QChar code)
{
    return textOf(kAvsTexts, code);
}

QString CvcText(QChar code)
{
    return textOf(kCvcTexts, code);
}

QString CaptureWarning(const QString &answer)
{
    QString warning;
    const QChar avs = AvsCode(answer);
    // Any code but D, M, X or Y, the "1" of a short answer included, sets the AVS line.
    if (!avsAccepted(avs)) {
        const QString text = AvsText(avs);
        warning = (text.isEmpty() ? QStringLiteral("Unrecognized AVS Return Code") : text) +
                  QStringLiteral("\r\n");
    }
    const QChar cvc = CvcCode(answer);
    if (cvc != u'M') {
        const QString text = CvcText(cvc);
        // Assignment, not append: when the CVC code also warns, only its text is returned; AVS N
        // with CVC N gives "No Match".
        warning = text.isEmpty() ? QStringLiteral("Unrecognized CVC Return Code") : text;
    }
    return warning;
}

} // namespace invoicing
