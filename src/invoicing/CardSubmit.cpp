/*
 * Sends the card form as a sale or a return and turns the exchange's outcome into the answer the
 * invoice records, showing one message for each outcome. If an approved sale carries a capture
 * warning, the user is asked whether to void it. The struct Submission holds references to
 * everything one submission needs. That way the first request and the later void build and send
 * their records the same way. A void is only ever sent after an approved sale, with the answer of
 * that sale.
 */
#include "CardSubmit.h"

#include "core/Prompts.h"

namespace invoicing {

namespace {

const QString kBreak = QStringLiteral("\r\n");

// An empty answer is not approved, and neither is any answer whose first character is not 'Y'.
bool approved(const QString &answer)
{
    return answer.startsWith(u'Y');
}

// Holds only references, so it must not outlive the call to SubmitCardForm that makes it.
struct Submission
{
    CardExchange &exchange;
    CardWaits &waits;
    core::Prompts &prompts;
    const QString &folder;
    const CardForm &form;
    const core::Locale &locale;

    // `saleAnswer` is only given for a void, which carries the approved sale's answer into its
    // record. The invoice number is trimmed before it reaches the exchange.
    CardExchange::Result send(CardTransaction kind, const QString &saleAnswer = {})
    {
        const QString record = TransactionRecord(kind, form, locale, saleAnswer);
        return exchange.submit(folder, form.invoice.trimmed(), RecordBytes(record), waits);
    }

    // The void of the approved sale `saleAnswer`: the answer the invoice records afterwards.
    QString voidSale(const QString &saleAnswer)
    {
        const CardExchange::Result r = send(CardTransaction::Void, saleAnswer);
        if (r.outcome == CardExchange::Outcome::Unanswered) {
            prompts.warning(kUnknownOutcome + kUnknownVoidKeepsSale);
            return saleAnswer;
        }
        // Any outcome other than Answered or Unanswered is treated as kTimeoutAnswer.
        const QString answer =
            r.outcome == CardExchange::Outcome::Answered ? r.answer : kTimeoutAnswer;
        if (approved(answer)) {
            prompts.information(kVoidCompleted);
            return kVoidAnswer;
        }
        prompts.warning(kVoidFailedPrefix + answer + kBreak + kVoidAdvice);
        return saleAnswer;
    }
};

} // namespace

QString SubmitCardForm(CardExchange &exchange, CardWaits &waits, core::Prompts &prompts,
                       const QString &folder, const CardForm &form, const core::Locale &locale)
{
    Submission s{exchange, waits, prompts, folder, form, locale};
    // An amount of 0 counts as a sale; -12.50 is a return.
    const bool sale = form.amountValue >= 0;
    const CardExchange::Result r = s.send(sale ? CardTransaction::Sale : CardTransaction::Return);
    if (r.outcome == CardExchange::Outcome::Unanswered) {
        prompts.warning(kUnknownOutcome + kUnknownNoPayment);
        return kTimeoutAnswer;
    }
    const QString answer = r.outcome == CardExchange::Outcome::Answered ? r.answer : kTimeoutAnswer;
    if (!sale) {
        if (approved(answer))
            prompts.information(kReturnCapturedPrefix + answer);
        else
            prompts.warning(kReturnFailedPrefix + answer);
        return answer;
    }
    if (!approved(answer)) {
        prompts.information(kFailedPrefix + answer);
        return answer;
    }
    // An empty warning means the sale stands without a question.
    const QString warning = CaptureWarning(answer);
    if (warning.isEmpty()) {
        prompts.information(kCapturedPrefix + answer);
        return answer;
    }
    // On "Yes" the void's answer replaces the sale's answer. On "No" the approved sale stays
    // recorded.
    if (prompts.confirmYesNo(kCapturedPrefix + answer + kBreak + warning + kBreak + kVoidQuestion))
        return s.voidSale(answer);
    return answer;
}

} // namespace invoicing
