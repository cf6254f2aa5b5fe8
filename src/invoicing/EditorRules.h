#pragma once

#include "invoicing/Documents.h"

#include <QString>

#include <array>

namespace core {
class Locale;
}

// What the invoice and estimate editors show and allow, apart from their widgets.
namespace invoicing {

// The texts of a grid row for item row `row`, under "Product ID", "Description", "Price",
// "Quantity" and "Total": columns 0, 5, 2 and 1, then the line amount as "%10.2f", a blank and
// the two flags written together ("     12.50 tf").
std::array<QString, 5> GridTexts(const ItemRow &row, const core::Locale &locale);

// "EMail" is offered for an address with "@" after its first character.
bool EMailAllowed(const QString &address);

} // namespace invoicing
