// customers_bench --dir DIR --group G --delete-after YYYY-MM-DD [--runs N] [--work DIR]: times
// the customer profile of one group and the deletion of inactive customers on a directory
// filled by gendata (see docs/benchmarks.md, "Customer profile and customer deletion").
//
// Per run it prints
//   profile group <G> customers <in group> of <all> rows <script rows> seconds <wall> cpu <s>
// for the profile of group G, as "for Selected Groups" runs it with the group chosen at once
// and no viewer; and
//   delete customers <before> deleted <n> seconds <wall> cpu <s> copy <s> walk <s> pack <s>
// for DeleteInactiveCustomers with the date given, the safety copy and the pack of CUST6
// included; copy, walk and pack are the wall-clock seconds between its status texts. The
// deletion works on a copy of CUST6 and INV7 with their index files, made afresh for each run
// in --work (default: DIR.work) and not timed; DIR itself is only read. At the end: the peak
// resident memory of the process, peak-rss-mb <MB>.

#include "BenchReportUi.h"
#include "BenchSupport.h"
#include "core/Dates.h"
#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "reports/CustomerReports.h"
#include "reports/ReportRun.h"
#include "reports/ReportState.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Remembers when each status text was shown.
class TimedStatus final : public core::StatusSink
{
public:
    void showStatus(const QString &text) override { marks.push_back({text, Clock::now()}); }
    void showProgress(int) override {}
    // Seconds from the text `from` to the next text shown after it; 0 when it was not shown.
    double span(const QString &from) const
    {
        for (size_t i = 0; i + 1 < marks.size(); ++i)
            if (marks[i].first == from)
                return std::chrono::duration<double>(marks[i + 1].second - marks[i].second)
                    .count();
        return 0;
    }
    std::vector<std::pair<QString, Clock::time_point>> marks;
};

// The files of a table and of the tags its group file names.
std::vector<std::string> tableFiles(const std::string &dir, const std::string &table)
{
    std::vector<std::string> files;
    for (const char *ext : {".dbf", ".dbt", ".cgp"})
        if (fs::exists(dir + "/" + table + ext)) files.push_back(table + ext);
    QFile group(QString::fromStdString(dir + "/" + table + ".cgp"));
    if (group.open(QIODevice::ReadOnly))
        for (const QByteArray &tag : group.readAll().split('\n'))
            if (!tag.trimmed().isEmpty()) files.push_back(tag.trimmed().toStdString() + ".ntx");
    return files;
}

long customersIn(data::DataStore &store, int group, long *all)
{
    store.OpenCUST6();
    DATA4 *d = store.data(data::TableId::CUST6);
    FIELD4 *g = d4field(d, "ngroup");
    long n = 0;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) n += f4long(g) == group;
    *all = d4recCountDo(d);
    store.closeAll();
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    std::string dir, work;
    int group = 0, runs = 1;
    const char *after = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--dir") dir = argv[i + 1];
        else if (a == "--group") group = std::atoi(argv[i + 1]);
        else if (a == "--delete-after") after = argv[i + 1];
        else if (a == "--runs") runs = std::atoi(argv[i + 1]);
        else if (a == "--work") work = argv[i + 1];
    }
    if (dir.empty() || group < 1 || !after || bench::isoDay(after) == 0 || runs < 1) {
        std::fprintf(stderr, "usage: customers_bench --dir DIR --group G --delete-after "
                             "YYYY-MM-DD [--runs N] [--work DIR]\n");
        return 2;
    }
    if (work.empty()) work = dir + ".work";
    core::ScriptedPrompts prompts;
    bench::ReportAnswers ui;
    ui.groups = {group};
    ui.singleDate = bench::isoDay(after);
    reports::ReportState state;

    data::DataStore store(QString::fromStdString(dir), prompts, [] { std::exit(1); });
    if (!bench::startWithSettings(store)) return 1;
    state.locale = store.locale;
    long all = 0;
    const long members = customersIn(store, group, &all);

    for (int run = 0; run < runs; ++run) {
        TimedStatus status;
        reports::ReportRun reportRun{store, state, status, ui};
        const double cpu0 = bench::cpuSeconds();
        const auto t0 = Clock::now();
        reports::CustomerProfileReport(reportRun, reports::ProfileChoice::Groups);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        std::printf("profile group %d customers %ld of %ld rows %d seconds %.3f cpu %.3f\n", group,
                    members, all, state.script.rowCount(), seconds, bench::cpuSeconds() - cpu0);
        std::fflush(stdout);
    }
    state.script.reset(2);

    for (int run = 0; run < runs; ++run) {
        fs::remove_all(work);
        fs::create_directories(work);
        for (const char *table : {"CUST6", "INV7"})
            for (const std::string &f : tableFiles(dir, table))
                fs::copy_file(dir + "/" + f, work + "/" + f);
        data::DataStore copy(QString::fromStdString(work), prompts, [] { std::exit(1); });
        copy.startEngine();
        long before = 0;
        customersIn(copy, group, &before);
        prompts.clear();
        TimedStatus status;
        reports::ReportRun reportRun{copy, state, status, ui};
        const double cpu0 = bench::cpuSeconds();
        const auto t0 = Clock::now();
        reports::DeleteInactiveCustomers(reportRun);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = bench::cpuSeconds() - cpu0;
        const QString said = prompts.shown().value(0);
        const long deleted = said.mid(said.indexOf(u' ') + 1).section(u' ', 0, 0).toLong();
        std::printf("delete customers %ld deleted %ld seconds %.3f cpu %.3f copy %.3f walk %.3f "
                    "pack %.3f\n",
                    before, deleted, seconds, cpu,
                    status.span(QStringLiteral("Saving a copy of the data")),
                    status.span(QStringLiteral("Processing Customer Orders & Deleting Customers")),
                    status.span(QStringLiteral("Packing Customer File")));
        std::fflush(stdout);
    }
    fs::remove_all(work);
    std::printf("peak-rss-mb %.1f\n", bench::peakMemoryMb());
    return 0;
}
