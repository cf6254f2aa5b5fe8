/*
 * Works out the money of an invoice: each row's line amount from quantity and unit price, their
 * sum, the discount, subtotal and total, the two computed lines from the flagged rows and the
 * settings' rates, the payments total and the amount due. Row and payment text is parsed through
 * the locale at each use. ComputeAmounts takes ship and tax as given, so ComputeComputedLines must
 * run before it for the total to hold freshly computed lines.
 */
#include "Arithmetic.h"

#include "core/Locale.h"
#include "core/Numbers.h"
#include "data/Buffers.h"

#include <cmath>

namespace invoicing {

namespace {

double number(const QString &text, const core::Locale &locale)
{
    return locale.parseNumber(text.trimmed());
}

// The sum of the line amounts of the rows whose flag column holds "t" (all rows for -1); each
// addition is kept as a double, as the running amount is one.
double sumLines(const ItemList &items, int flagColumn, const core::Locale &locale)
{
    double sum = 0;
    for (const ItemRow &row : items) {
        // A row is counted only when its flag column holds exactly "t"; blank or any other text
        // leaves it out of the base.
        if (flagColumn >= 0 && row[size_t(flagColumn)] != QLatin1String("t")) continue;
        sum = double(static_cast<long double>(sum) + LineAmount(row, locale));
    }
    return sum;
}

double shownValue(double x, const core::Locale &locale)
{
    // Formats x with two decimals as the editor shows it and parses that back, so 100.004 becomes
    // 100.00; the trim drops the padding of the width 10.
    return locale.parseNumber(locale.formatNumber(x, 10, 2).trimmed());
}

} // namespace

LineRates RatesOf(const data::Settings &settings)
{
    return {settings.TaxRate1, settings.TaxRate2, settings.ShipTax, settings.TaxRound};
}

double RoundComputedLine(double x, int taxRound)
{
    // The constants are the extended values nearest to 0.005 and 0.0099, as in roundCents().
    const long double v = x;
    long double scaled;
    // Mode 1 adds half a cent and mode 2 just under a cent before truncating: 1.234 gives 123.9
    // cents, so 1.23, in mode 1, and 124.39, so 1.24, in mode 2; any other mode truncates to 1.23.
    if (taxRound == 1)
        scaled = (v + 0.005L) * 100.0L;
    else if (taxRound == 2)
        scaled = (v + 0.0099L) * 100.0L;
    else
        scaled = v * 100.0L;
    // A whole number of cents has no sign when it is 0 (see roundCents()).
    const long double cents = std::trunc(scaled);
    return cents == 0 ? 0.0 : static_cast<double>(cents / 100.0L);
}

double LineAmount(const ItemRow &row, const core::Locale &locale)
{
    const long double qty = number(row[kQuantity], locale);
    const double product = static_cast<double>(qty * number(row[kUnitPrice], locale));
    return core::roundCents(product);
}

Amounts ComputeAmounts(const ItemList &items, double discountPercent, double ship, double tax,
                       const core::Locale &locale)
{
    Amounts a;
    a.gross = sumLines(items, -1, locale);
    // The discount is cent-rounded once on the whole gross: gross 200.00 at 10% gives 20.00 and
    // subtotal 180.00; with ship 5.00 and tax 14.40 the total is 199.40, summed in extended
    // precision and rounded once.
    a.discount = core::roundCents(
        static_cast<double>(static_cast<long double>(a.gross) * discountPercent / 100.0L));
    a.subtotal = static_cast<double>(static_cast<long double>(a.gross) - a.discount);
    a.total = static_cast<double>(static_cast<long double>(a.subtotal) + ship + tax);
    return a;
}

void ComputeComputedLines(const ItemList &items, double discountPercent, const LineRates &rates,
                          bool recomputeLine1, double &ship, double &tax,
                          const core::Locale &locale)
{
    if ((rates.rate1 == 0 && rates.rate2 == 0) || items.empty()) return;
    double base1 = sumLines(items, kLine1Flag, locale);
    double base2 = sumLines(items, kLine2Flag, locale);
    // Each base loses its own cent-rounded discount: base 150.00 at 10% becomes 135.00.
    if (discountPercent > 0) {
        auto discounted = [discountPercent](double base) {
            const double off = core::roundCents(static_cast<double>(
                static_cast<long double>(discountPercent) * base / 100.0L));
            return static_cast<double>(static_cast<long double>(base) - off);
        };
        base1 = discounted(base1);
        base2 = discounted(base2);
    }
    if (recomputeLine1 && rates.rate1 != 0)
        ship = RoundComputedLine(
            static_cast<double>(static_cast<long double>(rates.rate1) / 100.0L * base1),
            rates.taxRound);
    if (rates.shipTax == 2 || (rates.shipTax == 3 && base2 != 0))
        base2 = static_cast<double>(static_cast<long double>(base2) + ship);
    if (rates.rate2 != 0)
        tax = RoundComputedLine(
            static_cast<double>(static_cast<long double>(rates.rate2) / 100.0L * base2),
            rates.taxRound);
}

double ItemDialogTotal(double unitPrice, double quantity)
{
    // The product is rounded to a double before the 0.001 step; adding 0.0 turns a -0 product (0 x
    // -1) into 0, so no minus sign shows.
    long double total = static_cast<double>(static_cast<long double>(unitPrice) * quantity);
    // A negative total is taken 0.001 further from zero before it is shown with two decimals.
    if (total < 0) total = static_cast<double>(total - 0.001L);
    return static_cast<double>(total) + 0.0;
}

double PaymentsTotal(const PaymentList &payments, const core::Locale &locale)
{
    double sum = 0;
    for (const PaymentRow &p : payments)
        sum = static_cast<double>(static_cast<long double>(sum) + number(p.amount, locale));
    return sum;
}

double AmountDue(double total, double paymentsTotal, bool asShown, const core::Locale &locale)
{
    // With asShown, a total of 100.004 and payments of 50.00 leave 50.00 due rather than 50.004.
    if (asShown) {
        total = shownValue(total, locale);
        paymentsTotal = shownValue(paymentsTotal, locale);
    }
    return static_cast<double>(static_cast<long double>(total) - paymentsTotal);
}

} // namespace invoicing
