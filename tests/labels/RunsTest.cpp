// Every kind of label run on real tables: which customers get labels and in which order, the
// dialogs each asks, its progress, what it says when there is nothing to do, and what it
// leaves open. The windows answer from a script; the printer records what it is given.

#include "LabelFixture.h"

#include "invoicing/Documents.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <gtest/gtest.h>

using labels::LabelKind;
using testsupport::day;

namespace {

// Two labels across, 300 x 100 points, 20 apart; the margins lie inside the recording
// device's unprintable strips, so a label's top-left is ((column - 1) x 320, (row - 1) x 100).
// A 10-point font fits exactly (6 x "Abcde" is 300 units, five lines 100); lines are 20 apart.
const testsupport::Measures kTwoAcross = {25, 25, 25, 25, 300, 100, 20, 0};

QString at(int column, int row, const QString &text)
{
    return QStringLiteral("%1,%2:%3").arg((column - 1) * 320).arg((row - 1) * 100).arg(text);
}

class LabelRuns : public testsupport::LabelFixture
{
protected:
    void SetUp() override
    {
        LabelFixture::SetUp();
        testsupport::SampleRecords r = addSampleRecords(kTwoAcross, 2);
        abbot = r.abbot;
        baker = r.baker;
        carter = r.carter;
        dodd = r.dodd;
        ui.start = day(2024, 3, 10);
        ui.end = day(2024, 3, 15);
    }

    long abbot = 0, baker = 0, carter = 0, dodd = 0;
};

struct KindCase
{
    const char *name;
    LabelKind kind;
    double start, end;  // the period chosen, when the kind asks one
    QStringList asked;
    QStringList labels;  // first lines, with their places
    QStringList progress;
};

const QString kAbbot = QStringLiteral("Abbot");

const KindCase kKinds[] = {
    // From the first invoice, skipping those before the start; due not zero (a credit too);
    // customer 9 gives none; the walk stops at the first invoice after the end.
    {"past due billing",
     LabelKind::PastDueBilling,
     day(2024, 3, 10),
     day(2024, 3, 15),
     {"print", "span"},
     {at(1, 1, "Carter"), at(2, 1, "Abbot")},
     {"status:Processing Billing Labels", "progress:14", "progress:28", "progress:42",
      "progress:57", "progress:71", "progress:85", "status:"}},
    // Postal-code order; Abbot's invoice of 1 March lies outside, that of 14 March counts;
    // Ellis owes only on an invoice before the period.
    {"balance due statements",
     LabelKind::BalanceDueStatements,
     day(2024, 3, 10),
     day(2024, 3, 15),
     {"print", "span"},
     {at(1, 1, "Abbot"), at(2, 1, "Carter")},
     {"status:Processing Statement Labels", "progress:20", "progress:40", "progress:60",
      "progress:80", "progress:100", "status:"}},
    // Baker's invoice, Carter's with Dodd as ship-to, Abbot's shipped to himself, customer 9.
    {"invoices dated, both addresses",
     LabelKind::InvoicesBoth,
     day(2024, 3, 10),
     day(2024, 3, 15),
     {"print", "span"},
     {at(1, 1, "Baker"), at(2, 1, "Carter"), at(1, 2, "Dodd"), at(2, 2, "Abbot")},
     {"status:Processing Invoice Labels", "progress:0", "progress:33", "progress:66",
      "status:"}},
    // A different ship-to customer: two labels next to each other.
    {"invoices dated, a different ship-to",
     LabelKind::InvoicesBoth,
     day(2024, 3, 12),
     day(2024, 3, 12),
     {"print", "span"},
     {at(1, 1, "Carter"), at(2, 1, "Dodd")},
     {"status:Processing Invoice Labels", "progress:0", "status:"}},
    // The same ship-to customer: one label.
    {"invoices dated, the same ship-to",
     LabelKind::InvoicesBoth,
     day(2024, 3, 13),
     day(2024, 3, 14),
     {"print", "span"},
     {at(1, 1, "Abbot")},
     {"status:Processing Invoice Labels", "progress:50", "status:"}},
    {"invoices dated, billing only",
     LabelKind::InvoicesBilling,
     day(2024, 3, 10),
     day(2024, 3, 15),
     {"print", "span"},
     {at(1, 1, "Baker"), at(2, 1, "Carter"), at(1, 2, "Abbot")},
     {"status:Processing Invoice Labels", "progress:0", "progress:33", "progress:66",
      "status:"}},
    {"invoices dated, shipping only",
     LabelKind::InvoicesShipping,
     day(2024, 3, 10),
     day(2024, 3, 15),
     {"print", "span"},
     {at(1, 1, "Baker"), at(2, 1, "Dodd"), at(1, 2, "Abbot")},
     {"status:Processing Invoice Labels", "progress:0", "progress:33", "progress:66",
      "status:"}},
    {"invoices dated, an empty period",
     LabelKind::InvoicesBoth,
     day(2024, 3, 6),
     day(2024, 3, 9),
     {"print", "span"},
     {},
     {"status:Processing Invoice Labels", "status:"}},
};

void PrintTo(const KindCase &c, std::ostream *os)
{
    *os << c.name;
}

class EveryKind : public LabelRuns, public testing::WithParamInterface<KindCase>
{
};

TEST_P(EveryKind, PlacesItsCustomersInOrder)
{
    const KindCase &c = GetParam();
    ui.start = c.start;
    ui.end = c.end;
    runKind(c.kind);
    EXPECT_EQ(ui.asked, c.asked);
    EXPECT_EQ(ui.offeredStart, day(2024, 3, 15)) << "the period offered is today";
    EXPECT_EQ(ui.offeredEnd, day(2024, 3, 15));
    EXPECT_EQ(firstLines(100), c.labels);
    EXPECT_EQ(status.log(), c.progress);
    EXPECT_EQ(prompts.shown(), QStringList());
    // A job only when there was a label; every job ended.
    const QStringList records = printer.device.records();
    EXPECT_EQ(records.count(QStringLiteral("begin")), c.labels.isEmpty() ? 0 : 1);
    EXPECT_EQ(records.count(QStringLiteral("end")), c.labels.isEmpty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Labels, EveryKind, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<KindCase> &info) {
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 name += std::isalnum(uchar(*p)) ? *p : '_';
                             return name;
                         });

// Customers chosen one by one, from the first in name order; one chosen twice gets two.
TEST_F(LabelRuns, SelectedCustomersInTheOrderChosen)
{
    ui.picks = {carter, abbot, abbot, 0};
    ui.column = 2;
    ui.row = 3;
    runKind(LabelKind::SelectedCustomers);
    EXPECT_EQ(ui.asked, QStringList({"print", "pick", "pick", "pick", "pick"}));
    EXPECT_EQ(ui.offered.value(0), int(abbot));
    EXPECT_EQ(firstLines(100), QStringList({at(2, 3, "Carter"), at(1, 4, "Abbot"),
                                            at(2, 4, "Abbot")}));
    // The whole label: the name, then the street with the postal code, lines 20 apart.
    EXPECT_TRUE(drawn().contains(QStringLiteral("320,220:1 Elm St  20000")));
}

// The company comes first in company mode.
TEST_F(LabelRuns, CompanyModeLabels)
{
    store->settings.ByCust = false;
    ASSERT_TRUE(store->OpenCUST6());
    const long firm = testsupport::addPerson(*store, 5, QStringLiteral("Eve"), 1,
                                             QStringLiteral("50000"), QStringLiteral("Acme Ltd"));
    store->closeAll();
    ui.picks = {firm};
    runKind(LabelKind::SelectedCustomers);
    EXPECT_EQ(drawn(), QStringList({"begin", "0,0:Acme Ltd", "0,20:Eve  50000", "end"}));
}

TEST_F(LabelRuns, CancellingTheFirstPickPrintsNothing)
{
    ui.picks = {0};
    runKind(LabelKind::SelectedCustomers);
    EXPECT_EQ(ui.asked, QStringList({"print", "pick"}));
    EXPECT_TRUE(printer.device.records().isEmpty());
    EXPECT_EQ(prompts.shown(), QStringList());
}

// The customers of the chosen groups in postal-code order; no group chosen prints nothing.
TEST_F(LabelRuns, CustomerGroups)
{
    ui.groups = {3, 1};
    runKind(LabelKind::CustomerGroups);
    EXPECT_EQ(ui.asked, QStringList({"print", "groups"}));
    EXPECT_EQ(firstLines(100),
              QStringList({at(1, 1, "Abbot"), at(2, 1, "Carter"), at(1, 2, "Dodd")}));
    EXPECT_EQ(status.log(), QStringList({"status:Processing Customers", "progress:20",
                                         "progress:40", "progress:60", "progress:80",
                                         "progress:100", "status:"}));

    printer.device = reports::RecordingDevice(800, 1100, 72);
    status.clear();
    ui.groups.clear();
    runKind(LabelKind::CustomerGroups);
    EXPECT_TRUE(printer.device.records().isEmpty());
    EXPECT_EQ(status.log(), QStringList());
}

// Estimates chosen one by one, from the last in number order; a customer not found gives no
// label. The two messages come before the list.
TEST_F(LabelRuns, Estimates)
{
    ASSERT_TRUE(store->OpenEst());
    const long e1 = testsupport::addEstimate(*store, 1, 2, day(2024, 3, 1));
    const long e3 = testsupport::addEstimate(*store, 3, 4, day(2024, 3, 3));
    const long e2 = testsupport::addEstimate(*store, 2, 9, day(2024, 3, 2));
    store->closeAll();
    ui.picks = {e1, e2, e3};
    runKind(LabelKind::Estimates);
    EXPECT_EQ(prompts.shown(), QStringList({"information: Files Open", "information: pick next"}));
    EXPECT_EQ(ui.offered.value(0), int(e3));
    EXPECT_EQ(ui.asked, QStringList({"print", "pick", "pick", "pick", "pick"}));
    EXPECT_EQ(firstLines(100), QStringList({at(1, 1, "Baker"), at(2, 1, "Dodd")}));
}

TEST_F(LabelRuns, NoEstimatesToSelect)
{
    runKind(LabelKind::Estimates);
    EXPECT_EQ(prompts.shown(),
              QStringList({"information: Files Open", "information: No estimates to select."}));
    EXPECT_EQ(ui.asked, QStringList({"print"}));
    EXPECT_TRUE(printer.device.records().isEmpty());
}

// Without a stock nothing is asked; a cancelled dialog asks nothing further.
TEST_F(LabelRuns, NoStockOrCancelledDialogs)
{
    struct Case
    {
        const char *name;
        LabelKind kind;
        bool emptyStocks;
        long stock;
        bool cancelSpan;
        QStringList asked;
        QStringList shown;
    } cases[] = {
        {"print dialog cancelled", LabelKind::CustomerGroups, false, 0, false, {"print"}, {}},
        {"print dialog cancelled before the estimates", LabelKind::Estimates, false, 0, false,
         {"print"}, {}},
        {"date span cancelled", LabelKind::PastDueBilling, false, 1, true, {"print", "span"},
         {}},
        {"date span cancelled", LabelKind::InvoicesBoth, false, 1, true, {"print", "span"}, {}},
        // Last: it empties LABELS.
        {"no stock", LabelKind::CustomerGroups, true, 1, false, {},
         {"information: Label Stock has not been defined. Choose Setup - Labels to define "
          "label stock."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.emptyStocks) {
            ASSERT_TRUE(store->OpenLABELS());
            d4zap(store->data(data::TableId::LABELS), 1, 1000);
            store->closeAll();
        }
        ui.asked.clear();
        ui.stock = c.stock;
        ui.cancelSpan = c.cancelSpan;
        ui.groups = {1};
        prompts.clear();
        runKind(c.kind);
        EXPECT_EQ(ui.asked, c.asked);
        EXPECT_EQ(prompts.shown(), c.shown);
        EXPECT_TRUE(printer.device.records().isEmpty());
        EXPECT_EQ(status.log(), QStringList());
    }
}

// The stocks that cannot be laid out are refused after the print dialog, before any
// selection, with the reason.
TEST_F(LabelRuns, StocksThatCannotBeLaidOut)
{
    ASSERT_TRUE(store->OpenLABELS());
    const long none = testsupport::addStock(*store, QStringLiteral("None across"), kTwoAcross, 0);
    const long tiny = testsupport::addStock(*store, QStringLiteral("Tiny"),
                                            {25, 25, 25, 25, 20, 100, 0, 0}, 1);
    store->closeAll();
    struct
    {
        long stock;
        const char *shown;
    } cases[] = {
        {none, "information: Label stock \"None across\" has 0 labels across, so no label can be "
               "placed on it. Choose File - Preferences - Label Forms to set its No. Labels "
               "Across."},
        {tiny, "information: The labels of label stock \"Tiny\" (20.000 x 100.000 points) are "
               "too small for any font: a label must hold five lines of 30 characters. Choose "
               "File - Preferences - Label Forms to make its labels wider or taller."},
    };
    for (const auto &c : cases) {
        ui.stock = c.stock;
        ui.asked.clear();
        prompts.clear();
        ui.groups = {1};
        runKind(LabelKind::CustomerGroups);
        EXPECT_EQ(ui.asked, QStringList({"print"}));
        EXPECT_EQ(prompts.shown(), QStringList(QString::fromUtf8(c.shown)));
        EXPECT_TRUE(printer.device.records().isEmpty());
    }
}

// The invoice editor's labels: its lists as they stand, both (bill-to first) or one. Only
// LABELS is opened and closed: the editor's tables stay open.
TEST_F(LabelRuns, TheInvoiceOnScreen)
{
    invoicing::CurrentInvoice invoice;
    invoice.billTo = {QStringLiteral("Ann Abbot"), QStringLiteral("1 Elm St  15000")};
    invoice.shipTo = {QStringLiteral("Dock 4"), QString(), QStringLiteral("Harbour Rd"),
                      QStringLiteral("Port"), QStringLiteral("99999"), QStringLiteral("sixth")};
    struct
    {
        labels::InvoiceLabelOption option;
        QStringList drawn;
    } cases[] = {
        {labels::InvoiceLabelOption::Both,
         {"begin", "0,0:Ann Abbot", "320,0:Dock 4", "0,20:1 Elm St  15000", "320,40:Harbour Rd",
          "320,60:Port", "320,80:99999", "end"}},
        {labels::InvoiceLabelOption::BillingOnly,
         {"begin", "0,0:Ann Abbot", "0,20:1 Elm St  15000", "end"}},
        {labels::InvoiceLabelOption::ShippingOnly,
         {"begin", "0,0:Dock 4", "0,40:Harbour Rd", "0,60:Port", "0,80:99999", "end"}},
    };
    for (const auto &c : cases) {
        printer.device = reports::RecordingDevice(800, 1100, 72);
        ASSERT_TRUE(store->OpenCUST6() && store->OpenINV7());
        labels::LabelRun run{*store, state, status, ui};
        labels::RunInvoiceLabels(run, c.option, invoice);
        EXPECT_EQ(drawn(), c.drawn);
        EXPECT_TRUE(store->data(data::TableId::CUST6));
        EXPECT_TRUE(store->data(data::TableId::INV7));
        EXPECT_FALSE(store->data(data::TableId::LABELS));
        store->closeAll();
    }
    EXPECT_EQ(prompts.shown(), QStringList());
}

// The PDF file instead of the printer: written only when a label was placed, and put in place
// only when complete.
TEST_F(LabelRuns, IntoAPdfFile)
{
    testsupport::TempDir dir;
    const QString pdf = QString::fromStdString(dir.file("labels.pdf"));
    ui.pdfFile = pdf;
    ui.groups = {2};
    runKind(LabelKind::CustomerGroups);
    EXPECT_TRUE(QFileInfo::exists(pdf));
    EXPECT_FALSE(QFileInfo::exists(pdf + QStringLiteral(".part")));
    EXPECT_TRUE(printer.device.records().isEmpty()) << "the printer was drawn on";
    EXPECT_EQ(prompts.shown(), QStringList());

    // Nothing placed: no file.
    const QString none = QString::fromStdString(dir.file("none.pdf"));
    ui.pdfFile = none;
    ui.groups = {7};
    runKind(LabelKind::CustomerGroups);
    EXPECT_FALSE(QFileInfo::exists(none));
    EXPECT_FALSE(QFileInfo::exists(none + QStringLiteral(".part")));
    EXPECT_EQ(prompts.shown(), QStringList());

    // A folder that is not there.
    const QString lost = QString::fromStdString(dir.file("gone/labels.pdf"));
    ui.pdfFile = lost;
    ui.groups = {1};
    runKind(LabelKind::CustomerGroups);
    EXPECT_EQ(prompts.shown(), QStringList(QStringLiteral("information: Unable to save to: ") + lost));
}

TEST_F(LabelRuns, NoPrinter)
{
    printer.present = false;
    ui.groups = {1};
    runKind(LabelKind::CustomerGroups);
    EXPECT_EQ(prompts.shown(),
              QStringList(QStringLiteral("information: No printer is installed, so the labels "
                                         "cannot be printed. Print them to a PDF file instead.")));
    EXPECT_EQ(ui.asked, QStringList({"print"}));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
