#include "EditorRules.h"

#include "Arithmetic.h"
#include "core/Locale.h"

namespace invoicing {

// The grid's five texts: product id, description, unit price, quantity, then the line amount
// formatted by the locale, a space and the two flag texts.
std::array<QString, 5> GridTexts(const ItemRow &row, const core::Locale &locale)
{
    return {row[kProductId], row[kDescription], row[kUnitPrice], row[kQuantity],
            locale.formatNumber(LineAmount(row, locale), 10, 2) + QLatin1Char(' ')
                + row[kLine1Flag] + row[kLine2Flag]};
}

bool EMailAllowed(const QString &address)
{
    // The search starts at position 1, so "@host" and an empty text are refused and "a@b" is
    // allowed.
    return address.indexOf(QLatin1Char('@'), 1) > 0;
}

} // namespace invoicing
