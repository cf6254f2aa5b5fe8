#pragma once

#include "masters/MoneyText.h"

// The money boxes of the invoice and estimate editors and their dialogs (masters/MoneyText.h).
namespace invoicing {

constexpr masters::MoneyFormat kAmountFormat{7, 2, 10};   // amounts: "!#######", "%10.2f"
constexpr masters::MoneyFormat kPercentFormat{2, 2, 5};   // the discount: "!##", "%5.2f"
constexpr masters::MoneyFormat kPriceFormat{5, 2, 8};     // unit price: "!#####", "%8.2f"
constexpr masters::MoneyFormat kQuantityFormat{6, 2, 9};  // quantity: "!######", "%9.2f"

} // namespace invoicing
