#pragma once

#include "invoicing/Documents.h"

namespace core {
class Locale;
}
namespace data {
class DataStore;
}

// Item and payment rows to and from the record buffers. Invoice items (ITM5) and estimate
// items (EstItm) share the item buffer, so one conversion serves both.
namespace invoicing {

// Columns 0 to 6 from the item buffer; 7 and 8 are left empty (see LookUpProduct()).
ItemRow RowFromItemBuffer(const data::ItemBuffer &item, const core::Locale &locale);
data::ItemBuffer ItemBufferFromRow(const ItemRow &row, const core::Locale &locale);

// Fills columns 7 and 8 of `row` from the product with exactly the row's ID, or empties them
// when there is none. Prod5 must be open; its tag Prod is selected and its position and buffer
// move.
void LookUpProduct(data::DataStore &store, ItemRow &row);

// What the line-item dialog shows and takes: columns 0 to 6 of a row, the two flags as
// ticks.
struct ItemFields
{
    QString product;      // column 0
    QString description;  // column 5
    QString secondLine;   // column 6
    QString unitPrice;    // column 2, the box's text
    QString quantity;     // column 1, the box's text
    bool line1 = false;   // column 3 is "t"
    bool line2 = false;   // column 4 is "t"
};
// A product as Add Item offers it: its ID, descriptions and flags, its unit price as "%8.2f"
// and a quantity of 1 as "%9.2f".
ItemFields FieldsOfProduct(const data::ProductBuffer &product, const core::Locale &locale);
ItemFields FieldsOfRow(const ItemRow &row);
// Columns 0 to 6 of `row` from the dialog; columns 7 and 8 are left as they are.
void ApplyFields(ItemRow &row, const ItemFields &fields);
// A new row: the dialog's fields and the product's licence code and printed text, trimmed.
ItemRow NewRow(const ItemFields &fields, const data::ProductBuffer &product);

PaymentRow RowFromPaymentBuffer(const data::PaymentBuffer &payment, const core::Locale &locale);
// The owner number is left to the caller.
data::PaymentBuffer PaymentBufferFromRow(const PaymentRow &row, const core::Locale &locale);

} // namespace invoicing
