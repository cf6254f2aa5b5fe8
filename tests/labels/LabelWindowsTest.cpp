// The print dialog TLabPrint and the invoice address label dialog TInvLab as a user meets
// them, over a real data directory; and the invoice editor's label run through them.

#include "KeptPrinter.h"
#include "support/ModalScript.h"

#include "core/Clock.h"
#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "data/FieldValues.h"
#include "data/Maintenance.h"
#include "invoicing/Documents.h"
#include "labels/InvLabU.h"
#include "labels/LabPrintU.h"
#include "labels/LabelWindows.h"
#include "masters/MultGroupU.h"
#include "reports/ReportRun.h"
#include "reports/ReportState.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <filesystem>

using data::TableId;
using labels::InvoiceLabelOption;
namespace stdfs = std::filesystem;

namespace {

// The report windows a label run reaches: none is expected in these tests.
class NoReportUi final : public reports::ReportUi
{
public:
    bool chooseDateSpan(reports::ReportState &) override { return false; }
    bool chooseSingleDate(reports::ReportState &, const QString &, const QString &) override
    {
        return false;
    }
    bool pickProduct() override { return false; }
    bool pick(masters::PickTable) override { return false; }
    mail::MailSender::Outcome sendMail(const mail::MailMessage &) override
    {
        return mail::MailSender::Outcome::Failed;
    }
    void showViewer(reports::ReportState &) override {}
};

void type(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

} // namespace

class LabelWindowsTest : public QObject
{
    Q_OBJECT

    // A copy of the supplied tables with three stocks, stored out of name order, and the
    // settings record loaded.
    struct Data
    {
        QTemporaryDir dir;
        core::ScriptedPrompts prompts;
        int exits = 0;
        std::unique_ptr<data::DataStore> store;

        Data()
        {
            for (auto &e : stdfs::directory_iterator(QUILLORY_SUPPLIED_DATA))
                stdfs::copy_file(e.path(),
                                 stdfs::path(dir.path().toStdString()) / e.path().filename());
            store = std::make_unique<data::DataStore>(dir.path(), prompts, [this] { ++exits; });
            store->startEngine();
            core::RecordingStatus quiet;
            data::RebuildIndexes(*store, quiet, true);
            store->OpenQLR3A();
            d4top(store->data(TableId::QLR3A));
            store->LoadQLR3A();
            store->closeAll();
            store->OpenLABELS();
            addStock(QStringLiteral("Zeta 1-up"), 1);
            addStock(QStringLiteral("Alpha 3-up"), 3);
            addStock(QStringLiteral("Mid 2-up"), 2);
            store->closeAll();
        }
        void addStock(const QString &name, int across)
        {
            d4appendBlank(store->data(TableId::LABELS));
            store->label = {name, {25, 25, 25, 25, 200, 100, 10, 0}, across, false};
            store->StoreLABELS();
        }
        // The settings record as stored, read afresh.
        QString stored(const char *field)
        {
            store->OpenQLR3A();
            d4top(store->data(TableId::QLR3A));
            const QString value = data::getText(store->field(
                TableId::QLR3A, data::tableDef(TableId::QLR3A).fieldIndex(field)));
            store->close(TableId::QLR3A);
            return value.trimmed();
        }
    };

    // Shows the dialog over LABELS, lets `act` work on it, and returns what run() returned.
    static bool show(Data &d, TLabPrint &dialog, labels::PrintChoice &choice,
                     const std::function<void(TLabPrint &)> &act, bool printer = true)
    {
        d.store->OpenLABELS();
        testsupport::ModalScript script;
        script.then("TLabPrint", [&](QWidget *) { act(dialog); });
        const bool ok = dialog.run(choice, printer);
        d.store->close(TableId::LABELS);
        if (!script.done())
            QTest::qFail(qPrintable(script.failure()), __FILE__, __LINE__);
        return ok;
    }

private slots:
    void opensOnTheDefaultStock_data()
    {
        QTest::addColumn<QString>("defaultStock");
        QTest::addColumn<QString>("selected");
        QTest::newRow("the default") << "Mid 2-up" << "Mid 2-up";
        QTest::newRow("padded as stored") << "Mid 2-up      " << "Mid 2-up";
        QTest::newRow("a name that matches none") << "Gone 4-up" << "Alpha 3-up";
        QTest::newRow("none yet") << "" << "Alpha 3-up";
    }
    void opensOnTheDefaultStock()
    {
        QFETCH(QString, defaultStock);
        QFETCH(QString, selected);
        Data d;
        d.store->settings.LabID = defaultStock;
        TLabPrint dialog(*d.store);
        labels::PrintChoice choice;
        QStringList names;
        QString current, focus, column, row, loaded;
        bool toPrinter = false;
        show(d, dialog, choice, [&](TLabPrint &w) {
            QCOMPARE(w.windowTitle(), QStringLiteral("Print Labels"));
            for (int i = 0; i < w.stockList()->count(); ++i)
                names << w.stockList()->itemText(i);
            current = w.stockList()->currentText();
            loaded = d.store->label.Name.trimmed();
            column = w.columnBox()->text();
            row = w.rowBox()->text();
            focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                : QString();
            toPrinter = w.printerTarget()->isChecked();
            w.cancelButton()->click();
        });
        QCOMPARE(names, QStringList({"Alpha 3-up", "Mid 2-up", "Zeta 1-up"}));
        QCOMPARE(current, selected);
        QCOMPARE(loaded, selected);
        QCOMPARE(column, QStringLiteral("1"));
        QCOMPARE(row, QStringLiteral("1"));
        QCOMPARE(focus, QStringLiteral("StartColumn"));
        QVERIFY(toPrinter);
    }

    // The column's arrows stay within 1 and the chosen stock's labels across; leaving the box
    // brings a typed number within them.
    void startingColumnLimits()
    {
        Data d;
        d.store->settings.LabID = QStringLiteral("Alpha 3-up");
        TLabPrint dialog(*d.store);
        labels::PrintChoice choice;
        QStringList seen;
        show(d, dialog, choice, [&](TLabPrint &w) {
            auto note = [&] { seen << w.columnBox()->text(); };
            for (int i = 0; i < 3; ++i) {
                w.columnUp()->click();
                note();
            }
            for (int i = 0; i < 4; ++i) {
                w.columnDown()->click();
                note();
            }
            const struct
            {
                const char *typed, *left;
            } typed[] = {{"7", "3"}, {"", "1"}, {"0", "1"}, {"2", "2"}};
            for (const auto &t : typed) {
                type(w.columnBox(), QLatin1String(t.typed));
                w.rowBox()->setFocus();
                QApplication::processEvents();
                seen << QLatin1String(t.left) + u'=' + w.columnBox()->text();
            }
            // A 2-across stock: up from 2 stays at 2.
            w.stockList()->setCurrentIndex(1);
            w.columnUp()->click();
            note();
            // Enter moves on to the row.
            w.columnBox()->setFocus();
            QTest::keyClick(w.columnBox(), Qt::Key_Return);
            seen << QApplication::focusWidget()->objectName();
            w.cancelButton()->click();
        });
        QCOMPARE(seen, QStringList({"2", "3", "3", "2", "1", "1", "1", "3=3", "1=1", "1=1",
                                    "2=2", "2", "StartRow"}));
    }

    // The row's down arrow adds one, its up arrow takes one away, never below 1; leaving an
    // empty or zero row makes it 1. Two digits at most.
    void startingRowLimits()
    {
        Data d;
        TLabPrint dialog(*d.store);
        labels::PrintChoice choice;
        QStringList seen;
        show(d, dialog, choice, [&](TLabPrint &w) {
            w.rowDown()->click();
            w.rowDown()->click();
            seen << w.rowBox()->text();
            for (int i = 0; i < 3; ++i)
                w.rowUp()->click();
            seen << w.rowBox()->text();
            for (const char *t : {"", "0", "42", "123"}) {
                type(w.rowBox(), QLatin1String(t));
                w.columnBox()->setFocus();
                QApplication::processEvents();
                seen << w.rowBox()->text();
            }
            w.cancelButton()->click();
        });
        QCOMPARE(seen, QStringList({"3", "1", "1", "1", "42", "12"}));
    }

    // OK returns the stock, its position limited to it, and makes a newly chosen stock the
    // default, writing the settings record; choosing the default again writes nothing.
    void okChoosesAndRemembersTheStock()
    {
        Data d;
        d.store->settings.LabID = QStringLiteral("Mid 2-up");
        d.store->writeSettings();
        // Held in memory only: a write of the settings record would store it.
        d.store->settings.Company = QStringLiteral("Not yet stored");
        TLabPrint dialog(*d.store);
        labels::PrintChoice choice;
        bool ok = show(d, dialog, choice, [](TLabPrint &w) {
            type(w.rowBox(), QStringLiteral("4"));
            w.okButton()->click();
        });
        QVERIFY(ok);
        QCOMPARE(choice.stock.Name.trimmed(), QStringLiteral("Mid 2-up"));
        QCOMPARE(choice.row, 4);
        QVERIFY(choice.pdfFile.isEmpty());
        QVERIFY(d.stored("Company") != QStringLiteral("Not yet stored"));

        ok = show(d, dialog, choice, [](TLabPrint &w) {
            w.stockList()->setCurrentIndex(2);  // Zeta 1-up
            // Typed and not left: OK limits it.
            type(w.columnBox(), QStringLiteral("5"));
            w.okButton()->click();
        });
        QVERIFY(ok);
        QCOMPARE(choice.stock.Name.trimmed(), QStringLiteral("Zeta 1-up"));
        QCOMPARE(choice.stock.NAcross, 1);
        QCOMPARE(choice.column, 1);
        QCOMPARE(choice.row, 1);
        QCOMPARE(d.store->settings.LabID.trimmed(), QStringLiteral("Zeta 1-up"));
        QCOMPARE(d.stored("LabID"), QStringLiteral("Zeta 1-up"));
        QCOMPARE(d.stored("Company"), QStringLiteral("Not yet stored"));
        QCOMPARE(d.prompts.shown(), QStringList());
    }

    // Cancel and the window's close button cancel the run and change nothing; so does OK with
    // no stock to choose.
    void cancelling()
    {
        Data d;
        d.store->settings.LabID = QStringLiteral("Mid 2-up");
        TLabPrint dialog(*d.store);
        labels::PrintChoice choice;
        QVERIFY(!show(d, dialog, choice, [](TLabPrint &w) {
            w.stockList()->setCurrentIndex(0);
            w.cancelButton()->click();
        }));
        QVERIFY(!show(d, dialog, choice, [](TLabPrint &w) {
            w.stockList()->setCurrentIndex(0);
            w.close();
        }));
        QCOMPARE(d.store->settings.LabID, QStringLiteral("Mid 2-up"));
        d.store->OpenLABELS();
        d4zap(d.store->data(TableId::LABELS), 1, 100);
        d.store->closeAll();
        int count = -1;
        QVERIFY(!show(d, dialog, choice, [&](TLabPrint &w) {
            count = w.stockList()->count();
            w.okButton()->click();
        }));
        QCOMPARE(count, 0);
        QCOMPARE(d.prompts.shown(), QStringList());
    }

    // "PDF file" asks for the file at OK (".pdf" added); a cancelled file dialog keeps the
    // print dialog open. Without a printer only the file can be chosen.
    void pdfFileTarget()
    {
        Data d;
        TLabPrint dialog(*d.store);
        labels::PrintChoice choice;
        d.prompts.answerText(QString());  // the first file dialog is cancelled
        d.prompts.answerText(d.dir.filePath(QStringLiteral("sheet")));
        bool stayed = false;
        const bool ok = show(d, dialog, choice, [&](TLabPrint &w) {
            w.pdfTarget()->click();
            w.okButton()->click();
            stayed = w.isVisible();
            w.okButton()->click();
        });
        QVERIFY(ok);
        QVERIFY(stayed);
        QCOMPARE(choice.pdfFile, d.dir.filePath(QStringLiteral("sheet.pdf")));
        QCOMPARE(d.prompts.shown(), QStringList({"save: Print Labels to PDF",
                                                 "save: Print Labels to PDF"}));

        bool printerEnabled = true, pdfChecked = false;
        show(d, dialog, choice, [&](TLabPrint &w) {
            printerEnabled = w.printerTarget()->isEnabled();
            pdfChecked = w.pdfTarget()->isChecked();
            w.cancelButton()->click();
        }, false);
        QVERIFY(!printerEnabled);
        QVERIFY(pdfChecked);
    }

    // TInvLab: its text and options; the first option whenever it opens; OK or the close
    // button return the option chosen.
    void invoiceLabelDialog()
    {
        TInvLab dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Print Invoice Address Labels"));
        QVERIFY(dialog.findChild<QLabel *>()->text() ==
                QStringLiteral("Select which address labels you want to print"));
        QCOMPARE(dialog.option(InvoiceLabelOption::Both)->text(),
                 QStringLiteral("Billing Address + Shipping Address (if different)"));
        QCOMPARE(dialog.option(InvoiceLabelOption::BillingOnly)->text(),
                 QStringLiteral("Billing Address Only"));
        QCOMPARE(dialog.option(InvoiceLabelOption::ShippingOnly)->text(),
                 QStringLiteral("Shipping Address Only"));
        const struct
        {
            InvoiceLabelOption click;
            bool byClose;
        } rows[] = {{InvoiceLabelOption::ShippingOnly, false},
                    {InvoiceLabelOption::BillingOnly, true},
                    {InvoiceLabelOption::Both, false}};
        for (const auto &r : rows) {
            bool firstChecked = false;
            testsupport::ModalScript script;
            script.then("TInvLab", [&](QWidget *w) {
                firstChecked = dialog.option(InvoiceLabelOption::Both)->isChecked();
                dialog.option(r.click)->click();
                if (r.byClose)
                    w->close();
                else
                    dialog.okButton()->click();
            });
            QCOMPARE(dialog.choose(), r.click);
            QVERIFY2(script.done(), qPrintable(script.failure()));
            QVERIFY(firstChecked);
        }
    }

    // The invoice editor's run: the dialog says "Billing and Shipping Addresses" while it
    // shows, and "Billing + Shipping Address (if different)" from then on, in the menus' run
    // too. The labels are the lists on screen.
    void invoiceEditorLabels()
    {
        Data d;
        testsupport::KeptRecordingPrinter printer;
        reports::ReportState state;
        state.printer = &printer;
        state.reportFont = QFont(QStringLiteral("Sans"), 10);
        core::RecordingStatus status;
        NoReportUi reportUi;
        TMultGroup groups(*d.store);
        LabelWindows windows(*d.store, state, status, reportUi, groups, nullptr);
        invoicing::CurrentInvoice invoice;
        invoice.billTo = {QStringLiteral("Ann Abbot"), QStringLiteral("1 Elm St")};
        invoice.shipTo = {QStringLiteral("Dock 4")};

        QStringList captions;
        testsupport::ModalScript script;
        script.then("TInvLab", [&](QWidget *) {
            captions << windows.invoiceDialog().bothCaption();
            windows.invoiceDialog().option(InvoiceLabelOption::ShippingOnly)->click();
            windows.invoiceDialog().okButton()->click();
        });
        script.then("TLabPrint", [&](QWidget *) { windows.printDialog().okButton()->click(); });
        script.then("TInvLab", [&](QWidget *) {
            captions << windows.invoiceDialog().bothCaption();
            windows.invoiceDialog().okButton()->click();
        });
        script.then("TLabPrint", [&](QWidget *) { windows.printDialog().cancelButton()->click(); });
        QCOMPARE(windows.invoiceDialog().bothCaption(),
                 QStringLiteral("Billing Address + Shipping Address (if different)"));
        windows.invoiceOnScreen(invoice);
        QCOMPARE(windows.invoiceDialog().bothCaption(),
                 QStringLiteral("Billing + Shipping Address (if different)"));
        windows.invoicesDated();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(captions, QStringList({"Billing and Shipping Addresses",
                                        "Billing + Shipping Address (if different)"}));
        QCOMPARE(printer.device.recordsOf(QStringLiteral("text")),
                 QStringList(QStringLiteral("text 0 0 |Dock 4|")));
        QCOMPARE(d.prompts.shown(), QStringList());
        for (int t = 0; t < data::kTableCount; ++t)
            QVERIFY(!d.store->data(TableId(t)));
    }
};

QTEST_MAIN(LabelWindowsTest)
#include "LabelWindowsTest.moc"
