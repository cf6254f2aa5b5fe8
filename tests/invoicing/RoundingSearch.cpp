// Looks for invoices whose total comes out three ways: with the program's arithmetic (80-bit
// steps on exact doubles), with every step in plain double, and with exact decimals rounded
// half away from zero. One item (quantity x price), a discount and a tax rate on the
// discounted line; the cases it prints are the fixtures of ArithmeticTest.
//
//   invoicing_rounding_search [count]

#include "core/Locale.h"
#include "invoicing/Arithmetic.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

double centsDouble(double x)
{
    return std::trunc(x > 0 ? (x + 0.005) * 100 : (x - 0.005) * 100) / 100;
}

// Hundredths in, the total in cents: all exact integers, halves away from zero.
long long roundDiv(long long n, long long d)
{
    const long long q = (std::llabs(n) * 2 + d) / (2 * d);
    return n < 0 ? -q : q;
}

} // namespace

int main(int argc, char **argv)
{
    const int wanted = argc > 1 ? std::atoi(argv[1]) : 5;
    const core::Locale locale = core::Locale::pinned(QStringLiteral("M/d/yy"), u'.');
    std::mt19937 rng(12);
    std::uniform_int_distribution<int> qtyD(1, 2000), priceD(1, 99999), discD(0, 2500),
        rateD(1, 1500);
    int found = 0;
    for (long tries = 0; found < wanted && tries < 50000000; ++tries) {
        const int q = qtyD(rng), p = priceD(rng), d = discD(rng), r = rateD(rng);
        const double qty = q / 100.0, price = p / 100.0, disc = d / 100.0, rate = r / 100.0;

        invoicing::ItemRow row;
        row[invoicing::kQuantity] = locale.formatNumber(qty, 9, 2);
        row[invoicing::kUnitPrice] = locale.formatNumber(price, 8, 2);
        row[invoicing::kLine1Flag] = QStringLiteral("f");
        row[invoicing::kLine2Flag] = QStringLiteral("t");
        const invoicing::ItemList items{row};
        double ship = 0, tax = 0;
        invoicing::ComputeComputedLines(items, disc, {0, rate, 1, 1}, true, ship, tax, locale);
        const double extended =
            invoicing::ComputeAmounts(items, disc, ship, tax, locale).total;

        const double line = centsDouble(qty * price);
        const double off = centsDouble(line * disc / 100);
        const double base = line - centsDouble(disc * line / 100);
        const double plainTax = std::trunc((rate / 100 * base + 0.005) * 100) / 100;
        const double plain = line - off + plainTax;

        const long long lineC = roundDiv(q * 1LL * p, 100);
        const long long offC = roundDiv(lineC * d, 10000);
        const long long taxC = roundDiv((lineC - offC) * r, 10000);
        const double decimal = double(lineC - offC + taxC) / 100;

        auto cents = [](double x) { return std::llround(x * 100); };
        if (cents(extended) != cents(plain) && cents(plain) != cents(decimal) &&
            cents(extended) != cents(decimal)) {
            std::printf("qty %.2f price %.2f discount %.2f rate %.2f: 80-bit %.2f double %.2f "
                        "decimal %.2f\n",
                        qty, price, disc, rate, extended, plain, decimal);
            ++found;
        }
    }
    return found ? 0 : 1;
}
