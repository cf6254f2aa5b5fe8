// The label commands from the main window: every entry of Reports, Mailing Labels (menu and
// the "Report Generation" panel's drop-down), Invoices "Labels" and its panel button, and
// Estimates "Mailing Labels" and its panel button, each through its real dialogs to labels on
// the current printer.

#include "MainU.h"
#include "ProgramFixture.h"
#include "ReportCommands.h"
#include "labels/KeptPrinter.h"
#include "masters/MasterRecords.h"
#include "support/ModalScript.h"

#include "core/Clock.h"
#include "core/Dates.h"
#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "data/Maintenance.h"
#include "invoicing/EstimateStore.h"
#include "reports/ReportState.h"

#include <QAction>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <filesystem>

namespace stdfs = std::filesystem;
using data::TableId;

class LabelCommandsTest : public QObject
{
    Q_OBJECT

    // The supplied tables with one label stock, a group, customer Abbot with two invoices of
    // today that are partly unpaid, and an estimate; labels go to a recording printer.
    struct Program : testsupport::ProgramOnSuppliedData
    {
        // The window's report state points at this printer, so each test reads what was drawn from
        // its device records.
        testsupport::KeptRecordingPrinter printer;

        Program()
        {
            readSettings([](data::Settings &s) { s.ByCust = true; });
            window->reports().state().printer = &printer;
            window->reports().state().reportFont = QFont(QStringLiteral("Sans"), 10);

            // Both invoices and the estimate are dated with this day number, so date-based
            // commands find them.
            const double today = core::dayFromDate(core::Clock::current().today());
            // The tables have to be open before records can be appended and stored.
            store->OpenLABELS();
            store->OpenGROUPS();
            store->OpenCUST6();
            store->OpenINV7();
            store->OpenEst();
            // The blank record becomes the current record, and StoreLABELS fills it from
            // store->label; the invoices and the estimate below follow the same append-then-store
            // pattern.
            d4appendBlank(store->data(TableId::LABELS));
            store->label = {QStringLiteral("Two across"), {25, 25, 25, 25, 300, 100, 20, 0}, 2,
                            false};
            store->StoreLABELS();
            testsupport::addGroup(*store, 1, QStringLiteral("Retail"));
            testsupport::addCustomer(*store, 1, QStringLiteral("Abbot"), 1, QStringLiteral("12345"));
            d4appendBlank(store->data(TableId::INV7));
            store->invoice = {1, 1, {}, today, {}, 0, 0, 0, 4.5, {}, 1};
            store->StoreINV7();
            d4appendBlank(store->data(TableId::INV7));
            store->invoice = {2, 1, {}, today, {}, 0, 0, 0, 1.0, {}, 1};
            store->StoreINV7();
            d4appendBlank(store->data(TableId::Est));
            store->estimate = {1, 1, {}, today, 0, 0, 0, {}};
            store->StoreEst();
            // Every table is closed, so each command must open what it needs; the test later
            // checks that all of them are closed again.
            store->closeAll();
        }
    };

    // Looks up a push button by object name. If it is missing, QVERIFY2 fails the test and returns
    // from this helper only.
    static void click(QWidget *w, const char *name)
    {
        QPushButton *b = w->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(b, name);
        b->click();
    }

private slots:
    // Each row gives the dialogs expected in order of appearance, the prompts expected, and the
    // number of labels.
    void everyLabelCommandPrintsItsLabels_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("windows");
        QTest::addColumn<QStringList>("shown");
        // Labels for Abbot: one per invoice (past due billing, invoices dated) or one.
        QTest::addColumn<int>("labels");
        const QStringList span = {"TLabPrint", "TDateSpan"};
        const QStringList invoices = {"TInvLab", "TLabPrint", "TDateSpan"};
        // The customer picker appears twice: once to choose the record and once more, to be
        // cancelled.
        const QStringList customers = {"TLabPrint", "TPickCust", "TPickCust"};
        const QStringList groups = {"TLabPrint", "TMultGroup"};
        const QStringList estimates = {"TLabPrint", "TPickEst", "TPickEst"};
        // Only the estimate commands show prompts.
        const QStringList estimateSays = {"information: Files Open", "information: pick next"};
        const struct
        {
            const char *entry;
            QStringList windows;
            QStringList shown;
            int labels;
        } rows[] = {
            {"actLabelsCustomers", customers, {}, 1},
            {"btnReportMailingLabels_actLabelsCustomers", customers, {}, 1},
            {"actLabelsInvoicesDated", invoices, {}, 2},
            {"btnReportMailingLabels_actLabelsInvoicesDated", invoices, {}, 2},
            {"actLabelsPastDue", span, {}, 2},
            {"btnReportMailingLabels_actLabelsPastDue", span, {}, 2},
            {"actLabelsStatements", span, {}, 1},
            {"btnReportMailingLabels_actLabelsStatements", span, {}, 1},
            {"actLabelsGroups", groups, {}, 1},
            {"btnReportMailingLabels_actLabelsGroups", groups, {}, 1},
            {"actInvoicesLabels", invoices, {}, 2},
            {"btnInvoiceLabels", invoices, {}, 2},
            {"actEstimatesMailingLabels", estimates, estimateSays, 1},
            {"btnEstimateLabels", estimates, estimateSays, 1},
        };
        // Each row is named after its entry's object name, so a failure names the command.
        for (const auto &r : rows)
            QTest::newRow(r.entry) << QString::fromLatin1(r.entry) << r.windows << r.shown
                                   << r.labels;
    }
    void everyLabelCommandPrintsItsLabels()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, windows);
        QFETCH(QStringList, shown);
        QFETCH(int, labels);
        // A fresh program per row, so no row sees another row's records or printer output.
        Program p;
        // The script answers modal dialogs in the order listed; done() is false if one is missing
        // or another appears.
        testsupport::ModalScript script;
        // Shared between the two picker steps: the first presses select, the second cancel.
        bool listed = false;
        for (const QString &w : windows) {
            const QByteArray name = w.toLatin1();
            if (w == QLatin1String("TLabPrint") || w == QLatin1String("TInvLab")) {
                script.then(name.constData(), [](QWidget *d) { click(d, "BtnOK"); });
            } else if (w == QLatin1String("TDateSpan")) {
                script.then(name.constData(), [](QWidget *d) { click(d, "LMDBOK"); });
            } else if (w == QLatin1String("TMultGroup")) {
                script.then(name.constData(), [](QWidget *d) {
                    click(d, "BtnAll");
                    click(d, "BtnRun");
                });
            } else {
                // The record the list opens on, then the list again, cancelled.
                script.then(name.constData(), [&listed](QWidget *d) {
                    click(d, listed ? "cancelButton" : "selectButton");
                    listed = true;
                });
            }
        }
        // Entries are QAction names or panel QToolButton names; actions are tried first.
        if (QAction *action = p.window->findChild<QAction *>(entry)) {
            QVERIFY(action->isEnabled());
            action->trigger();
        } else {
            QToolButton *button = p.window->findChild<QToolButton *>(entry);
            QVERIFY2(button, qPrintable(entry));
            QVERIFY(button->isEnabled());
            button->click();
        }
        QVERIFY2(script.done(), qPrintable(script.failure()));
        // The first label is drawn at 0 0; a second one, when expected, at 320 0 on the same row.
        QStringList expected = {QStringLiteral("text 0 0 |Abbot  12345|")};
        if (labels == 2)
            expected << QStringLiteral("text 320 0 |Abbot  12345|");
        QCOMPARE(p.printer.device.recordsOf(QStringLiteral("text")), expected);
        // A single "end" record shows that all labels went out as one job.
        QCOMPARE(p.printer.device.records().count(QStringLiteral("end")), 1);
        QCOMPARE(p.prompts.shown(), shown);
        // The command must leave every table closed.
        for (int t = 0; t < data::kTableCount; ++t)
            QVERIFY(!p.store->data(TableId(t)));
        // The command must not make the program exit.
        QCOMPARE(p.exits, 0);
    }

    // Without a label stock every label command says so and prints nothing.
    void noLabelStock()
    {
        Program p;
        p.store->OpenLABELS();
        // Zapping records 1 to 10 removes the single label stock record added by Program.
        d4zap(p.store->data(TableId::LABELS), 1, 10);
        p.store->closeAll();
        p.window->findChild<QAction *>(QStringLiteral("actLabelsGroups"))->trigger();
        QCOMPARE(p.prompts.shown(),
                 QStringList(QStringLiteral("information: Label Stock has not been defined. "
                                            "Choose Setup - Labels to define label stock.")));
        // Nothing at all reaches the printer, not even an empty job.
        QVERIFY(p.printer.device.records().isEmpty());
    }
};

// QTEST_MAIN supplies the main function that runs every private slot, with each data row in turn.
QTEST_MAIN(LabelCommandsTest)
#include "LabelCommandsTest.moc"
