// The report commands from the main window's menu and the "Report Generation" panel: every
// entry of Reports, Sales runs its report through the real date-span dialog, product list and
// viewer; Cancel in the date span and an empty period show no report.

#include "MainU.h"
#include "ProgramFixture.h"
#include "ReportCommands.h"
#include "StatusBarSink.h"
#include "core/Clock.h"
#include "core/Dates.h"
#include "core/Prompts.h"
#include "mail/EMailU.h"
#include "reports/DateSpanU.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "data/Maintenance.h"
#include "DocumentWindows.h"
#include "invoicing/DocumentEditor.h"
#include "invoicing/Documents.h"
#include "invoicing/InvoiceU.h"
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
#include <QApplication>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <optional>

namespace stdfs = std::filesystem;
using data::TableId;

// Each test builds its own Program on a fresh copy of the tables, queues in a ModalScript the
// dialogs it expects, in the order they will open, and then fires a menu action or tool button.
// Afterwards it checks that every scripted step ran, reads the last report back as plain text, and
// compares the prompts shown. Most tests also check that no table is left open and, in some, that
// the exit callback never ran.
class ReportCommandsTest : public QObject
{
    Q_OBJECT

    struct Program : testsupport::ProgramOnSuppliedData
    {
        // The report state keeps this printer's address after construction, so it lives as a
        // member and lasts exactly as long as the Program that points the state at it.
        reports::RecordingPrinter printer;

        // The base constructor runs first, so by now the tables are copied, the store and window
        // exist, the engine is started and the indexes are rebuilt; readSettings depends on all of
        // that.
        Program()
        {
            // The settings record, as start-up reads it.
            readSettings();
            // Pages are measured on a printer of fixed size, whatever this machine has.
            window->reports().state().printer = &printer;
        }
        // One invoice of today with one line of product A1, paid in part.
        void addSale()
        {
            // The opens are joined with &&, so the first failure skips the rest; QVERIFY then
            // returns only from addSale, and the calling test goes on with the failure already
            // recorded.
            QVERIFY(store->OpenCUST6() && store->OpenINV7() && store->OpenITM5() &&
                    store->OpenPMT() && store->OpenProd5());
            testsupport::addCustomer(*store, 1, QStringLiteral("Abbot"));
            // The address is set after addCustomer and written back by StoreCUST6; the mail tests
            // expect exactly this recipient.
            store->customer.email = QStringLiteral("ann@example.org");
            store->StoreCUST6();
            testsupport::addProduct(*store, QStringLiteral("A1"), 3);
            invoicing::CurrentInvoice invoice;
            invoice.header = {1, 1, QStringLiteral("Garden"), today(), {}, 0, 0, 0, 1.5, {}, 1};
            // One line of quantity 2.00 at 3.00, which makes 6.00 of goods; the editor test's 10%
            // discount on it gives the -0.60 it looks for.
            invoice.items.push_back({QStringLiteral("A1"), QStringLiteral("     2.00"),
                                     QStringLiteral("    3.00"), QStringLiteral("f"),
                                     QStringLiteral("f"), {}, {}, {}, {}});
            // The payment date is written in the store's locale format, the same form a user would
            // type into the editor's payment rows.
            invoice.payments.push_back(
                {store->locale.formatDate(today()), QStringLiteral("      4.50")});
            const invoicing::StoreOutcome outcome = invoicing::StoreInvoice(*store, invoice);
            // The finishing step runs before ok is checked, so it is reached even when storing
            // failed and the helper then stops.
            invoicing::FinishInvoiceStore(*store, outcome);
            QVERIFY(outcome.ok);
            // Each helper closes what it opened, so the command under test starts with no table
            // open and the closing checks in the tests reflect that command alone.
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
            // One unit of A1 at 3.00, kept apart from the invoice so the estimate has its own
            // total.
            estimate.items.push_back({QStringLiteral("A1"), QStringLiteral("     1.00"),
                                      QStringLiteral("    3.00"), QStringLiteral("f"),
                                      QStringLiteral("f"), {}, {}, {}, {}});
            // StoreEstimate reports success as a bool, unlike StoreInvoice's outcome record.
            QVERIFY(invoicing::StoreEstimate(*store, estimate));
            store->closeAll();
        }
        // The date comes from core::Clock rather than the system clock, as in the delete-customers
        // test, and is turned into the day number that the header date fields take.
        static double today() { return core::dayFromDate(core::Clock::current().today()); }
        // The sale above, of an inventory item bought today.
        void addStock()
        {
            // The stock builds on the sale, so the inventory reports see one sale of two units and
            // one purchase of A1.
            addSale();
            QVERIFY(store->OpenProd5() && store->OpenPur5());
            d4top(store->data(TableId::Prod5));
            store->LoadProd5();
            // lInven is set on the record loaded at the top of Prod5, and StoreProd5 writes it
            // back.
            store->product.lInven = true;
            store->StoreProd5();
            testsupport::addPurchase(*store, QStringLiteral("A1"), today(), 5);
            // The cost is set after addPurchase and stored; the purchasing and cost-of-goods rows
            // of the inventory test look for this 7.50.
            store->purchase.PURCost = 7.5;
            store->StorePur5();
            store->closeAll();
        }
        // The report state still holds the last report after its viewer closes, so the text can be
        // read after the script has finished.
        QString reportText() { return reports::PlainText(window->reports().state(), {}); }
    };

    // The helper looks up a push button by object name; a missing button fails with that name as
    // the message, but only the helper returns, not the calling test.
    static void click(QWidget *w, const char *name)
    {
        QPushButton *b = w->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(b, name);
        b->click();
    }

private slots:
    // Each report gets two rows, one for its menu action and one for the same action reached
    // through the panel's "Sales" drop-down, whose object name is "btnReportSales_" followed by
    // the action name.
    void everySalesEntryRunsItsReport_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("period");
        QTest::addColumn<bool>("product");
        // period says a date span is asked; product says a product pick list comes first.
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
    // One row: the sale is added, the entry is found by object name and must be enabled by the
    // settings read at start-up, and the dialogs are answered in the order queued.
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
        // The product pick opens before the date span, so it is queued first; a dialog opening out
        // of order makes the script fail.
        if (product)
            script.then("TPagedPick", [](QWidget *list) { click(list, "selectButton"); });
        if (period)
            script.then("TDateSpan", [](QWidget *span) { click(span, "LMDBOK"); });
        // Visibility is captured before close, since a closed viewer would read as hidden.
        script.then("TReportF", [&](QWidget *viewer) {
            viewerShown = viewer->isVisible();
            viewer->close();
        });
        // trigger runs through every modal dialog before it returns; the script answers each one
        // as it opens.
        action->trigger();
        // done() is true only if every queued step ran, and failure() says which step went wrong.
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QVERIFY(viewerShown);
        QVERIFY2(p.reportText().contains(title), qPrintable(p.reportText()));
        // An empty list means the command showed no message box at all.
        QCOMPARE(p.prompts.shown(), QStringList());
        // Every table id from 0 up to kTableCount is checked, so a command that leaves any table
        // open fails here.
        for (int t = 0; t < data::kTableCount; ++t) QVERIFY(!p.store->data(TableId(t)));
        QCOMPARE(p.exits, 0);
    }

    // Every command that prints or e-mails customer documents, from the menus, the panel's
    // drop-downs and buttons: the date span or the pick list it asks, then the viewer with the
    // document, or one message to the customer through a real SMTP server and the summary.
    void everyDocumentCommandRunsItsBatch_data()
    {
        // asks is "span" for the date span, or the class name of the pick list; mail says the
        // documents go out by e-mail instead of to the viewer.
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
        // Each entry is either an action or a tool button, tried in that order by the test.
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
        // The optional is declared before the Program, so when one exists it outlives the store
        // and window that send to it.
        std::optional<testsupport::SmtpTestServer> server;
        Program p;
        if (mail) {
            server.emplace();
            QVERIFY(server->port() > 0);
            // Host and port go into the settings held in memory after start-up read them, so the
            // mail commands use this server without the table being changed.
            p.store->settings.MailHost = QStringLiteral("127.0.0.1:%1").arg(server->port());
            p.store->settings.MailAddr = QStringLiteral("shop@example.org");
        }
        p.addSale();
        // With one sale and one estimate on file, every invoice, bill, statement and estimate
        // command has exactly one document for customer 1.
        p.addQuote();
        testsupport::ModalScript script;
        if (asks == QLatin1String("span")) {
            script.then("TDateSpan", [](QWidget *span) { click(span, "LMDBOK"); });
        } else {
            // The record the list opens on, then the list again, cancelled.
            script.then(qPrintable(asks), [](QWidget *list) { click(list, "selectButton"); })
                .then(qPrintable(asks), [](QWidget *list) { click(list, "cancelButton"); });
        }
        // Mail rows open no viewer, so none is queued.
        if (!mail)
            script.then("TReportF", [](QWidget *viewer) { viewer->close(); });
        // Entries not found as actions are taken as panel tool buttons of the same name.
        if (QAction *action = p.window->findChild<QAction *>(entry))
            action->trigger();
        else
            p.window->findChild<QToolButton *>(entry)->click();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        if (mail) {
            const QList<testsupport::ReceivedMail> got = server->messages();
            // Only customer 1 has a document, so exactly one message reaches the server.
            QCOMPARE(got.size(), 1);
            QCOMPARE(got[0].rcptTos, QStringList("ann@example.org"));
            // Each document's subject is the document's title, the same text the print rows look
            // for in the report.
            QCOMPARE(got[0].headers.value(QStringLiteral("Subject")).toString(), title);
            QCOMPARE(p.prompts.shown(),
                     QStringList(QStringLiteral("information: EMail: 1 sent.")));
        } else {
            QVERIFY2(p.reportText().contains(title), qPrintable(p.reportText()));
            QCOMPARE(p.prompts.shown(), QStringList());
        }
        for (int t = 0; t < data::kTableCount; ++t) QVERIFY(!p.store->data(TableId(t)));
    }

    // No sale is added, so the invoice pick list has nothing to offer; the command shows the
    // message instead of opening the list, and no dialog is scripted.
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
        // dialog is empty for no dialog, "span" for two dates and "date" for the single-date form;
        // shows is text the report must contain besides its title.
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
    // Each row adds the sale and the stock, answers the date dialog when there is one, and checks
    // both the title and the expected figure.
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
        // It starts true so that a "date" row fails if the dialog never opened and the flag was
        // never set to the real value.
        bool secondDateShown = true;
        testsupport::ModalScript script;
        if (!dialog.isEmpty())
            script.then("TDateSpan", [&](QWidget *span) {
                // Label1 holds the first date's caption, and it changes with the dialog's
                // single-date or span use.
                caption = span->findChild<QLabel *>(QStringLiteral("Label1"))->text();
                // Label2 belongs to the second date; its visibility tells the two uses apart.
                secondDateShown = span->findChild<QWidget *>(QStringLiteral("Label2"))->isVisible();
                click(span, "LMDBOK");
            });
        script.then("TReportF", [&](QWidget *viewer) {
            viewerShown = viewer->isVisible();
            viewer->close();
        });
        // Here, unlike the document test, a missing button fails with the entry name before it is
        // clicked.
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
        // The single-date use recaptions and hides the second date only for that report; the check
        // that follows reads the shared dialog after the report is done.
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

    // The editors' document buttons: without a customer they say so; with one, the document
    // as the boxes stand (a discount typed, not saved) goes to the viewer.
    void editorButtonsPrintTheDocumentOnScreen()
    {
        // Sale and estimate give invoice 1 and estimate 1 to open, so a new invoice gets number 2.
        Program p;
        p.addSale();
        p.addQuote();
        // The window gets a Documents instance, whose invoice editor then carries every document
        // action.
        invoicing::Documents documents;
        p.window->setDocuments(documents);
        // Every document button of the invoice editor has its work now.
        for (auto action : {invoicing::DocumentAction::Print, invoicing::DocumentAction::EMail,
                            invoicing::DocumentAction::PackingList,
                            invoicing::DocumentAction::Labels,
                            invoicing::DocumentAction::ProcessCard})
            QVERIFY(p.window->documents()->invoiceEditor().hasAction(action));
        QString printed, packing;
        // The window is made active first so the box can take focus; selectAll makes the typed
        // text replace what the box held.
        auto type = [](QWidget *w, const char *name, const QString &text) {
            auto *box = w->findChild<QLineEdit *>(QLatin1String(name));
            if (!w->isActiveWindow()) QApplication::setActiveWindow(w);
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, text);
        };
        {
            // A new invoice: without a customer it says so; with one chosen, the unsaved
            // invoice is printed under the number the editor shows. Cancel on a new invoice
            // ends the loop.
            QString shownNumber, unsaved;
            testsupport::ModalScript script;
            // newButton opens an empty invoice editor with no customer.
            script.then("TPickInv", [](QWidget *list) { click(list, "newButton"); })
                .then("TInvoice", [&](QWidget *editor) {
                    // With no customer chosen, Print only shows the message that the test compares
                    // later, and the editor stays open for the next step.
                    click(editor, "BtnPrint");
                    // The number is read while the invoice is still unsaved; it is checked to be 2
                    // after invoice 1.
                    shownNumber = editor->findChild<QLineEdit *>(QStringLiteral("number"))->text();
                    // The bill-to button opens the customer pick list, whose select chooses Abbot
                    // for the unsaved invoice.
                    static_cast<TInvoice *>(editor)->billToButton()->click();
                })
                .then("TPickCust", [&](QWidget *list) { click(list, "selectButton"); })
                .then("TInvoice", [](QWidget *editor) { click(editor, "BtnPrint"); })
                .then("TReportF", [&](QWidget *viewer) {
                    unsaved = p.reportText();
                    viewer->close();
                })
                .then("TInvoice", [](QWidget *editor) { click(editor, "BtnCancel"); });
            p.window->findChild<QAction *>(QStringLiteral("actInvoicesEdit"))->trigger();
            QVERIFY2(script.done(), qPrintable(script.failure()));
            QCOMPARE(p.prompts.shown(),
                     QStringList("information: Customer must be selected to print"));
            // The number is trimmed because the box may pad it.
            QCOMPARE(shownNumber.trimmed(), QStringLiteral("2"));
            QVERIFY2(unsaved.contains(QStringLiteral("Invoice No:  2")), qPrintable(unsaved));
            QVERIFY(unsaved.contains(QStringLiteral("Abbot")));
            // Cleared so the prompts of this first part do not carry into the rest of the test.
            p.prompts.clear();
        }
        testsupport::ModalScript script;
        script.then("TPickInv", [](QWidget *list) { click(list, "selectButton"); })
            .then("TInvoice", [&](QWidget *editor) {
                // The discount is typed but never saved, since the editor is later left with
                // Cancel.
                type(editor, "Discount", QStringLiteral("10"));
                click(editor, "BtnPrint");
            })
            .then("TReportF", [&](QWidget *viewer) {
                printed = p.reportText();
                viewer->close();
            })
            .then("TInvoice", [](QWidget *editor) { click(editor, "BtnPackingList"); })
            .then("TReportF", [&](QWidget *viewer) {
                packing = p.reportText();
                viewer->close();
            })
            .then("TInvoice", [](QWidget *editor) { click(editor, "BtnCancel"); })
            .then("TPickInv", [](QWidget *list) { click(list, "cancelButton"); });
        p.window->findChild<QAction *>(QStringLiteral("actInvoicesEdit"))->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        // The existing invoice the list opens on is number 1.
        QVERIFY2(printed.contains(QStringLiteral("Invoice No:  1")), qPrintable(printed));
        QVERIFY(printed.contains(QStringLiteral("10.00% Discount:")));
        // Ten percent of the line's 2 x 3.00 = 6.00 is 0.60, shown as a deduction.
        QVERIFY(printed.contains(QStringLiteral("-0.60")));
        QVERIFY(packing.contains(QStringLiteral("Packing List")));
        // The packing list leaves out money, so the typed discount does not show on it.
        QVERIFY(!packing.contains(QStringLiteral("Discount")));
        // Nothing was stored: the invoice has no discount in the table.
        QVERIFY(p.store->OpenINV7());
        // The first invoice record is invoice 1, the only sale; its stored discount is still 0
        // after the typed 10 and Cancel.
        d4top(p.store->data(TableId::INV7));
        p.store->LoadINV7();
        QCOMPARE(p.store->invoice.Discount, 0.0);
        p.store->closeAll();

        QString estimate;
        testsupport::ModalScript quotes;
        // The estimate editor is driven the same way: pick, print, cancel, then the list again,
        // cancelled.
        quotes.then("TPickEst", [](QWidget *list) { click(list, "selectButton"); })
            .then("TEstimate", [](QWidget *editor) { click(editor, "BtnPrint"); })
            .then("TReportF", [&](QWidget *viewer) {
                estimate = p.reportText();
                viewer->close();
            })
            .then("TEstimate", [](QWidget *editor) { click(editor, "BtnCancel"); })
            .then("TPickEst", [](QWidget *list) { click(list, "cancelButton"); });
        p.window->findChild<QAction *>(QStringLiteral("actEstimatesEdit"))->trigger();
        QVERIFY2(quotes.done(), qPrintable(quotes.failure()));
        QVERIFY2(estimate.contains(QStringLiteral("Estimate No:  1")), qPrintable(estimate));
    }

    // Cancel in the date span must end the command before any report is built or any message
    // shown.
    void cancelInTheDateSpanShowsNoReport()
    {
        Program p;
        p.addSale();
        testsupport::ModalScript script;
        script.then("TDateSpan", [](QWidget *span) { click(span, "LMDBCancel"); });
        p.window->findChild<QAction *>(QStringLiteral("actSalesSummary"))->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(p.prompts.shown(), QStringList());
        // An empty report script means no report was produced for the viewer.
        QVERIFY(p.window->reports().state().script.isEmpty());
        // INV7 is checked closed after the cancelled Sales Summary.
        QVERIFY(!p.store->data(TableId::INV7));
    }

    // No sale is added, so the period accepted unchanged holds no payment.
    void anEmptyPeriodSaysSoAndShowsNoReport()
    {
        Program p;
        testsupport::ModalScript script;
        script.then("TDateSpan", [](QWidget *span) { click(span, "LMDBOK"); });
        p.window->findChild<QAction *>(QStringLiteral("actIncomeSummary"))->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(p.prompts.shown(),
                 QStringList(QStringLiteral("information: No Payments within selected dates.")));
        // As after Cancel, no report script is left behind.
        QVERIFY(p.window->reports().state().script.isEmpty());
    }

    // ---- Customer profile, bulk e-mail and the deletion of customers ----

    // Customers 1 .. n of group 1 ("Retail"), each with an address and postal codes running
    // the other way, after the sale of addSale() to customer 1.
    static void addRetailCustomers(Program &p, int n)
    {
        // GROUPS is opened here as well because the customers added below belong to group 1.
        QVERIFY(p.store->OpenCUST6() && p.store->OpenGROUPS());
        testsupport::addGroup(*p.store, 1, QStringLiteral("Retail"));
        // Numbering starts at 2 because addSale already made customer 1.
        for (int c = 2; c <= n; ++c) {
            // Postal code is 90000 - c, so customer 2 gets 89998 and customer 45 gets 89955;
            // higher numbers get lower codes, which gives the bulk e-mail test its order.
            testsupport::addCustomer(*p.store, c, QStringLiteral("C%1").arg(c), 1,
                                     QString::number(90000 - c));
            // Each address is unique, c followed by the customer number, so the mail test can
            // count distinct recipients.
            p.store->customer.email = QStringLiteral("c%1@example.org").arg(c);
            p.store->StoreCUST6();
        }
        p.store->closeAll();
    }

    void everyProfileEntryRunsTheProfile_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("groups");
        QTest::newRow("menu, customers") << "actProfileCustomers" << false;
        QTest::newRow("menu, groups") << "actProfileGroups" << true;
        QTest::newRow("drop-down, customers")
            << "btnReportCustomerProfile_actProfileCustomers" << false;
        QTest::newRow("drop-down, groups") << "btnReportCustomerProfile_actProfileGroups" << true;
    }
    // The customer entries pick one customer through the list; the group entries run the group
    // chooser over all groups.
    void everyProfileEntryRunsTheProfile()
    {
        QFETCH(QString, entry);
        QFETCH(bool, groups);
        Program p;
        p.addSale();
        // n = 2 adds only C2, giving two customers to tell the two runs apart.
        addRetailCustomers(p, 2);
        QAction *action = p.window->findChild<QAction *>(entry);
        QVERIFY(action && action->isEnabled());
        testsupport::ModalScript script;
        if (groups) {
            script.then("TMultGroup", [](QWidget *chooser) {
                // BtnAll selects every group before BtnRun starts the profile.
                click(chooser, "BtnAll");
                click(chooser, "BtnRun");
            });
        } else {
            // The list opens again after the selected customer's profile; Cancel ends it.
            script.then("TPickCust", [](QWidget *list) { click(list, "selectButton"); })
                .then("TPickCust", [](QWidget *list) { click(list, "cancelButton"); });
        }
        script.then("TReportF", [](QWidget *viewer) { viewer->close(); });
        action->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        const QString text = p.reportText();
        QVERIFY2(text.contains(QStringLiteral("Customer Profile")), qPrintable(text));
        // The customer the list opens on (Abbot, first by name), or both of the group.
        QVERIFY2(text.contains(QStringLiteral("Cust#: 1  Group: Retail")), qPrintable(text));
        // C2 is reached only through its group, so it appears only in the group rows.
        QCOMPARE(text.contains(QStringLiteral("Cust#: 2  Group: Retail")), groups);
        QCOMPARE(p.prompts.shown(), QStringList());
        for (int t = 0; t < data::kTableCount; ++t) QVERIFY(!p.store->data(TableId(t)));
    }

    // 45 addresses: the user writes the first message for 20 in the e-mail dialog; the other
    // 25 go with it, each address in a message of its own, to a real SMTP server.
    void composeBulkEMailSendsToEveryAddressOfTheGroups_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("menu") << "actComposeBulkEMail";
        QTest::newRow("drop-down") << "btnReportBulkMail_actComposeBulkEMail";
    }
    void composeBulkEMailSendsToEveryAddressOfTheGroups()
    {
        QFETCH(QString, entry);
        // The server is made before the Program, so it outlives the store that sends to it.
        testsupport::SmtpTestServer server;
        QVERIFY(server.port() > 0);
        Program p;
        p.store->settings.MailHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
        p.store->settings.MailAddr = QStringLiteral("shop@example.org");
        p.addSale();
        addRetailCustomers(p, 45);
        // -1 tells a dialog that never opened apart from an empty To box.
        int shownTo = -1;
        testsupport::ModalScript script;
        script.then("TMultGroup", [](QWidget *chooser) { click(chooser, "BtnRun"); })
            .then("TEMailF", [&](QWidget *dialog) {
                auto *email = static_cast<TEMailF *>(dialog);
                shownTo = email->toBox()->count();
                QTest::keyClicks(email->subjectBox(), QStringLiteral("Opening hours"));
                QTest::keyClicks(email->bodyBox(), QStringLiteral("We open at eight."));
                email->sendButton()->click();
            });
        p.window->findChild<QAction *>(entry)->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(shownTo, 20);
        const QList<testsupport::ReceivedMail> got = server.messages();
        // Every address gets a message of its own, so 45 messages arrive for 45 addresses.
        QCOMPARE(got.size(), 45);
        // A set of recipients proves the 45 messages went to 45 different addresses, none twice.
        QSet<QString> to;
        for (const testsupport::ReceivedMail &m : got) {
            QCOMPARE(m.rcptTos.size(), 1);
            to.insert(m.rcptTos[0]);
            QCOMPARE(m.headers.value(QStringLiteral("Subject")).toString(),
                     QStringLiteral("Opening hours"));
            QCOMPARE(m.body.trimmed(), QStringLiteral("We open at eight."));
        }
        QCOMPARE(to.size(), 45);
        QVERIFY(to.contains(QStringLiteral("ann@example.org")));
        // Postal-code order: customer 1 has none, customer 2 the highest.
        QCOMPARE(got.front().rcptTos[0], QStringLiteral("ann@example.org"));
        QCOMPARE(got[1].rcptTos[0], QStringLiteral("c45@example.org"));
        QCOMPARE(got.back().rcptTos[0], QStringLiteral("c2@example.org"));
        QCOMPARE(p.prompts.shown(), QStringList(QStringLiteral("information: EMail: 45 sent.")));
        // The status line is empty once the run has finished.
        QCOMPARE(p.window->status().text(), QString());
        for (int t = 0; t < data::kTableCount; ++t) QVERIFY(!p.store->data(TableId(t)));
    }

    // The first message fails at its third address (the server refuses it): the dialog stays
    // open, the user gives up, and the run ends saying what went and what did not.
    void bulkEMailWhoseFirstMessageFailsEndsTheRun()
    {
        // c44 is third in postal-code order: ann (no code), c45 (89955), then c44 (89956).
        testsupport::SmtpTestServer::Config config;
        config.refuse = {QStringLiteral("c44@example.org")};
        testsupport::SmtpTestServer server(config);
        QVERIFY(server.port() > 0);
        Program p;
        p.store->settings.MailHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
        p.store->settings.MailAddr = QStringLiteral("shop@example.org");
        p.addSale();
        addRetailCustomers(p, 45);
        bool stayedOpen = false;
        testsupport::ModalScript script;
        script.then("TMultGroup", [](QWidget *chooser) { click(chooser, "BtnRun"); })
            .then("TEMailF", [&](QWidget *dialog) {
                auto *email = static_cast<TEMailF *>(dialog);
                QTest::keyClicks(email->subjectBox(), QStringLiteral("Opening hours"));
                email->sendButton()->click();
                // Read straight after Send, because the failed first message leaves the dialog up
                // for the user.
                stayedOpen = email->isVisible();
                email->cancelButton()->click();
            });
        p.window->findChild<QAction *>(QStringLiteral("actComposeBulkEMail"))->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QVERIFY(stayedOpen);
        // ann and c45 went before c44 was refused, so two messages arrived.
        QCOMPARE(server.messages().size(), 2);
        QCOMPARE(p.prompts.shown().size(), 2);
        QVERIFY2(p.prompts.shown()[0].contains(QStringLiteral("c44@example.org")),
                 qPrintable(p.prompts.shown()[0]));
        // 45 addresses less the 2 sent leaves 43 not reached, c44 among them.
        QCOMPARE(p.prompts.shown()[1],
                 QStringLiteral("information: EMail: 2 sent.\r\nThe first message was not sent "
                                "to every address, so the run stopped: 43 more addresses were "
                                "not reached."));
        for (int t = 0; t < data::kTableCount; ++t) QVERIFY(!p.store->data(TableId(t)));
    }

    // File Maintenance, "Delete Customers": the date span in its single-date use, then the
    // deletion; the dialog reads as before afterwards.
    void deleteCustomersAsksForOneDateAndRestoresTheDialog()
    {
        Program p;
        p.addSale();
        addRetailCustomers(p, 2);
        // The dialog is expected to offer the date 365 days before the clock's today.
        const QDate yearAgo = core::Clock::current().today().addDays(-365);
        QString title, caption;
        bool secondShown = true;
        QDate offered;
        testsupport::ModalScript script;
        // The cast reaches the dialog's own labels and pickers, which the single-date use changes.
        script.then("TDateSpan", [&](QWidget *dialog) {
            auto *span = static_cast<reports::TDateSpan *>(dialog);
            title = span->windowTitle();
            caption = span->Label1->text();
            // The second date counts as shown if either its picker or its label is visible.
            secondShown = span->DateTimePicker2->isVisible() || span->Label2->isVisible();
            offered = span->DateTimePicker1->date();
            click(span, "LMDBOK");
        });
        p.window->findChild<QAction *>(QStringLiteral("actDeleteCustomers"))->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(title, QStringLiteral("Delete Customers"));
        QCOMPARE(caption, QStringLiteral("Delete If No Order After"));
        QVERIFY(!secondShown);
        QCOMPARE(offered, yearAgo);
        // Customer 2 has no invoice; customer 1 bought today.
        QCOMPARE(p.prompts.shown().size(), 1);
        // The message names the copy of the customer file made before deleting, under the store's
        // directory.
        QVERIFY2(p.prompts.shown()[0].startsWith(
                     QStringLiteral("information: 1 Customers Deleted\r\nThe customer file as "
                                    "it was before is in ") +
                     p.dir.path() + QStringLiteral("/before-customer-deletion-")),
                 qPrintable(p.prompts.shown()[0]));
        QVERIFY(p.store->OpenCUST6());
        // Of customers 1 and 2, only 1, with today's invoice, remains.
        QCOMPARE(d4recCountDo(p.store->data(TableId::CUST6)), 1L);
        p.store->closeAll();
        // The dialog is shared with the reports; the checks below use isHidden rather than
        // isVisible because it is closed now and would read as invisible either way.
        reports::TDateSpan &span = p.window->reports().dateSpan();
        QCOMPARE(span.windowTitle(), QStringLiteral("Date Span"));
        QCOMPARE(span.Label1->text(), QStringLiteral("Print Beginning"));
        QVERIFY(!span.DateTimePicker2->isHidden() && !span.Label2->isHidden());
    }
};

// QTEST_MAIN makes the application object and runs each private slot in turn; the moc include
// gives the class its Q_OBJECT code.
QTEST_MAIN(ReportCommandsTest)
#include "ReportCommandsTest.moc"
