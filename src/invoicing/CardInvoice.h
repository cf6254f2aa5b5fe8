#pragma once

#include "invoicing/Documents.h"

#include <QString>

namespace core {
class Locale;
}
namespace data {
class DataStore;
}

// What card processing reads from the current invoice and what an approved transaction
// leaves in it.
namespace invoicing {

// The places of the card dialog's "Zip Code".
constexpr int kCardZipLength = 9;

// The boxes the card dialog opens with.
struct CardPrefill
{
    QString amount;  // the amount due as the editor shows it ("%10.2f")
    QString address; // the bill-to customer's addr1, trimmed
    QString zip;     // and its zip, trimmed
    QString invoice; // IvNo in plain decimal
};

// The prefill for `invoice`: its amount due from its items, amounts and payments (the editor
// must have kept what was typed into its boxes), and the address and zip of its bill-to
// customer found by tag CCNO. CUST6 must be open; the customer buffer is left as it was.
CardPrefill CardPrefillFor(data::DataStore &store, const CurrentInvoice &invoice);

// What the card dialog hands back. It holds no card number, expiry or security code.
struct CardResult
{
    QString answer; // the card answer; empty when nothing was submitted
    QString amount; // the "Amount:" text submitted ("%10.2f")
    QString label;  // the card label (CardLabel())
};

// An approved result (an answer beginning with "Y") into `invoice`: a payment row dated
// `today` for the amount, the label as IMemo, and the remark line added to REM. False, with
// nothing changed, for any other answer.
bool RecordCardResult(CurrentInvoice &invoice, const CardResult &result, double today,
                      const core::Locale &locale);

} // namespace invoicing
