// Photographs windows of the program for the README: each window is opened on a data
// directory as a command opens it, grabbed as it is drawn, and closed again.
//
//   screens DATA_DIR OUT_DIR
//
// Run it under a real X server (scripts/screenshots uses Xvfb); the data directory should hold
// demo data (gendata).

#include "DocumentWindows.h"

#include "CardScreens.h"
#include "MasterWindows.h"
#include "QtPrompts.h"
#include "ReportScreens.h"

#include "core/Status.h"
#include "data/DataStore.h"
#include "invoicing/DefTaxU.h"
#include "invoicing/Documents.h"
#include "invoicing/StationaryU.h"
#include "invoicing/EstimateU.h"
#include "invoicing/InvoiceU.h"
#include "invoicing/InvoiceStore.h"
#include "invoicing/ItemDefU.h"
#include "invoicing/ItemRows.h"
#include "invoicing/Arithmetic.h"
#include "masters/CustomerU.h"
#include "masters/ProdDefU.h"
#include "reports/DateSpanU.h"
#include "reports/ReportState.h"
#include "reports/ReportU.h"
#include "reports/RptUtil.h"
#include "reports/ScriptFile.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Grabs the active modal window into OUT/name.png once it has been drawn, then closes it.
void grabNextWindow(const QString &path)
{
    QTimer::singleShot(700, [path] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w) {
            std::fprintf(stderr, "screens: no window for %s\n", qPrintable(path));
            return;
        }
        if (!w->grab().save(path))
            std::fprintf(stderr, "screens: cannot write %s\n", qPrintable(path));
        else
            std::printf("screens: %s\n", qPrintable(path));
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
    });
}

// The record `steps` records down the table's current order, or the next one after it whose
// field `nonZero` is not 0 (a customer with a group, for instance).
int recordDown(DATA4 *table, long steps, const char *nonZero = nullptr)
{
    d4top(table);
    d4skip(table, steps);
    while (nonZero && f4long(d4field(table, nonZero)) == 0 && d4skip(table, 1) == 0) {
    }
    return int(d4recNo(table));
}

// The first record of `table` in record order whose document has at least `items` rows in
// `children` and, when `payments` is given, a row there too.
int documentWith(data::DataStore &store, data::TableId table, data::TableId children, int items,
                 data::TableId payments = data::TableId::QLR3A)
{
    DATA4 *d = store.data(table);
    auto rowsOf = [&store](data::TableId t, long number) {
        DATA4 *c = store.data(t);
        const QByteArray key = QString::number(number).rightJustified(6).toLatin1();
        int n = 0;
        if (d4seek(c, key.constData()) != 0) return 0;
        while (f4long(d4field(c, t == data::TableId::EstItm ? "EstNo" : "IvNo")) == number) {
            ++n;
            if (d4skip(c, 1) != 0) break;
        }
        return n;
    };
    const char *numberField = table == data::TableId::Est ? "EstNo" : "IvNo";
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
        const long number = f4long(d4field(d, numberField));
        if (rowsOf(children, number) >= items
            && (payments == data::TableId::QLR3A || rowsOf(payments, number) >= 1))
            return int(d4recNo(d));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: screens DATA_DIR OUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    QtPrompts prompts;
    core::RecordingStatus status;
    data::DataStore store(QString::fromLocal8Bit(argv[1]), prompts, [] { std::exit(1); });
    store.startEngine();
    store.OpenQLR3A();
    store.LoadQLR3A();
    store.closeAll();
    QWidget parent;
    MasterWindows windows(store, status, {}, &parent);

    store.OpenCUST6();
    store.OpenGROUPS();
    store.selection.customer = recordDown(store.data(data::TableId::CUST6), 23, "ngroup");
    grabNextWindow(out + QStringLiteral("/customer-list.png"));
    windows.picker().pickOrCreate(masters::PickTable::Customers, false);

    store.selection.customer = recordDown(store.data(data::TableId::CUST6), 23, "ngroup");
    grabNextWindow(out + QStringLiteral("/customer-editor.png"));
    windows.customerEditor().run();
    store.closeAll();

    store.OpenProd5();
    store.selection.product = recordDown(store.data(data::TableId::Prod5), 7);
    grabNextWindow(out + QStringLiteral("/product-list.png"));
    windows.picker().pickOrCreate(masters::PickTable::Products, false);

    store.selection.product = recordDown(store.data(data::TableId::Prod5), 7);
    grabNextWindow(out + QStringLiteral("/product-editor.png"));
    windows.productEditor().run();
    store.closeAll();

    store.OpenPur5();
    store.OpenProd5();
    store.selection.purchase = recordDown(store.data(data::TableId::Pur5), 3);
    grabNextWindow(out + QStringLiteral("/purchase-list.png"));
    windows.picker().pickOrCreate(masters::PickTable::Purchases, false);
    store.closeAll();

    // The report viewer on DATA_DIR/sample.rpt (rpttool sample), scrolled to its first page
    // break, and the date-span dialog with the current month.
    reports::ReportState report;
    report.reportFont = QFont(QStringLiteral("DejaVu Sans Mono"), 10);
    const QString sample = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/sample.rpt");
    QString error;
    if (QFileInfo::exists(sample) && reports::ReadScriptFile(report, sample, &error)) {
        reports::TReportF viewer(report, prompts, &parent);
        viewer.setMaximizeOnShow(false);
        viewer.resize(1000, 680);
        int eject = 0;
        while (eject < report.script.rowCount() && report.script.cell(eject, 0) != QLatin1String("EJECT"))
            ++eject;
        QTimer::singleShot(300, [&viewer, eject] {
            viewer.scrollBar()->setValue(std::max(0, eject - 22));
        });
        grabNextWindow(out + QStringLiteral("/report-viewer.png"));
        viewer.exec();
    } else {
        std::fprintf(stderr, "screens: no report script %s %s\n", qPrintable(sample), qPrintable(error));
    }
    reports::MonthSpan(report);
    reports::TDateSpan dateSpan(report, prompts, &parent);
    grabNextWindow(out + QStringLiteral("/date-span.png"));
    dateSpan.runPeriod();
    photographSalesReports(store, out);
    // The two setup screens of invoices and stationery, with a logo chosen.
    {
        store.settings.LogoFile = QStringLiteral("logo.png");
        store.settings.LogoHeight = 0.8;
        store.settings.LogoWidth = 0.8;
        store.settings.TopMargin = 0.3;
        store.settings.LHJustify = 2;
        TTaxDef taxSetup(store, {}, &parent);
        grabNextWindow(out + QStringLiteral("/invoice-tax-setup.png"));
        taxSetup.run();
        TStationary stationery(store, {}, &parent);
        grabNextWindow(out + QStringLiteral("/stationery-setup.png"));
        stationery.run();
    }
    photographDocuments(store, out);

    // An invoice with items and payments, then one of its items in the line-item dialog; an
    // estimate with items.
    invoicing::Documents documents;
    DocumentWindows docs(store, documents, windows.picker(), status, {}, &parent);
    store.OpenCUST6();
    store.OpenGROUPS();
    store.OpenINV7();
    store.OpenITM5();
    store.OpenPMT();
    store.OpenProd5();
    store.selection.invoice =
        documentWith(store, data::TableId::INV7, data::TableId::ITM5, 4, data::TableId::PMT);
    grabNextWindow(out + QStringLiteral("/invoice-editor.png"));
    docs.invoiceEditor().run();
    invoicing::CurrentInvoice &invoice = documents.invoice;
    invoicing::LoadInvoice(store, invoice, store.selection.invoice);
    if (!invoice.items.empty()) {
        const invoicing::ItemRow &row = invoice.items.front();
        docs.itemDialog().setFields(invoicing::FieldsOfRow(row),
                                    invoicing::LineAmount(row, store.locale));
        grabNextWindow(out + QStringLiteral("/line-item.png"));
        docs.itemDialog().run();
    }
    store.closeAll();

    store.OpenCUST6();
    store.OpenGROUPS();
    store.OpenEst();
    store.OpenEstItm();
    store.OpenProd5();
    store.selection.estimate = documentWith(store, data::TableId::Est, data::TableId::EstItm, 3);
    grabNextWindow(out + QStringLiteral("/estimate-editor.png"));
    docs.estimateEditor().run();
    store.closeAll();

    photographCardDialog(store, out);
    return 0;
}
