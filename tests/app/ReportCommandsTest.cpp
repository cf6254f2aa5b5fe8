// The report commands from the main window's menu and the "Report Generation" panel: every
// entry of Reports, Sales runs its report through the real date-span dialog, product list and
// viewer; Cancel in the date span and an empty period show no report.

#include "MainU.h"
#include "ReportCommands.h"
#include "core/Clock.h"
#include "core/Dates.h"
#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "data/Maintenance.h"
#include "invoicing/EstimateStore.h"
#include "invoicing/InvoiceStore.h"
#include "mail/SmtpTestServer.h"
#include "masters/MasterRecords.h"
#include "reports/DateSpanU.h"
#include "reports/PlainText.h"
#include "reports/RecordingDevice.h"
#include "reports/ReportState.h"
#include "support/ModalScript.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <optional>

namespace stdfs = std::filesystem;
using data::TableId;

class ReportCommandsTest : public QObject
{
    Q_OBJECT

    struct Program
    {
        QTemporaryDir dir;
        core::ScriptedPrompts prompts;
        int exits = 0;
        std::unique_ptr<data::DataStore> store;
        std::unique_ptr<TMain> window;
        reports::RecordingPrinter printer;

        Program()
        {
            for (auto &e : stdfs::directory_iterator(QUILLORY_SUPPLIED_DATA))
                stdfs::copy_file(e.path(),
                                 stdfs::path(dir.path().toStdString()) / e.path().filename());
            store = std::make_unique<data::DataStore>(dir.path(), prompts, [this] { ++exits; });
            window = std::make_unique<TMain>(*store, prompts, [this] { ++exits; });
            store->startEngine();
            core::RecordingStatus quiet;
            data::RebuildIndexes(*store, quiet, true);
            // The settings record, as start-up reads it.
            QVERIFY(store->OpenQLR3A());
            d4top(store->data(data::TableId::QLR3A));
            store->LoadQLR3A();
            store->closeAll();
            window->updateMenuActionState();
            // Pages are measured on a printer of fixed size, whatever this machine has.
            window->reports().state().printer = &printer;
        }
        // One invoice of today with one line of product A1, paid in part.
        void addSale()
        {
            QVERIFY(store->OpenCUST6() && store->OpenINV7() && store->OpenITM5() &&
                    store->OpenPMT() && store->OpenProd5());
            testsupport::addCustomer(*store, 1, QStringLiteral("Abbot"));
            store->customer.email = QStringLiteral("ann@example.org");
            store->StoreCUST6();
            testsupport::addProduct(*store, QStringLiteral("A1"), 3);
            invoicing::CurrentInvoice invoice;
            invoice.header = {1, 1, QStringLiteral("Garden"), today(), {}, 0, 0, 0, 1.5, {}, 1};
            invoice.items.push_back({QStringLiteral("A1"), QStringLiteral("     2.00"),
                                     QStringLiteral("    3.00"), QStringLiteral("f"),
                                     QStringLiteral("f"), {}, {}, {}, {}});
            invoice.payments.push_back(
                {store->locale.formatDate(today()), QStringLiteral("      4.50")});
            const invoicing::StoreOutcome outcome = invoicing::StoreInvoice(*store, invoice);
            invoicing::FinishInvoiceStore(*store, outcome);
            QVERIFY(outcome.ok);
            store->closeAll();
        }
        // Estimate 1 for customer 1, after addSale().
        void addQuote()
        {
            QVERIFY(store->OpenCUST6() && store->OpenEst() && store->OpenEstItm() &&
                    store->OpenProd5());
            invoicing::CurrentEstimate estimate;
            estimate.header.EstNo = 1;
            estimate.header.CuNo = 1;
            estimate.header.EstDate = today();
            estimate.items.push_back({QStringLiteral("A1"), QStringLiteral("     1.00"),
                                      QStringLiteral("    3.00"), QStringLiteral("f"),
                                      QStringLiteral("f"), {}, {}, {}, {}});
            QVERIFY(invoicing::StoreEstimate(*store, estimate));
            store->closeAll();
        }
        static double today() { return core::dayFromDate(core::Clock::current().today()); }
        // The sale above, of an inventory item bought today.
        void addStock()
        {
            addSale();
            QVERIFY(store->OpenProd5() && store->OpenPur5());
            d4top(store->data(TableId::Prod5));
            store->LoadProd5();
            store->product.lInven = true;
            store->StoreProd5();
            testsupport::addPurchase(*store, QStringLiteral("A1"), today(), 5);
            store->purchase.PURCost = 7.5;
            store->StorePur5();
            store->closeAll();
        }
        QString reportText() { return reports::PlainText(window->reports().state(), {}); }
    };

    static void click(QWidget *w, const char *name)
    {
        QPushButton *b = w->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(b, name);
        b->click();
    }

private slots:
    void everySalesEntryRunsItsReport_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("period");
        QTest::addColumn<bool>("product");
        const struct
        {
            const char *action, *title;
            bool period, product;
        } rows[] = {
            {"actSalesSummary", "Sales Summary for ", true, false},
            {"actProductSummary", "Sales by Product from ", true, false},
            {"actProductBuyers", "Buyers of A1-", true, true},
            {"actIncomeSummary", "Daily Income from ", true, false},
            {"actReceivableIncome", "RECEIVABLES", false, false},
            {"actTaxSummary", "Tax report for ", true, false},
            {"actSalesByDept", "Summary of Sales by Department for ", true, false},
        };
        for (const auto &r : rows) {
            QTest::newRow(r.action) << QString::fromLatin1(r.action)
                                    << QString::fromLatin1(r.title) << r.period << r.product;
            // The same command from the panel's "Sales" drop-down.
            QTest::newRow(qPrintable(QStringLiteral("drop-down ") + r.action))
                << QStringLiteral("btnReportSales_") + r.action << QString::fromLatin1(r.title)
                << r.period << r.product;
        }
    }
    void everySalesEntryRunsItsReport()
    {
        QFETCH(QString, entry);
        QFETCH(QString, title);
        QFETCH(bool, period);
        QFETCH(bool, product);
        Program p;
        p.addSale();
        QAction *action = p.window->findChild<QAction *>(entry);
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        bool viewerShown = false;
        testsupport::ModalScript script;
        if (product)
            script.then("TPagedPick", [](QWidget *list) { click(list, "selectButton"); });
        if (period)
            script.then("TDateSpan", [](QWidget *span) { click(span, "LMDBOK"); });
        script.then("TReportF", [&](QWidget *viewer) {
            viewerShown = viewer->isVisible();
            viewer->close();
        });
        action->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QVERIFY(viewerShown);
        QVERIFY2(p.reportText().contains(title), qPrintable(p.reportText()));
        QCOMPARE(p.prompts.shown(), QStringList());
        for (int t = 0; t < data::kTableCount; ++t) QVERIFY(!p.store->data(TableId(t)));
        QCOMPARE(p.exits, 0);
    }

    // Every command that prints or e-mails customer documents, from the menus, the panel's
    // drop-downs and buttons: the date span or the pick list it asks, then the viewer with the
    // document, or one message to the customer through a real SMTP server and the summary.
    void everyDocumentCommandRunsItsBatch_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("asks");
        QTest::addColumn<bool>("mail");
        QTest::addColumn<QString>("title");
        const struct
        {
            const char *entry, *asks;
            bool mail;
            const char *title;
        } rows[] = {
            {"actInvoicesPrint", "span", false, "Invoice"},
            {"btnPrintInvoices", "span", false, "Invoice"},
            {"actInvoicesEMail", "span", true, "Invoice"},
            {"actInvoicesPackingList", "span", false, "Packing List"},
            {"btnPackingList", "span", false, "Packing List"},
            {"actEstimatesPrint", "TPickEst", false, "Estimate"},
            {"actEstimatesEMail", "TPickEst", true, "Estimate"},
            {"btnReportInvoices_actReportsInvoicesPrintDates", "span", false, "Invoice"},
            {"btnReportInvoices_actReportsInvoicesPrintSelected", "TPickInv", false, "Invoice"},
            {"btnReportInvoices_actReportsInvoicesEMailDates", "span", true, "Invoice"},
            {"btnReportInvoices_actReportsInvoicesEMailSelected", "TPickInv", true, "Invoice"},
            {"actReportsBillsPrintDue", "span", false, "Bill"},
            {"btnReportBills_actReportsBillsPrintSelected", "TPickInv", false, "Bill"},
            {"btnReportBills_actReportsBillsEMailDue", "span", true, "Bill"},
            {"actReportsBillsEMailSelected", "TPickInv", true, "Bill"},
            {"btnReportStatements_actReportsStatementsPrintDue", "span", false,
             "Account Statement"},
            {"actReportsStatementsPrintSelected", "TPickCust", false, "Account Statement"},
            {"actReportsStatementsEMailDue", "span", true, "Account Statement"},
            {"btnReportStatements_actReportsStatementsEMailSelected", "TPickCust", true,
             "Account Statement"},
        };
        for (const auto &r : rows)
            QTest::newRow(r.entry) << QString::fromLatin1(r.entry) << QString::fromLatin1(r.asks)
                                   << r.mail << QString::fromLatin1(r.title);
    }
    void everyDocumentCommandRunsItsBatch()
    {
        QFETCH(QString, entry);
        QFETCH(QString, asks);
        QFETCH(bool, mail);
        QFETCH(QString, title);
        std::optional<testsupport::SmtpTestServer> server;
        Program p;
        if (mail) {
            server.emplace();
            QVERIFY(server->port() > 0);
            p.store->settings.MailHost = QStringLiteral("127.0.0.1:%1").arg(server->port());
            p.store->settings.MailAddr = QStringLiteral("shop@example.org");
        }
        p.addSale();
        p.addQuote();
        testsupport::ModalScript script;
        if (asks == QLatin1String("span")) {
            script.then("TDateSpan", [](QWidget *span) { click(span, "LMDBOK"); });
        } else {
            // The record the list opens on, then the list again, cancelled.
            script.then(qPrintable(asks), [](QWidget *list) { click(list, "selectButton"); })
                .then(qPrintable(asks), [](QWidget *list) { click(list, "cancelButton"); });
        }
        if (!mail)
            script.then("TReportF", [](QWidget *viewer) { viewer->close(); });
        if (QAction *action = p.window->findChild<QAction *>(entry))
            action->trigger();
        else
            p.window->findChild<QToolButton *>(entry)->click();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        if (mail) {
            const QList<testsupport::ReceivedMail> got = server->messages();
            QCOMPARE(got.size(), 1);
            QCOMPARE(got[0].rcptTos, QStringList("ann@example.org"));
            QCOMPARE(got[0].headers.value(QStringLiteral("Subject")).toString(), title);
            QCOMPARE(p.prompts.shown(),
                     QStringList(QStringLiteral("information: EMail: 1 sent.")));
        } else {
            QVERIFY2(p.reportText().contains(title), qPrintable(p.reportText()));
            QCOMPARE(p.prompts.shown(), QStringList());
        }
        for (int t = 0; t < data::kTableCount; ++t) QVERIFY(!p.store->data(TableId(t)));
    }

    void printSelectedWithNoInvoicesSaysSo()
    {
        Program p;
        p.window->findChild<QAction *>(QStringLiteral("actReportsInvoicesPrintSelected"))
            ->trigger();
        QCOMPARE(p.prompts.shown(),
                 QStringList(QStringLiteral("information: No invoices to select.")));
    }

    // Products and Inventory Purchases "Print", their panel buttons, and every entry of
    // Reports, Inventory from the menu and from the panel's "Inventory" drop-down.
    void everyInventoryEntryRunsItsReport_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("shows");
        const struct
        {
            const char *entry, *title, *dialog, *shows;
        } rows[] = {
            {"actProductsPrint", "Product Listing", "", "A1"},
            {"btnProductListing", "Product Listing", "", "A1"},
            {"actPurchasesPrint", "Purchasing Report for ", "span", "7.50"},
            {"btnPurchaseReport", "Purchasing Report for ", "span", "7.50"},
            {"actPurchasingHistory", "Purchasing Report for ", "span", "7.50"},
            {"btnReportInventory_actPurchasingHistory", "Purchasing Report for ", "span", "7.50"},
            {"actInventoryReport", "Inventory as of ", "date", "4.50"},
            {"btnReportInventory_actInventoryReport", "Inventory as of ", "date", "4.50"},
            {"actCostOfGoodsSold", "Cost of Goods Sold from ", "span", "7.50"},
            {"btnReportInventory_actCostOfGoodsSold", "Cost of Goods Sold from ", "span", "7.50"},
            {"actStockOnHand", "Stock On-Hand as of ", "", "3.00"},
            {"btnReportInventory_actStockOnHand", "Stock On-Hand as of ", "", "3.00"},
        };
        for (const auto &r : rows)
            QTest::newRow(r.entry) << QString::fromLatin1(r.entry) << QString::fromLatin1(r.title)
                                   << QString::fromLatin1(r.dialog) << QString::fromLatin1(r.shows);
    }
    void everyInventoryEntryRunsItsReport()
    {
        QFETCH(QString, entry);
        QFETCH(QString, title);
        QFETCH(QString, dialog);
        QFETCH(QString, shows);
        Program p;
        p.addStock();
        bool viewerShown = false;
        QString caption;
        bool secondDateShown = true;
        testsupport::ModalScript script;
        if (!dialog.isEmpty())
            script.then("TDateSpan", [&](QWidget *span) {
                caption = span->findChild<QLabel *>(QStringLiteral("Label1"))->text();
                secondDateShown = span->findChild<QWidget *>(QStringLiteral("Label2"))->isVisible();
                click(span, "LMDBOK");
            });
        script.then("TReportF", [&](QWidget *viewer) {
            viewerShown = viewer->isVisible();
            viewer->close();
        });
        if (QAction *action = p.window->findChild<QAction *>(entry)) {
            QVERIFY(action->isEnabled());
            action->trigger();
        } else {
            auto *button = p.window->findChild<QToolButton *>(entry);
            QVERIFY2(button, qPrintable(entry));
            QVERIFY(button->isEnabled());
            button->click();
        }
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QVERIFY(viewerShown);
        const QString text = p.reportText();
        QVERIFY2(text.contains(title), qPrintable(text));
        QVERIFY2(text.contains(shows), qPrintable(text));
        if (dialog == QLatin1String("date")) {
            QCOMPARE(caption, QStringLiteral("Inventory as Of:"));
            QVERIFY(!secondDateShown);
            // The dialog is itself again for the next report.
            QCOMPARE(p.window->reports().dateSpan().Label1->text(),
                     QStringLiteral("Print Beginning"));
        } else if (dialog == QLatin1String("span")) {
            QCOMPARE(caption, QStringLiteral("Print Beginning:"));
            QVERIFY(secondDateShown);
        }
        QCOMPARE(p.prompts.shown(), QStringList());
        for (int t = 0; t < data::kTableCount; ++t) QVERIFY(!p.store->data(TableId(t)));
        QCOMPARE(p.exits, 0);
    }

    void cancelInTheDateSpanShowsNoReport()
    {
        Program p;
        p.addSale();
        testsupport::ModalScript script;
        script.then("TDateSpan", [](QWidget *span) { click(span, "LMDBCancel"); });
        p.window->findChild<QAction *>(QStringLiteral("actSalesSummary"))->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(p.prompts.shown(), QStringList());
        QVERIFY(p.window->reports().state().script.isEmpty());
        QVERIFY(!p.store->data(TableId::INV7));
    }

    void anEmptyPeriodSaysSoAndShowsNoReport()
    {
        Program p;
        testsupport::ModalScript script;
        script.then("TDateSpan", [](QWidget *span) { click(span, "LMDBOK"); });
        p.window->findChild<QAction *>(QStringLiteral("actIncomeSummary"))->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(p.prompts.shown(),
                 QStringList(QStringLiteral("information: No Payments within selected dates.")));
        QVERIFY(p.window->reports().state().script.isEmpty());
    }
};

QTEST_MAIN(ReportCommandsTest)
#include "ReportCommandsTest.moc"
