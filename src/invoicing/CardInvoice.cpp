/*
 * Fills the card dialog from the current invoice and writes an approved transaction back into it.
 * The amount due is reckoned as the editor shows it, from the invoice's items, discount, ship, tax
 * and payments; address and zip come through the store's shared customer buffer, which is saved
 * before the search and put back after it.
 */
#include "CardInvoice.h"

#include "Arithmetic.h"
#include "CardRecords.h"
#include "InvoiceStore.h"

#include "core/Locale.h"
#include "data/DataStore.h"

namespace invoicing {

CardPrefill CardPrefillFor(data::DataStore &store, const CurrentInvoice &invoice)
{
    const core::Locale &locale = store.locale;
    const data::InvoiceBuffer &h = invoice.header;
    const Amounts amounts = ComputeAmounts(invoice.items, h.Discount, h.Ship, h.Tax, locale);
    const double due =
        AmountDue(amounts.total, PaymentsTotal(invoice.payments, locale), true, locale);

    CardPrefill prefill;
    prefill.amount = locale.formatNumber(due, 10, 2);
    prefill.invoice = QString::number(h.IvNo);
    if (h.CuNo != 0) {
        const data::CustomerBuffer kept = store.customer;
        if (FindCustomer(store, h.CuNo)) {
            prefill.address = store.customer.addr1.trimmed();
            prefill.zip = store.customer.zip.trimmed();
            // A ZIP+4 written "12345-6789" fits the nine places of the box without its hyphen;
            // cut to nine places it would name another area.
            if (prefill.zip.size() > kCardZipLength)
                prefill.zip.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
        }
        // Put back whether or not the search found the customer.
        store.customer = kept;
    }
    return prefill;
}

bool RecordCardResult(CurrentInvoice &invoice, const CardResult &result, double today,
                      const core::Locale &locale)
{
    // Any other answer, empty or "Timeout" included, changes nothing. The payment holds the
    // submitted amount text; IMemo is overwritten, while REM is appended to.
    if (!result.answer.startsWith(u'Y')) return false;
    const QString date = locale.formatDate(today);
    invoice.payments.push_back({date, result.amount});
    invoice.header.IMemo = result.label;
    invoice.header.REM = RemarksWithCard(invoice.header.REM, date, result.label, result.answer);
    return true;
}

} // namespace invoicing
