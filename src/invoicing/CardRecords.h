#pragma once

#include <QByteArray>
#include <QString>

namespace core {
class Locale;
}

// What a card transaction sends to the card program and what its answer means: the
// transaction record of a sale, return or void, the checks that keep typed text from breaking
// the record or naming a file outside the card folder, the card label, the remark line and the
// address (AVS) and security-code (CVC) codes of an answer. The request and answer files are
// described in docs/formats.md ("Card requests and answers").
namespace invoicing {

enum class CardTransaction { Sale, Return, Void };

// The boxes of the card dialog as typed. The card number, expiry and security code go into
// the request and nowhere else.
struct CardForm
{
    QString amount; // "Amount:" as shown ("%10.2f")
    double amountValue = 0;
    QString cardNumber;   // "Card Number:"
    QString expiry;       // "Expiration  MM/YY" as shown, blanks included: "09/27", "  /  "
    QString securityCode; // "Security Code:"
    QString address;      // "Address"
    QString zip;          // "Zip Code"
    QString invoice;      // "Invoice #": the digits that name the request files
};

// The card answer before a submission and when nothing came back.
inline const QString kTimeoutAnswer = QStringLiteral("Timeout");
// The card answer after an approved void: no payment is recorded.
inline const QString kVoidAnswer = QStringLiteral("VOID");

// The expiry as the record carries it: characters 4-5 of the MM/YY box, then 1-2 ("09/27"
// gives "2709"). A shorter text is read as padded with blanks.
QString ExpiryYYMM(const QString &expiryBox);

// The record of one transaction: every field in double quotes, separated by commas, ending
// with CR LF. A sale sends all nine fields; a return the first six with the amount's absolute
// value as "%8.2f" (trimmed); a void the first six and characters 2 to 7 of `saleAnswer`. The
// fields are taken trimmed; CardFormProblem() must have passed.
QString TransactionRecord(CardTransaction kind, const CardForm &form, const core::Locale &locale,
                          const QString &saleAnswer = {});

// True when the trimmed "Invoice #" text is one to six ASCII digits. The request files are
// named after it, so nothing else may reach a file name: no separator, no "..", no blank.
bool IsCardInvoiceNumber(const QString &invoiceText);
inline const QString kInvoiceNumberRefused =
    QStringLiteral("Invoice # may hold only digits (0 to 9), up to six of them.");

// The message for the first box whose text cannot go into a record (a double quote or a line
// break would end its field; a character outside Windows-1252 has no byte in the request), or
// the empty text when every box can. The invoice number is checked by IsCardInvoiceNumber().
QString CardFormProblem(const CardForm &form);

// The record's bytes as the request holds them (Windows-1252; CardFormProblem() has made sure
// every character has its byte).
QByteArray RecordBytes(const QString &record);

// The label of a card in the invoice and its remark: "AMEX ", "Visa ", "MC " or "DISC " by the
// first character of the trimmed number ("3", "4", "5", "6"; nothing for others), then an "x"
// for every character before the last four (when the number has five or more), then the last
// four characters.
QString CardLabel(const QString &cardNumber);

// `remarks` with the line of an approved transaction added (after a line break when `remarks`
// is not empty): the date text, a blank, the label, " Approval Code: " and the answer from its
// second character, without a line break that ends it.
QString RemarksWithCard(const QString &remarks, const QString &dateText, const QString &label,
                        const QString &answer);

// The AVS code of an answer (character 8) and its CVC code (character 9); "1" when the answer
// is shorter.
QChar AvsCode(const QString &answer);
QChar CvcCode(const QString &answer);
// The texts of the codes; the empty text for a code not in the table.
QString AvsText(QChar code);
QString CvcText(QChar code);

// What an approved sale's codes warn of: nothing for AVS D, M, X or Y with CVC M; otherwise
// the AVS text and a line break ("Unrecognized AVS Return Code\r\n" for an unknown code), which
// a CVC code other than M replaces with its text ("Unrecognized CVC Return Code").
QString CaptureWarning(const QString &answer);

// Messages of the transactions.
inline const QString kFailedPrefix = QStringLiteral("Transaction Failed -");
inline const QString kCapturedPrefix = QStringLiteral("Transaction Captured -");
inline const QString kVoidQuestion = QStringLiteral("DO YOU WANT TO VOID THIS TRANSACTION?");
inline const QString kReturnCapturedPrefix = QStringLiteral("Return/Credit Captured -");
inline const QString kReturnFailedPrefix = QStringLiteral("Return/Credit FAILED -");
inline const QString kVoidCompleted = QStringLiteral("VOID Completed");
inline const QString kVoidFailedPrefix = QStringLiteral("VOID FAILED - ");
inline const QString kVoidAdvice =
    QStringLiteral("Use X-Charge Software to process Void or process a return");

} // namespace invoicing
