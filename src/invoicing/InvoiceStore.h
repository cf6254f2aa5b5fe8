#pragma once

#include "invoicing/Documents.h"

#include <QString>

namespace data {
class DataStore;
}

// The current invoice and the tables: new, load, store, delete, numbering and the default
// ship-to. All need CUST6, INV7, ITM5, PMT and Prod5 open (the invoice commands open them
// with GROUPS); the tags selected on them move.
namespace invoicing {

inline const QString kInvoiceAddFailed =
    QStringLiteral("Unable to add invoice at this time. Please try again later");
inline const QString kItemsAddFailed =
    QStringLiteral("Unable to add invoice Items at this time. Please try again later");
inline const QString kPaymentsAddFailed =
    QStringLiteral("Unable to add Payments at this time. Please try again later");

// The last IvNo in number order plus 1; 1 for an empty INV7.
int NextInvoiceNumber(data::DataStore &store);

// A new invoice numbered NextInvoiceNumber(), dated `today`, with no customer, lists or
// amounts.
void StartNewInvoice(data::DataStore &store, CurrentInvoice &invoice, double today);

// Fills the whole invoice from INV7 record `record`: header, items (with each product's
// licence code and printed text), payments, bill-to e-mail and address lists. A customer not
// in CUST6 leaves its list one empty line. False when the record cannot be reached.
bool LoadInvoice(data::DataStore &store, CurrentInvoice &invoice, long record);

// When the bill-to customer is set and the ship-to is not, the bill-to customer becomes the
// ship-to customer and its address the ship-to list.
void ApplyDefaultShipTo(CurrentInvoice &invoice);

// The customer's address list as the editors show it, from the customer buffer.
QStringList AddressListOf(const data::CustomerBuffer &customer, bool byName);

struct StoreOutcome
{
    bool ok = false;             // every step stored; otherwise the step's message was shown
    bool packItems = false;      // ITM5 has records of this invoice marked deleted
    bool packPayments = false;   // PMT likewise
};

// Writes the header (appended when `invoice.record` is 0, which then takes its number) and
// synchronises the items and payments. A refused append shows its message and stops: what was
// written before stays. The caller's own steps may follow; FinishInvoiceStore() must come
// after, whatever the outcome, so that no deleted record stays behind.
StoreOutcome StoreInvoice(data::DataStore &store, CurrentInvoice &invoice);
void FinishInvoiceStore(data::DataStore &store, const StoreOutcome &outcome);

// Writes the trimmed note into the `note` of customer `cuno` when there is one; nothing else
// of the customer changes.
void StoreCustomerNote(data::DataStore &store, int cuno, const QString &note);

// Removes the stored invoice with its items and payments and packs the three tables. An
// invoice never stored removes nothing. Returns the record number of the last invoice in
// number order afterwards, 0 when none is left.
long DeleteInvoice(data::DataStore &store, CurrentInvoice &invoice);

// The customer `cuno` into the customer buffer through tag CCNO; false when there is none.
bool FindCustomer(data::DataStore &store, int cuno);

} // namespace invoicing
