// The report viewer showing the sales summary and the receivables of the demo data, and the
// stock on hand and the cost of goods sold.

#include "ReportScreens.h"

#include "data/DataStore.h"
#include "reports/RecordingDevice.h"
#include "reports/ReportRun.h"
#include "reports/ReportState.h"
#include "reports/ReportU.h"
#include "reports/InventoryReports.h"
#include "reports/SalesReports.h"
#include "reports/DocumentBatches.h"
#include "reports/PainterDevice.h"
#include "reports/ScriptDrawing.h"
#include "core/Dates.h"
#include "core/Status.h"

#include <QApplication>
#include <QDate>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// The last quarter of the demo data as the period, or the record `pickRecord` chosen once in
// a pick list; the viewer photographed as it shows.
class ScreenUi final : public reports::ReportUi
{
public:
    ScreenUi(data::DataStore &store, reports::TReportF &viewer, QString path)
        : m_store(store), m_viewer(viewer), m_path(std::move(path))
    {
    }
    long pickRecord = 0;

    bool chooseDateSpan(reports::ReportState &state) override
    {
        state.startDate = core::dayFromDate(QDate(2024, 10, 1));
        state.endDate = core::dayFromDate(QDate(2024, 12, 31));
        return true;
    }
    bool chooseSingleDate(reports::ReportState &, const QString &, const QString &) override
    {
        return false;
    }
    bool pickProduct() override { return false; }
    bool pick(masters::PickTable table) override
    {
        if (pickRecord <= 0) return false;
        d4go(m_store.data(masters::tableOf(table)), pickRecord);
        masters::selectionOf(m_store, table) = int(pickRecord);
        pickRecord = 0;
        return true;
    }
    mail::MailSender::Outcome sendMail(const mail::MailMessage &) override
    {
        return mail::MailSender::Outcome::Failed;
    }
    void showViewer(reports::ReportState &) override
    {
        const QString path = m_path;
        reports::TReportF &viewer = m_viewer;
        QTimer::singleShot(700, [path, &viewer] {
            if (!viewer.grab().save(path))
                std::fprintf(stderr, "screens: cannot write %s\n", qPrintable(path));
            else
                std::printf("screens: %s\n", qPrintable(path));
            viewer.reject();
        });
        m_viewer.exec();
    }

private:
    data::DataStore &m_store;
    reports::TReportF &m_viewer;
    QString m_path;
};

// The first record of `table` in the order of its main tag, from the `skip`th on, whose
// numeric field `field` passes `wanted`.
long recordWhere(data::DataStore &store, data::TableId table, const char *field,
                 const std::function<bool(double)> &wanted, int skip = 0)
{
    if (!store.open(table)) return 0;
    DATA4 *d = store.data(table);
    long found = 0;
    for (int move = d4top(d); move == 0 && found == 0; move = d4skip(d, 1)) {
        if (skip-- > 0) continue;
        if (wanted(f4double2(d4field(d, field)))) found = d4recNo(d);
    }
    store.closeAll();
    return found;
}

} // namespace

void photographSalesReports(data::DataStore &store, const QString &out)
{
    // Dates as a user with a month/day/year locale sees them; the "C" locale of a bare X
    // server writes them wider than the reports' date columns.
    store.locale = core::Locale::pinned(QStringLiteral("M/d/yy"), u'.');
    reports::ReportState state;
    state.locale = store.locale;
    state.reportFont = QApplication::font();
    // Pages of 60 lines, whatever printer this machine has.
    reports::RecordingPrinter printer;
    printer.pageHeight = 2 * state.reportFont.pointSize() * 66;
    state.printer = &printer;
    core::RecordingStatus status;
    reports::TReportF viewer(state, store.prompts());
    viewer.setMaximizeOnShow(false);
    viewer.resize(1100, 680);
    const struct
    {
        const char *file;
        void (*generator)(reports::ReportRun &);
    } shots[] = {{"sales-summary.png", reports::SalesSummaryReport},
                 {"receivables.png", reports::ReceivablesReport},
                 {"stock-on-hand.png", reports::StockOnHandReport},
                 {"cost-of-goods-sold.png", reports::CostOfGoodsSoldReport}};
    for (const auto &shot : shots) {
        ScreenUi ui(store, viewer, out + QLatin1Char('/') + QLatin1String(shot.file));
        reports::ReportRun run{store, state, status, ui};
        shot.generator(run);
    }
}

// Pages as a PDF file has them: the documents are measured for the page they are printed on.
class PdfPages final : public reports::PrinterSource
{
public:
    bool available() const override { return true; }
    std::unique_ptr<reports::PrintDevice> open() override
    {
        return std::make_unique<reports::PdfDevice>(QString());
    }
};

void photographDocuments(data::DataStore &store, const QString &out)
{
    store.locale = core::Locale::pinned(QStringLiteral("M/d/yy"), u'.');
    // A logo for the letterhead: a lighthouse beam on a navy disc.
    QTemporaryDir logoDir;
    const QString logo = logoDir.filePath(QStringLiteral("logo.png"));
    {
        QImage image(240, 240, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x1f, 0x3a, 0x5f));
        p.setPen(Qt::NoPen);
        p.drawEllipse(10, 10, 220, 220);
        p.setBrush(QColor(0xf5, 0xc5, 0x42));
        p.drawPolygon(QPolygon({QPoint(120, 60), QPoint(230, 30), QPoint(230, 90)}));
        p.setBrush(Qt::white);
        p.drawRect(105, 60, 30, 130);
        image.save(logo);
    }
    data::Settings &s = store.settings;
    s.LogoFile = logo;
    s.LogoHeight = 0.8;
    s.LogoWidth = 0.8;
    s.LHJustify = 2;
    s.TopMargin = 0.3;

    reports::ReportState state;
    state.locale = store.locale;
    state.reportFont = QApplication::font();
    PdfPages printer;
    state.printer = &printer;
    core::RecordingStatus status;
    reports::TReportF viewer(state, store.prompts());
    viewer.setMaximizeOnShow(false);
    viewer.resize(1100, 680);
    // An invoice with a discount and something paid, and one with an amount due.
    const long invoice = recordWhere(store, data::TableId::INV7, "Discount",
                                     [](double d) { return d > 0; }, 200);
    const long due = recordWhere(store, data::TableId::INV7, "Due",
                                 [](double d) { return d > 0; }, 200);
    using reports::BatchChoice;
    using reports::Delivery;
    using reports::InvoiceMode;
    const struct
    {
        const char *file;
        long record;
        std::function<void(reports::ReportRun &)> batch;
    } shots[] = {
        {"invoice.png", invoice,
         [](reports::ReportRun &r) {
             reports::InvoiceBatch(r, BatchChoice::Chosen, InvoiceMode::Invoice, Delivery::Print);
         }},
        {"bill.png", due,
         [](reports::ReportRun &r) {
             reports::InvoiceBatch(r, BatchChoice::Chosen, InvoiceMode::Bill, Delivery::Print);
         }},
        {"statement.png", 0,
         [](reports::ReportRun &r) {
             reports::StatementBatch(r, BatchChoice::ByDates, Delivery::Print);
         }},
        {"packing-list.png", 0, reports::PackingListBatch},
    };
    for (const auto &shot : shots) {
        ScreenUi ui(store, viewer, out + QLatin1Char('/') + QLatin1String(shot.file));
        ui.pickRecord = shot.record;
        reports::ReportRun run{store, state, status, ui};
        shot.batch(run);
        if (shot.record != invoice) continue;
        // Page 1 of the invoice on paper: printed to a PDF file and rendered as a picture.
        const QString pdf = logoDir.filePath(QStringLiteral("invoice.pdf"));
        {
            reports::PdfDevice device(pdf);
            reports::PrintScript(state, device);
        }
        QProcess render;
        render.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                      QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                      QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                      out + QStringLiteral("/invoice-pdf-page1")});
        if (!render.waitForFinished(60000) || render.exitCode() != 0)
            std::fprintf(stderr, "screens: pdftoppm failed\n");
        else
            std::printf("screens: %s/invoice-pdf-page1.png\n", qPrintable(out));
    }
}

