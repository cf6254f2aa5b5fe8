/*
 * Gives new invoices and estimates their numbers and stores them. numberFor turns a table's next
 * number into the one to use: a next of 1 asks for a start number, and one beyond the six-digit
 * limit shows a message and gives 0. A document that already has a stored record keeps its number.
 * SaveInvoice stores the invoice and then the customer note inside one StoreGroup, and then calls
 * FinishInvoiceStore; SaveEstimate only numbers and stores.
 */
#include "DocumentSave.h"

#include "ChildRecords.h"
#include "EstimateStore.h"
#include "InvoiceStore.h"
#include "core/Prompts.h"
#include "data/DataStore.h"

namespace invoicing {

namespace {

// The next number, or the start number when the table has none yet; 0 (after a message) when
// the numbers have run out.
int numberFor(data::DataStore &store, int next, const QString &question, const QString &what)
{
    if (next == 1) return AskStartNumber(store.prompts(), question);
    // For example, a next of 1000000 shows the message and stores nothing.
    if (next > kLastDocumentNumber) {
        store.prompts().information(
            QStringLiteral("%1 numbers end at %2: no number is left for this %3, and nothing "
                           "was stored.")
                .arg(what, QString::number(kLastDocumentNumber), what.toLower()));
        return 0;
    }
    return next;
}

} // namespace

int AskStartNumber(core::Prompts &prompts, const QString &question)
{
    // The prompt opens on "1". Its answer is trimmed, so " 250 " gives 250; "0", "abc" or a cancel
    // give 1.
    QString answer = QStringLiteral("1");
    if (!prompts.askText(question, &answer, kFirstNumberTitle)) return 1;
    bool ok = false;
    const int n = answer.trimmed().toInt(&ok);
    return ok && n >= 1 && n <= kLastDocumentNumber ? n : 1;
}

bool NumberNewInvoice(data::DataStore &store, CurrentInvoice &invoice)
{
    // A document with a stored record already carries its number in the header.
    if (invoice.record > 0) return true;
    const int n = numberFor(store, NextInvoiceNumber(store), kFirstInvoiceQuestion,
                            QStringLiteral("Invoice"));
    if (n == 0) return false;
    invoice.header.IvNo = n;
    return true;
}

bool NumberNewEstimate(data::DataStore &store, CurrentEstimate &estimate)
{
    if (estimate.record > 0) return true;
    const int n = numberFor(store, NextEstimateNumber(store), kFirstEstimateQuestion,
                            QStringLiteral("Estimate"));
    if (n == 0) return false;
    estimate.header.EstNo = n;
    return true;
}

bool SaveInvoice(data::DataStore &store, CurrentInvoice &invoice)
{
    if (!NumberNewInvoice(store, invoice)) return false;
    StoreOutcome outcome;
    {
        // The customer note is written only after the invoice was stored. end() receives
        // kInvoiceAddFailed only when the steps succeeded, and an empty text otherwise; a false
        // result fails the outcome. FinishInvoiceStore runs after the group has ended, whatever
        // the outcome.
        StoreGroup group(store);
        outcome = StoreInvoice(store, invoice);
        if (outcome.ok) StoreCustomerNote(store, invoice.header.CuNo, invoice.customerNote);
        if (!group.end(outcome.ok ? kInvoiceAddFailed : QString())) outcome.ok = false;
    }
    FinishInvoiceStore(store, outcome);
    return outcome.ok;
}

bool SaveEstimate(data::DataStore &store, CurrentEstimate &estimate)
{
    if (!NumberNewEstimate(store, estimate)) return false;
    return StoreEstimate(store, estimate);
}

} // namespace invoicing
