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

PaymentRow RowFromPaymentBuffer(const data::PaymentBuffer &payment, const core::Locale &locale);
// The owner number is left to the caller.
data::PaymentBuffer PaymentBufferFromRow(const PaymentRow &row, const core::Locale &locale);

} // namespace invoicing
