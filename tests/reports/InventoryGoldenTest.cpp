// Golden reports: a small fixed set of products, purchases and invoices, and the padded text
// export of each inventory and purchasing report compared with a checked-in file
// (tests/reports/golden), the cost of goods sold by both costing methods.
//
// QUILLORY_UPDATE_GOLDEN=1 writes the files anew instead of comparing; read every changed line
// before checking them in.

#include "GoldenFile.h"
#include "InventoryFixture.h"

#include "reports/InventoryReports.h"

#include <QBuffer>
#include <QFile>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using namespace testsupport;

class InventoryGoldenTest : public InventoryFixture
{
protected:
    void SetUp() override
    {
        InventoryFixture::SetUp();
        const QString a1 = QStringLiteral("A1"), b2 = QStringLiteral("B2"),
                      c3 = QStringLiteral("C3"), d4 = QStringLiteral("D4"),
                      e5 = QStringLiteral("E5");
        product(a1, true, 10, QStringLiteral("Anchor"), QStringLiteral("Galvanised steel"), 12.5);
        product(b2, true, 500, QStringLiteral("Bolt, M8"), {}, 0.35);
        product(c3, true, 5, QStringLiteral("Chain 5 m"), {}, 29.99);
        product(d4, false, 0, QStringLiteral("Delivery"), {}, 15);
        product(e5, true, 12, QStringLiteral("Epoxy kit"), QStringLiteral("Two-part"), 8.75);

        purchase(a1, day(2026, 2, 10), 20, 100);
        purchase(a1, day(2026, 3, 12), 10, 55);
        purchase(a1, day(2026, 4, 25), 10, 56);  // after today: on order
        purchase(b2, day(2026, 1, 5), 1000, 120);
        purchase(b2, day(2026, 3, 20), 500, 65);
        purchase(b2, day(2026, 3, 28), -100, -12);  // back to the supplier
        purchase(c3, day(2026, 3, 3), 4, 80);
        purchase(e5, day(2026, 3, 15), 12, 70);
        purchase(QStringLiteral("ZZ9"), day(2026, 3, 18), 3, 9);  // no such product

        invoiceHeader(1, day(2026, 2, 20));
        line(1, a1, 8);
        line(1, b2, 300);
        invoiceHeader(2, day(2026, 3, 5));
        line(2, a1, 10);
        line(2, c3, 2);
        line(2, d4, 1);
        invoiceHeader(3, day(2026, 3, 16));
        line(3, b2, 650);
        line(3, e5, 5);
        invoiceHeader(4, day(2026, 3, 25));
        line(4, a1, 4);
        line(4, c3, 3);
        invoiceHeader(5, day(2026, 4, 22));  // after today
        line(5, e5, 2);
        line(9, a1, 3);  // invoice 9 is gone
    }

    void compareWithGolden(const char *name)
    {
        testsupport::CompareWithGolden(state, QStringLiteral(QUILLORY_GOLDEN_DIR),
                                       QLatin1String(name));
    }
};

TEST_F(InventoryGoldenTest, EachReportExportsAsItsGoldenFile)
{
    struct Case
    {
        const char *file;
        void (*generator)(reports::ReportRun &);
        bool fifo;
        double start, end;  // the period or date chosen; 0: as offered
    };
    const double mar1 = day(2026, 3, 1), mar31 = day(2026, 3, 31);
    const Case cases[] = {
        {"product-listing.txt", reports::ProductListingReport, true, 0, 0},
        {"stock-on-hand.txt", reports::StockOnHandReport, true, 0, 0},
        {"inventory-as-of.txt", reports::InventoryAsOfReport, true, mar31, 0},
        {"cost-of-goods-sold.txt", reports::CostOfGoodsSoldReport, true, mar1, mar31},
        {"cost-of-goods-sold-lifo.txt", reports::CostOfGoodsSoldReport, false, mar1, mar31},
        {"purchasing.txt", reports::PurchasingReport, true, mar1, mar31},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        store->settings.fifo = c.fifo;
        ui.start = c.start;
        ui.end = c.end;
        ui.shownTexts.clear();
        run(c.generator);
        ASSERT_EQ(ui.shownTexts.size(), 1);
        compareWithGolden(c.file);
    }
    EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.shown().join(u'|').toStdString();
}

} // namespace
