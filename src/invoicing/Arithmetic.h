#pragma once

#include "invoicing/Documents.h"

namespace core {
class Locale;
}
namespace data {
struct Settings;
}

// The amounts of an invoice or estimate. Every operation runs in 80-bit extended precision
// (long double on x86-64) and its result is rounded to a double where it is kept or handed on,
// so results follow the exact value of each double: 1.50 x 0.33 is stored just under 0.495 and
// gives 0.49. Cent rounding itself is core::roundCents().
namespace invoicing {

// What the computed lines are worked out from, taken from the settings record.
struct LineRates
{
    double rate1 = 0;  // TaxRate1, percent; 0: computed line 1 is typed, never computed
    double rate2 = 0;  // TaxRate2, likewise for computed line 2
    int shipTax = 1;   // 1: line 1 never joins the base of line 2; 2: always; 3: when base 2 is not 0
    int taxRound = 1;  // 1: to the nearest cent; 2: up (from 0.0001); other values: down
};
LineRates RatesOf(const data::Settings &settings);

// x rounded to cents by the computed-line mode `taxRound` (see LineRates).
double RoundComputedLine(double x, int taxRound);

// Cent rounding of quantity times unit price of the row.
double LineAmount(const ItemRow &row, const core::Locale &locale);

struct Amounts
{
    double gross = 0;     // sum of the line amounts, not rounded again
    double discount = 0;  // cent-rounded gross x Discount / 100
    double subtotal = 0;  // gross - discount
    double total = 0;     // subtotal + Ship + Tax
};
Amounts ComputeAmounts(const ItemList &items, double discountPercent, double ship, double tax,
                       const core::Locale &locale);

// Recomputes computed line 2 into `tax`, and computed line 1 into `ship` when
// `recomputeLine1`. Nothing changes when both rates are 0 or the list is empty: the amounts
// typed stand.
void ComputeComputedLines(const ItemList &items, double discountPercent, const LineRates &rates,
                          bool recomputeLine1, double &ship, double &tax,
                          const core::Locale &locale);

// The "Total" of the line-item dialog: unit price times quantity, less 0.001 when negative
// (-2 x 3.00 gives -6.001, shown as -6.00 in red). Display only; the stored amounts come from
// LineAmount().
double ItemDialogTotal(double unitPrice, double quantity);

double PaymentsTotal(const PaymentList &payments, const core::Locale &locale);

// Total minus payments total. `asShown`: each taken as it shows with two decimals (every
// display and every change of the payments); otherwise from the exact values (right after
// computed line 1 or 2 was typed).
double AmountDue(double total, double paymentsTotal, bool asShown, const core::Locale &locale);

} // namespace invoicing
