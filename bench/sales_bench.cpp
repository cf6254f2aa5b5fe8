// sales_bench --dir DIR --from YYYY-MM-DD --to YYYY-MM-DD [--runs N] [--only REPORT]: times
// each sales and income report (or only REPORT, named as printed) on a directory filled by
// gendata (see docs/benchmarks.md, "Sales and income reports"). Reads only; the directory is
// left as it was.
//
// Every report runs as its menu entry runs it, with the period given (the date-span dialog
// answered at once), the product buyers of the first product in Prod5, and no viewer: the
// time is the report's reading of the tables and the building of its script. Prints, per run,
//   <report> invoices-in-period <n> rows <script rows> seconds <wall> cpu <seconds>
// (cpu: the process's CPU time for the report) and at the end the peak resident memory of the
// process: peak-rss-mb <MB>.

#include "BenchReportUi.h"
#include "BenchSupport.h"
#include "core/Dates.h"
#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "reports/PeriodReport.h"
#include "reports/ReportState.h"
#include "reports/SalesReports.h"

#include <QDate>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    std::string dir;
    const char *from = nullptr, *to = nullptr;
    int runs = 1;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--dir") dir = argv[i + 1];
        else if (a == "--from") from = argv[i + 1];
        else if (a == "--to") to = argv[i + 1];
        else if (a == "--runs") runs = std::atoi(argv[i + 1]);
        else if (a == "--only") only = argv[i + 1];
    }
    if (dir.empty() || !from || !to || bench::isoDay(from) == 0 || bench::isoDay(to) == 0 ||
        runs < 1) {
        std::fprintf(stderr, "usage: sales_bench --dir DIR --from YYYY-MM-DD --to YYYY-MM-DD "
                             "[--runs N] [--only REPORT]\n");
        return 2;
    }
    core::ScriptedPrompts prompts;
    data::DataStore store(QString::fromStdString(dir), prompts, [] { std::exit(1); });
    if (!bench::startWithSettings(store)) return 1;

    if (!store.OpenINV7()) return 1;
    const long inPeriod = reports::CountPeriod(store, reports::PeriodSource::Invoices,
                                               bench::isoDay(from), bench::isoDay(to)).count;
    store.closeAll();

    bench::NoStatus status;
    bench::ReportAnswers ui;
    ui.start = bench::isoDay(from);
    ui.end = bench::isoDay(to);
    ui.firstProduct = &store;
    reports::ReportState state;
    state.locale = store.locale;
    const struct
    {
        const char *name;
        void (*generator)(reports::ReportRun &);
    } reportsToRun[] = {
        {"sales-summary", reports::SalesSummaryReport},
        {"sales-by-product", reports::SalesByProductReport},
        {"product-buyers", reports::ProductBuyersReport},
        {"daily-income", reports::DailyIncomeReport},
        {"tax-summary", reports::TaxSummaryReport},
        {"sales-by-department", reports::SalesByDepartmentReport},
        {"receivables", reports::ReceivablesReport},
    };
    for (int run = 0; run < runs; ++run) {
        for (const auto &r : reportsToRun) {
            if (!only.empty() && only != r.name) continue;
            reports::ReportRun reportRun{store, state, status, ui};
            const double cpu0 = bench::cpuSeconds();
            const auto t0 = std::chrono::steady_clock::now();
            r.generator(reportRun);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            std::printf("%s invoices-in-period %ld rows %d seconds %.3f cpu %.3f\n", r.name,
                        inPeriod, state.script.rowCount(), seconds, bench::cpuSeconds() - cpu0);
            std::fflush(stdout);
        }
    }
    std::printf("peak-rss-mb %.1f\n", bench::peakMemoryMb());
    return 0;
}
