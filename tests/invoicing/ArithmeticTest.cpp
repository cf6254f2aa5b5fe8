// The amounts of an invoice: line amounts, discount, the two computed lines and the amount
// due, as tables of cases. The last table holds invoices whose total differs with the
// program's 80-bit steps, with plain doubles and with exact decimals (found by
// RoundingSearch.cpp): only the first arithmetic passes it.

#include "core/Locale.h"
#include "invoicing/Arithmetic.h"
#include "invoicing/EditorRules.h"
#include "invoicing/ItemRows.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace invoicing;

const core::Locale kLocale = core::Locale::pinned(QStringLiteral("M/d/yy"), u'.');

ItemRow row(double qty, double price, bool line1 = false, bool line2 = false)
{
    ItemRow r;
    r[kQuantity] = kLocale.formatNumber(qty, 9, 2);
    r[kUnitPrice] = kLocale.formatNumber(price, 8, 2);
    r[kLine1Flag] = line1 ? QStringLiteral("t") : QStringLiteral("f");
    r[kLine2Flag] = line2 ? QStringLiteral("t") : QStringLiteral("f");
    return r;
}

TEST(InvoiceArithmetic, LineAmountsFollowTheExactDouble)
{
    struct Case
    {
        double qty, price, expected;
    };
    const Case cases[] = {
        {0.50, 0.25, 0.13},  // exact half cent rounds up
        {3, 1.15, 3.45},
        {1.50, 0.33, 0.49},  // the double nearest 0.495 lies below it
        {2.50, 1.01, 2.52},  // likewise 2.525
        {3, 12.5, 37.50},
        {-2, 3.00, -6.00},
        {-0.50, 0.25, -0.13},  // negative halves round away from zero
        {0, 9.99, 0},
        // The product is taken in 80 bits, then rounded to a double: a product formed in plain
        // double comes out on the other side of the half cent.
        {0.30, 767.95, 230.38},  // plain double: 230.39, exact decimals: 230.39
        {0.05, 383.70, 19.19},   // plain double: 19.18
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(LineAmount(row(c.qty, c.price), kLocale), c.expected)
            << c.qty << " x " << c.price;
}

TEST(InvoiceArithmetic, DiscountSubtotalAndTotal)
{
    struct Case
    {
        double gross, discount, ship, tax;
        double discountAmount, subtotal, total;
    };
    const Case cases[] = {
        {100.00, 12.50, 0, 0, 12.50, 87.50, 87.50},
        {19.90, 15.00, 0, 0, 2.98, 16.92, 16.92},
        {50.00, 10.00, 4.00, 1.25, 5.00, 45.00, 50.25},
        {50.00, 0, 0, 0, 0, 50.00, 50.00},
    };
    for (const Case &c : cases) {
        const Amounts a = ComputeAmounts({row(1, c.gross)}, c.discount, c.ship, c.tax, kLocale);
        EXPECT_DOUBLE_EQ(a.gross, c.gross);
        EXPECT_DOUBLE_EQ(a.discount, c.discountAmount) << c.gross << " at " << c.discount;
        EXPECT_DOUBLE_EQ(a.subtotal, c.subtotal) << c.gross << " at " << c.discount;
        EXPECT_DOUBLE_EQ(a.total, c.total) << c.gross << " at " << c.discount;
    }
    // The gross amount is the plain sum of the rounded line amounts.
    const Amounts a = ComputeAmounts({row(1.50, 0.33), row(2.50, 1.01)}, 0, 0, 0, kLocale);
    EXPECT_DOUBLE_EQ(a.gross, 3.01);
}

TEST(InvoiceArithmetic, ComputedLineRoundingModes)
{
    struct Case
    {
        double rate, base;
        double normal, up, down;
    };
    const Case cases[] = {
        {7.25, 10.00, 0.72, 0.73, 0.72},  // the double computed for 0.725 lies below it
        {6.00, 10.25, 0.61, 0.62, 0.61},
        {5.00, 10.00, 0.50, 0.50, 0.50},  // whole cents stay
        {8.00, 12.34, 0.99, 0.99, 0.98},
    };
    for (const Case &c : cases) {
        const int modes[] = {1, 2, 3};
        const double expected[] = {c.normal, c.up, c.down};
        for (int m = 0; m < 3; ++m) {
            double ship = 0, tax = -1;
            ComputeComputedLines({row(1, c.base, false, true)}, 0, {0, c.rate, 1, modes[m]},
                                 true, ship, tax, kLocale);
            EXPECT_DOUBLE_EQ(tax, expected[m])
                << c.rate << "% of " << c.base << " rounding " << modes[m];
        }
    }
    // Less than a cent below zero, rounded down, is a plain 0 (it would print "-0.00").
    for (int mode : {1, 3})
        EXPECT_FALSE(std::signbit(RoundComputedLine(-0.004, mode))) << mode;
}

TEST(InvoiceArithmetic, ComputedLinesBasesAndModes)
{
    struct Case
    {
        const char *name;
        ItemList items;
        double discount;
        LineRates rates;
        bool recompute1;
        double shipBefore, taxBefore;
        double ship, tax;
    };
    const Case cases[] = {
        {"each line on its flagged rows", {row(1, 100, true, false), row(1, 50, false, true)},
         0, {10, 8, 1, 1}, true, 0, 0, 10.00, 4.00},
        {"discount taken off both bases", {row(1, 100, true, true)}, 10, {10, 5, 1, 1}, true,
         0, 0, 9.00, 4.50},
        {"negative discount leaves the bases", {row(1, 100, true, true)}, -10, {10, 5, 1, 1},
         true, 0, 0, 10.00, 5.00},
        {"line 1 kept when not recomputed", {row(1, 100, true, true)}, 0, {10, 5, 2, 1}, false,
         3.00, 99, 3.00, 5.15},
        {"ShipTax 2 taxes line 1 alone", {row(1, 100, true, false)}, 0, {10, 5, 2, 1}, true, 0,
         0, 10.00, 0.50},
        {"ShipTax 3 with no row for line 2", {row(1, 100, true, false)}, 0, {10, 5, 3, 1}, true,
         0, 7, 10.00, 0},
        {"ShipTax 3 with rows for line 2", {row(1, 100, true, true)}, 0, {10, 5, 3, 1}, true, 0,
         0, 10.00, 5.50},
        {"ShipTax 1 never adds line 1", {row(1, 100, true, true)}, 0, {10, 5, 1, 1}, true, 0, 0,
         10.00, 5.00},
        {"rate 1 of 0 leaves a typed line 1", {row(1, 100, true, true)}, 0, {0, 5, 2, 1}, true,
         2.00, 0, 2.00, 5.10},
        {"both rates 0: typed amounts stand", {row(1, 100, true, true)}, 0, {0, 0, 2, 1}, true,
         2.00, 3.00, 2.00, 3.00},
        {"empty list: amounts stand", {}, 0, {10, 5, 2, 1}, true, 2.00, 3.00, 2.00, 3.00},
    };
    for (const Case &c : cases) {
        double ship = c.shipBefore, tax = c.taxBefore;
        ComputeComputedLines(c.items, c.discount, c.rates, c.recompute1, ship, tax, kLocale);
        EXPECT_DOUBLE_EQ(ship, c.ship) << c.name;
        EXPECT_DOUBLE_EQ(tax, c.tax) << c.name;
    }
}

TEST(InvoiceArithmetic, PaymentsAndAmountDue)
{
    const PaymentList payments{{QStringLiteral("3/1/24"), QStringLiteral("     10.00")},
                               {QStringLiteral("3/2/24"), QStringLiteral("5.5")}};
    EXPECT_DOUBLE_EQ(PaymentsTotal(payments, kLocale), 15.50);
    EXPECT_DOUBLE_EQ(PaymentsTotal({}, kLocale), 0);
    // As shown, each amount is taken with two decimals; right after a typed amount the exact
    // values count.
    EXPECT_DOUBLE_EQ(AmountDue(20.004, 15.50, true, kLocale), 4.50);
    EXPECT_NEAR(AmountDue(20.004, 15.50, false, kLocale), 4.504, 1e-12);
    EXPECT_DOUBLE_EQ(AmountDue(20.00, 0, true, kLocale), 20.00);
}

// Invoices of one row whose total comes out differently with each arithmetic: the 80-bit
// steps on exact doubles, every step in plain double, and exact decimals with halves away
// from zero. Only the first is this program's.
TEST(InvoiceArithmetic, TotalsThatTellTheArithmeticsApart)
{
    struct Case
    {
        double qty, price, discount, rate;
        double extended, plainDouble, decimal;
    };
    const Case cases[] = {
        {4.30, 358.15, 3.25, 2.05, 1520.53, 1520.54, 1520.55},
        {18.50, 456.27, 13.15, 14.50, 8393.99, 8394.00, 8394.01},
        {11.50, 471.51, 12.40, 5.39, 5006.01, 5006.02, 5006.03},
        {10.50, 968.13, 23.44, 2.50, 7977.16, 7977.17, 7977.18},
        {13.50, 59.83, 17.76, 6.00, 704.10, 704.11, 704.12},
        {13.25, 888.30, 18.95, 12.50, 10732.00, 10732.01, 10732.02},
    };
    for (const Case &c : cases) {
        ASSERT_NE(c.extended, c.plainDouble);
        ASSERT_NE(c.extended, c.decimal);
        const ItemList items{row(c.qty, c.price, false, true)};
        double ship = 0, tax = 0;
        ComputeComputedLines(items, c.discount, {0, c.rate, 1, 1}, true, ship, tax, kLocale);
        EXPECT_DOUBLE_EQ(ComputeAmounts(items, c.discount, ship, tax, kLocale).total,
                         c.extended)
            << c.qty << " x " << c.price << ", " << c.discount << "% off, " << c.rate << "%";
    }
}

// The line-item dialog's "Total": display only, a negative total 0.001 further from zero.
TEST(InvoiceArithmetic, ItemDialogTotal)
{
    struct Case
    {
        double price, qty;
        const char *shown;  // "%10.2f"
    };
    const Case cases[] = {
        {12.5, 1, "     12.50"},  {12.5, 3, "     37.50"}, {3.00, -2, "     -6.00"},
        {0.01, -0.5, "     -0.01"},  // -0.005 becomes -0.006
        {-9.99, 0, "      0.00"},   // no negative zero
        {1.50, 0.33, "      0.49"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kLocale.formatNumber(ItemDialogTotal(c.price, c.qty), 10, 2),
                  QLatin1String(c.shown))
            << c.price << " x " << c.qty;
    EXPECT_DOUBLE_EQ(ItemDialogTotal(3.00, -2), -6.001);
}

TEST(EditorRules, GridRowShowsTheLineAmountAndBothFlags)
{
    ItemRow r = row(3, 12.5, true, false);
    r[kProductId] = QStringLiteral("BOLT      ");
    r[kDescription] = QStringLiteral("Hex bolt");
    const std::array<QString, 5> texts = GridTexts(r, kLocale);
    EXPECT_EQ(texts[0], QStringLiteral("BOLT      "));
    EXPECT_EQ(texts[1], QStringLiteral("Hex bolt"));
    EXPECT_EQ(texts[2], QStringLiteral("   12.50"));
    EXPECT_EQ(texts[3], QStringLiteral("     3.00"));
    EXPECT_EQ(texts[4], QStringLiteral("     37.50 tf"));
    EXPECT_EQ(GridTexts(row(0, 9.99), kLocale)[4], QStringLiteral("      0.00 ff"));
}

TEST(EditorRules, EMailNeedsAnAtSignAfterTheFirstCharacter)
{
    const std::pair<const char *, bool> cases[] = {
        {"ann@example.org", true}, {"a@b", true}, {"@example.org", false}, {"", false},
        {"ann.example.org", false}, {"@", false}, {"x@", true},
    };
    for (const auto &[address, allowed] : cases)
        EXPECT_EQ(EMailAllowed(QLatin1String(address)), allowed) << address;
}

// The line-item dialog's fields: from a product for Add Item, from a row for Edit Item; an
// edited row keeps the licence code and printed text it was loaded with.
TEST(EditorRules, ItemFieldsFromProductsAndRows)
{
    data::ProductBuffer product;
    product.PrID = QStringLiteral("BOLT");
    product.PDesc = QStringLiteral("Hex bolt");
    product.IComm = QStringLiteral("M8");
    product.UPrice = 12.5;
    product.LTax2 = true;
    product.RCode = QStringLiteral(" LIC-1 ");
    product.PMemo = QStringLiteral("Keep dry ");
    const ItemFields f = FieldsOfProduct(product, kLocale);
    EXPECT_EQ(f.unitPrice, QStringLiteral("   12.50"));
    EXPECT_EQ(f.quantity, QStringLiteral("     1.00"));
    EXPECT_FALSE(f.line1);
    EXPECT_TRUE(f.line2);
    ItemRow r = NewRow(f, product);
    EXPECT_EQ(r[kLine1Flag], QStringLiteral("f"));
    EXPECT_EQ(r[kLine2Flag], QStringLiteral("t"));
    EXPECT_EQ(r[kSecondLine], QStringLiteral("M8"));
    EXPECT_EQ(r[kLicenceCode], QStringLiteral("LIC-1"));
    EXPECT_EQ(r[kPrintedText], QStringLiteral("Keep dry"));

    ItemFields edited = FieldsOfRow(r);
    EXPECT_EQ(edited.description, QStringLiteral("Hex bolt"));
    edited.quantity = QStringLiteral("4");
    edited.line1 = true;
    ApplyFields(r, edited);
    EXPECT_EQ(r[kQuantity], QStringLiteral("4"));
    EXPECT_EQ(r[kLine1Flag], QStringLiteral("t"));
    EXPECT_EQ(r[kLicenceCode], QStringLiteral("LIC-1"));
    EXPECT_EQ(r[kPrintedText], QStringLiteral("Keep dry"));
}

} // namespace
