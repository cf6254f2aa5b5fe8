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

#include <sys/resource.h>
#include <time.h>

namespace {

class NoStatus final : public core::StatusSink
{
public:
    void showStatus(const QString &) override {}
    void showProgress(int) override {}
};

// The period given on the command line, the first product, and no viewer.
class BenchUi final : public reports::ReportUi
{
public:
    BenchUi(data::DataStore &store, double start, double end)
        : m_store(store), m_start(start), m_end(end)
    {
    }
    bool chooseDateSpan(reports::ReportState &state) override
    {
        state.startDate = m_start;
        state.endDate = m_end;
        state.cancelled = false;
        return true;
    }
    bool chooseSingleDate(reports::ReportState &, const QString &, const QString &) override
    {
        return false;
    }
    bool pickProduct() override
    {
        DATA4 *products = m_store.data(data::TableId::Prod5);
        return d4top(products) == 0;
    }
    bool pick(masters::PickTable) override { return false; }
    mail::MailSender::Outcome sendMail(const mail::MailMessage &) override
    {
        return mail::MailSender::Outcome::Failed;
    }
    void showViewer(reports::ReportState &) override {}

private:
    data::DataStore &m_store;
    double m_start, m_end;
};

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double day(const char *text)
{
    return core::dayFromDate(QDate::fromString(QString::fromLatin1(text), Qt::ISODate));
}

} // namespace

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
    if (dir.empty() || !from || !to || day(from) == 0 || day(to) == 0 || runs < 1) {
        std::fprintf(stderr, "usage: sales_bench --dir DIR --from YYYY-MM-DD --to YYYY-MM-DD "
                             "[--runs N] [--only REPORT]\n");
        return 2;
    }
    core::ScriptedPrompts prompts;
    data::DataStore store(QString::fromStdString(dir), prompts, [] { std::exit(1); });
    store.startEngine();
    if (!store.OpenQLR3A()) return 1;
    d4top(store.data(data::TableId::QLR3A));
    store.LoadQLR3A();
    store.closeAll();

    if (!store.OpenINV7()) return 1;
    const long inPeriod = reports::CountPeriod(store, reports::PeriodSource::Invoices,
                                               day(from), day(to)).count;
    store.closeAll();

    NoStatus status;
    BenchUi ui(store, day(from), day(to));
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
            const double cpu0 = cpuSeconds();
            const auto t0 = std::chrono::steady_clock::now();
            r.generator(reportRun);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            std::printf("%s invoices-in-period %ld rows %d seconds %.3f cpu %.3f\n", r.name,
                        inPeriod, state.script.rowCount(), seconds, cpuSeconds() - cpu0);
            std::fflush(stdout);
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak-rss-mb %.1f\n", usage.ru_maxrss / 1024.0);
    return 0;
}
