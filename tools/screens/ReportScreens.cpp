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
#include "core/Dates.h"
#include "core/Status.h"

#include <QApplication>
#include <QDate>
#include <QTimer>

#include <cstdio>

namespace {

// The last quarter of the demo data as the period; the viewer photographed as it shows.
class ScreenUi final : public reports::ReportUi
{
public:
    ScreenUi(reports::TReportF &viewer, QString path) : m_viewer(viewer), m_path(std::move(path)) {}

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
    reports::TReportF &m_viewer;
    QString m_path;
};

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
        ScreenUi ui(viewer, out + QLatin1Char('/') + QLatin1String(shot.file));
        reports::ReportRun run{store, state, status, ui};
        shot.generator(run);
    }
}
