#pragma once

#include "invoicing/CardExchange.h"
#include "invoicing/CardRecords.h"

namespace core {
class Locale;
class Prompts;
} // namespace core

// The card dialog's "Submit" apart from its widgets: the sale or return for the typed boxes,
// the messages of its answer, and the void offered when an approved sale's address or
// security-code check failed.
namespace invoicing {

// Submits the form through `exchange` into the card folder `folder` and returns the card
// answer that the invoice editor records: the answer of an approved sale or return (beginning
// with "Y"); kVoidAnswer after an approved void; otherwise what the card program answered, or
// kTimeoutAnswer when nothing came back. An amount of 0 or more is a sale, a negative one a
// return of its absolute value. The form must have passed IsCardInvoiceNumber() and
// CardFormProblem().
//
// When the card program took a request and gave no answer within the schedule's limit, the
// outcome is unknown: kUnknownOutcome is shown with what the invoice keeps (no payment for a
// sale or return; the sale for a void), and nothing else.
QString SubmitCardForm(CardExchange &exchange, CardWaits &waits, core::Prompts &prompts,
                       const QString &folder, const CardForm &form, const core::Locale &locale);

inline const QString kUnknownOutcome = QStringLiteral(
    "The card program took the request but has not answered within 5 minutes.\r\n"
    "The outcome of this transaction is unknown: check the card program before you try "
    "again.\r\n");
inline const QString kUnknownNoPayment = QStringLiteral("No payment has been recorded.");
inline const QString kUnknownVoidKeepsSale = QStringLiteral(
    "The sale stays recorded on the invoice; if the card program shows the void, remove the "
    "payment.");

} // namespace invoicing
