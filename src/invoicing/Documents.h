#pragma once

#include "data/Buffers.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The current invoice and the current estimate: what the editors change and the documents
// read. They reach the tables only through the store operations (InvoiceStore.h,
// EstimateStore.h).
namespace invoicing {

// The nine text columns of an item row. Quantities and prices are held as the texts shown and
// converted with the locale's decimal separator wherever they are used.
enum ItemColumn {
    kProductId = 0,
    kQuantity = 1,
    kUnitPrice = 2,
    kLine1Flag = 3,   // "t" or "f"
    kLine2Flag = 4,   // "t" or "f"
    kDescription = 5,
    kSecondLine = 6,
    kLicenceCode = 7, // the product's RCode; never stored with the item
    kPrintedText = 8, // the product's PMemo; never stored with the item
};
using ItemRow = std::array<QString, 9>;
using ItemList = std::vector<ItemRow>;

// Date paid in the short date format, and the amount text.
struct PaymentRow
{
    QString date;
    QString amount;
};
using PaymentList = std::vector<PaymentRow>;

// An address list as the editors show it: one empty line when there is no customer.
inline QStringList EmptyAddress() { return {QString()}; }

struct CurrentInvoice
{
    data::InvoiceBuffer header;
    ItemList items;
    PaymentList payments;
    QStringList billTo = EmptyAddress();
    QStringList shipTo = EmptyAddress();
    QString billToEmail;
    // The bill-to customer's note (CUST6 `note`), taken whenever the bill-to customer is
    // loaded, chosen or edited; a Save writes it back to that customer.
    QString customerNote;
    // The INV7 record that holds this invoice, 0 while nothing of it is stored. A Save that
    // stopped part-way for a new invoice has already stored the header: the next Save completes
    // that record instead of storing the invoice a second time under another number.
    long record = 0;
};

struct CurrentEstimate
{
    data::EstimateBuffer header;
    ItemList items;
    QStringList billTo = EmptyAddress();
    QString billToEmail;
    long record = 0;  // the Est record, as for invoices
};

// The documents of the application context, beside the data store.
struct Documents
{
    CurrentInvoice invoice;
    CurrentEstimate estimate;
};

} // namespace invoicing
