// The stock valuation on real tables: a table of purchase and sale histories with the figures
// each must give, by first-in first-out or last-in first-out, every one valued both by the
// program (tables read once) and by the literal method of LiteralValuation.h; and thousands of
// random histories on which the two must agree to the last bit.

#include "InventoryFixture.h"

#include <cstdio>
#include <functional>
#include <random>

namespace {

using namespace testsupport;

class StockValuationTest : public InventoryFixture
{
};

const QString A = QStringLiteral("A1");

TEST_F(StockValuationTest, EachHistoryGivesItsFigures)
{
    const double mar1 = day(2026, 3, 1), mar5 = day(2026, 3, 5), mar15 = day(2026, 3, 15),
                 apr1 = day(2026, 4, 1), apr10 = day(2026, 4, 10), may1 = day(2026, 5, 1);
    struct Case
    {
        const char *name;
        bool fifo;
        double date;
        std::function<void(InventoryFixture &)> history;
        double quantity, value, onOrder, unmatched;
    };
    // Lots of 10 at 2.00 (1 March) and 10 at 3.00 (1 April).
    auto twoLots = [=](InventoryFixture &f) {
        f.purchase(A, mar1, 10, 20);
        f.purchase(A, apr1, 10, 30);
    };
    const Case cases[] = {
        {"fifo uses the oldest lot first", true, apr10,
         [=](InventoryFixture &f) { twoLots(f); f.sale(1, apr10, A, 15); }, 5, 15, 0, 0},
        {"lifo uses the newest lot first", false, apr10,
         [=](InventoryFixture &f) { twoLots(f); f.sale(1, apr10, A, 15); }, 5, 10, 0, 0},
        {"lifo skips a lot bought after the sale, then takes from the oldest with stock", false,
         apr10, [=](InventoryFixture &f) { twoLots(f); f.sale(1, mar15, A, 15); }, 5, 15, 0, 0},
        {"lifo: lots used up in the first pass leave the rest unmatched", false, apr10,
         [=](InventoryFixture &f) { twoLots(f); f.sale(1, apr10, A, 22); }, 0, 0, 0, 2},
        {"a purchase after the valuation date is on order, not stock", true, mar15,
         [=](InventoryFixture &f) { twoLots(f); f.sale(1, mar5, A, 4); }, 6, 12, 10, 0},
        {"12 sold of 10 bought: 2 unmatched", true, apr10,
         [=](InventoryFixture &f) {
             f.purchase(A, mar1, 10, 20);
             f.sale(1, mar5, A, 12);
         },
         0, 0, 0, 2},
        {"a sale after the valuation date is unmatched, the lots untouched", true, apr10,
         [=](InventoryFixture &f) { twoLots(f); f.sale(1, may1, A, 3); }, 20, 50, 0, 3},
        {"fifo: a sale takes from a lot bought after it", true, apr10,
         [=](InventoryFixture &f) {
             f.sale(1, mar1, A, 3);
             f.purchase(A, mar5, 10, 20);
         },
         7, 14, 0, 0},
        {"fifo: a negative purchase raises what is still to match by its size", true, apr10,
         [=](InventoryFixture &f) {
             twoLots(f);
             f.purchase(A, mar5, -3, -6);
             f.sale(1, apr10, A, 12);
         },
         5, 15, 0, 0},
        {"a purchase of quantity 0 is no lot and nothing on order", true, mar15,
         [=](InventoryFixture &f) {
             f.purchase(A, mar1, 0, 5);
             f.purchase(A, apr1, 0, 5);
             f.sale(1, mar5, A, 1);
         },
         0, 0, 0, 1},
        {"a line of an invoice that no longer exists is ignored", true, apr10,
         [=](InventoryFixture &f) {
             twoLots(f);
             f.line(77, A, 4);
         },
         20, 50, 0, 0},
        {"a returned quantity goes back into the oldest lot", true, apr10,
         [=](InventoryFixture &f) {
             twoLots(f);
             f.sale(1, mar5, A, 10);
             f.sale(2, mar15, A, -2);
         },
         12, 34, 0, 0},
        {"lifo: a returned quantity is unmatched", false, apr10,
         [=](InventoryFixture &f) {
             twoLots(f);
             f.sale(1, mar5, A, -2);
         },
         20, 50, 0, -2},
        {"lines are matched in invoice-number order, not by date", true, apr10,
         [=](InventoryFixture &f) {
             // Invoice 2 returns 2 before invoice 1 sells 12, but comes after it: the lot is
             // used up and 2 are unmatched before the return fills the lot again.
             f.purchase(A, mar1, 10, 20);
             f.sale(2, mar15, A, -2);
             f.sale(1, apr10, A, 12);
         },
         2, 4, 0, 2},
        {"purchases and lines of a longer ID are another product's", true, apr10,
         [=](InventoryFixture &f) {
             f.product(QStringLiteral("A10"));
             f.purchase(QStringLiteral("A10"), mar1, 5, 5);
             f.purchase(A, mar5, 1, 7);
             f.sale(1, mar15, QStringLiteral("A10"), 2);
         },
         1, 7, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        product(A);
        c.history(*this);
        const reports::Valuation v = value(A, c.date, c.fifo);
        EXPECT_TRUE(v.inventoryItem);
        EXPECT_DOUBLE_EQ(v.quantity, c.quantity);
        EXPECT_DOUBLE_EQ(v.value, c.value);
        EXPECT_DOUBLE_EQ(v.onOrder, c.onOrder);
        EXPECT_DOUBLE_EQ(v.unmatched, c.unmatched);
        for (auto t : {data::TableId::Prod5, data::TableId::Pur5, data::TableId::INV7,
                       data::TableId::ITM5})
            ASSERT_EQ(d4zap(store->data(t), 1, d4recCountDo(store->data(t))), 0);
    }
}

TEST_F(StockValuationTest, AProductThatIsNoInventoryItemHasNoFigures)
{
    product(A, false);
    purchase(A, day(2026, 3, 1), 10, 20);
    sale(1, day(2026, 3, 2), A, 4);
    const reports::Valuation v = value(A, day(2026, 4, 1), true);
    EXPECT_FALSE(v.inventoryItem);
    EXPECT_EQ(v.quantity, 0);
    EXPECT_EQ(v.value, 0);
    EXPECT_EQ(v.unmatched, 0);
}

} // namespace

namespace {

using data::TableId;

// Thousands of random histories: IDs that are prefixes of others and IDs in lower case,
// purchases of quantity 0, negative and fractional quantities, purchases on the same day or on
// a date that is no date, lines of missing invoices, invoice numbers stored twice, returns,
// blank dates, lots bought after the sales. Each product is valued at many dates by both methods, by the program and
// literally; every figure must be the same double.
TEST_F(StockValuationTest, RandomHistoriesValueTheSameBothWays)
{
    std::mt19937 rng(20260420);
    auto below = [&rng](int n) { return int(rng() % unsigned(n)); };
    auto percent = [&](int p) { return below(100) < p; };
    const double first = day(2026, 1, 1);
    const int days = 180, invoices = 3000, products = 1500;
    // Purchases are larger than sales, so that lots are left over as often as sales go short.
    auto quantity = [&](int most) {
        if (percent(4)) return 0.0;
        const double q = below(most) + 1 + (percent(30) ? below(4) * 0.25 : 0.0);
        return percent(6) ? -q : q;
    };

    QStringList ids;
    for (int i = 1; i <= products; ++i) {
        QString id = QStringLiteral("R%1").arg(i);
        if (i % 97 == 0) id = id.toLower() + u'x';
        ids << id;
        product(id, !percent(10));
    }
    for (const QString &id : ids) {
        const int n = below(7);
        for (int k = 0; k < n; ++k) {
            const double q = quantity(120);
            const double unit = (below(2000) + 1) / 100.0;
            // Some purchases name the product in another case than its record.
            const QString bought = percent(3) ? id.toLower() : id;
            purchase(bought, first + below(days), q, percent(10) ? below(9000) / 100.0 : q * unit);
            // A date that is no date reads as 0 but sorts among the dates of its year.
            if (percent(2)) {
                const int field = data::tableDef(TableId::Pur5).fieldIndex("PURDate");
                f4assign(store->field(TableId::Pur5, field), "20261399");
                d4flush(store->data(TableId::Pur5));
            }
        }
        const int lines = below(11);
        for (int k = 0; k < lines; ++k) line(below(invoices + 60) + 1, id, quantity(30));
    }
    for (int number = 1; number <= invoices; ++number) {
        invoiceHeader(number, percent(1) ? 0 : first + below(days));
        if (percent(2)) invoiceHeader(number, first + below(days));  // stored twice
    }

    std::optional<reports::StockBook> book = reports::StockBook::Read(*store);
    ASSERT_TRUE(book.has_value());
    std::vector<double> dates = {first - 1, first + days + 30};
    for (int k = 0; k < 10; ++k) dates.push_back(first + below(days));
    long compared = 0, differing = 0;
    // How often each figure was not 0, so that the histories are seen to exercise them.
    long withStock = 0, withValue = 0, onOrder = 0, unmatched = 0;
    for (const QString &id : ids) {
        loadProduct(id);
        const data::ProductBuffer product = store->product;
        for (const bool fifo : {true, false})
            for (const double date : dates) {
                const reports::Valuation fast = reports::ValueProduct(*book, product, date, fifo);
                const reports::Valuation literal =
                    LiteralValueProduct(*store, product, date, fifo);
                ++compared;
                withStock += fast.quantity != 0;
                withValue += fast.value != 0;
                onOrder += fast.onOrder != 0;
                unmatched += fast.unmatched != 0;
                if (fast.inventoryItem == literal.inventoryItem &&
                    fast.quantity == literal.quantity && fast.value == literal.value &&
                    fast.onOrder == literal.onOrder && fast.unmatched == literal.unmatched)
                    continue;
                if (++differing <= 5)
                    ADD_FAILURE() << id.toStdString() << (fifo ? " fifo " : " lifo ") << date
                                  << ": quantity " << fast.quantity << " / " << literal.quantity
                                  << ", value " << fast.value << " / " << literal.value
                                  << ", on order " << fast.onOrder << " / " << literal.onOrder
                                  << ", unmatched " << fast.unmatched << " / "
                                  << literal.unmatched;
            }
    }
    EXPECT_EQ(differing, 0) << "of " << compared;
    EXPECT_EQ(compared, long(products) * 2 * long(dates.size()));
    for (const long n : {withStock, withValue, onOrder, unmatched}) EXPECT_GT(n, compared / 10);
    std::printf("compared %ld: quantity %ld, value %ld, on order %ld, unmatched %ld\n", compared,
                withStock, withValue, onOrder, unmatched);
}

} // namespace
