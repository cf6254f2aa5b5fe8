// inventory_bench --dir DIR --today YYYY-MM-DD --from YYYY-MM-DD --to YYYY-MM-DD [--runs N]
//                 [--only REPORT] [--method fifo|lifo] [--literal]
// Times the inventory and purchasing reports on a directory filled by gendata (see
// docs/benchmarks.md, "Inventory and purchasing reports"). Reads only; the directory is left
// as it was.
//
// Every report runs as its menu entry runs it, with today pinned to --today, the period
// --from to --to (cost of goods sold, purchasing report) and the date --to (inventory as of a
// date) answered at once, the costing method given, and no viewer: the time is the report's
// reading of the tables and the building of its script. Prints, per run,
//   <report> <method> rows <script rows> seconds <wall> cpu <seconds>
// With --literal it then values every product the literal way (every invoice sought per line,
// tests/reports/LiteralValuation.h) at the dates the stock reports use, and holds each result
// against the program's valuation:
//   literal-<report> <method> products <n> seconds <wall> cpu <seconds> differing <n>
// At the end the peak resident memory of the process: peak-rss-mb <MB>.

#include "LiteralValuation.h"

#include "BenchReportUi.h"
#include "BenchSupport.h"
#include "core/Clock.h"
#include "core/Dates.h"
#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "reports/InventoryReports.h"
#include "reports/ReportRun.h"
#include "reports/ReportState.h"
#include "reports/StockValuation.h"

#include <QDate>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using data::TableId;

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QDate date(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

bool same(const reports::Valuation &a, const reports::Valuation &b)
{
    return a.inventoryItem == b.inventoryItem && a.quantity == b.quantity && a.value == b.value &&
           a.onOrder == b.onOrder && a.unmatched == b.unmatched;
}

// Values every product at each of `dates` both ways; prints the literal method's time and how
// many results differ from the program's.
void literalRun(data::DataStore &store, const char *name, const std::vector<double> &dates,
                bool fifo)
{
    if (!store.OpenProd5() || !store.OpenPur5() || !store.OpenITM5() || !store.OpenINV7())
        std::exit(1);
    std::vector<data::ProductBuffer> products;
    DATA4 *prod = store.data(TableId::Prod5);
    d4tagSelectP(prod, d4tag(prod, "Prod"));
    for (int move = d4top(prod); move == 0; move = d4skip(prod, 1)) {
        store.LoadProd5();
        products.push_back(store.product);
    }
    std::vector<reports::Valuation> literal;
    const double cpu0 = bench::cpuSeconds(), t0 = wallSeconds();
    for (const double d : dates)
        for (const data::ProductBuffer &p : products)
            literal.push_back(testsupport::LiteralValueProduct(store, p, d, fifo));
    const double seconds = wallSeconds() - t0, cpu = bench::cpuSeconds() - cpu0;

    const std::optional<reports::StockBook> book = reports::StockBook::Read(store);
    if (!book) std::exit(1);
    long differing = 0;
    size_t k = 0;
    for (const double d : dates)
        for (const data::ProductBuffer &p : products)
            differing += !same(reports::ValueProduct(*book, p, d, fifo), literal[k++]);
    store.closeAll();
    std::printf("literal-%s %s products %zu seconds %.3f cpu %.3f differing %ld\n", name,
                fifo ? "fifo" : "lifo", products.size(), seconds, cpu, differing);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    std::string dir, only, method = "fifo";
    const char *today = nullptr, *from = nullptr, *to = nullptr;
    int runs = 1;
    bool literal = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--literal") {
            literal = true;
            continue;
        }
        if (i + 1 >= argc) break;
        const char *v = argv[++i];
        if (a == "--dir") dir = v;
        else if (a == "--today") today = v;
        else if (a == "--from") from = v;
        else if (a == "--to") to = v;
        else if (a == "--runs") runs = std::atoi(v);
        else if (a == "--only") only = v;
        else if (a == "--method") method = v;
    }
    if (dir.empty() || !today || !from || !to || !date(today).isValid() ||
        !date(from).isValid() || !date(to).isValid() || runs < 1 ||
        (method != "fifo" && method != "lifo")) {
        std::fprintf(stderr,
                     "usage: inventory_bench --dir DIR --today YYYY-MM-DD --from YYYY-MM-DD "
                     "--to YYYY-MM-DD [--runs N] [--only REPORT] [--method fifo|lifo] "
                     "[--literal]\n");
        return 2;
    }
    core::FixedClock clock(date(today));
    core::Clock::setCurrent(&clock);
    core::ScriptedPrompts prompts;
    data::DataStore store(QString::fromStdString(dir), prompts, [] { std::exit(1); });
    if (!bench::startWithSettings(store)) return 1;
    const bool fifo = method == "fifo";
    store.settings.fifo = fifo;

    const double start = core::dayFromDate(date(from)), end = core::dayFromDate(date(to));
    bench::NoStatus status;
    bench::ReportAnswers ui;
    ui.start = start;
    ui.end = end;
    ui.singleDate = end;
    reports::ReportState state;
    state.locale = store.locale;
    const struct
    {
        const char *name;
        void (*generator)(reports::ReportRun &);
    } reportsToRun[] = {
        {"product-listing", reports::ProductListingReport},
        {"stock-on-hand", reports::StockOnHandReport},
        {"inventory-as-of", reports::InventoryAsOfReport},
        {"cost-of-goods-sold", reports::CostOfGoodsSoldReport},
        {"purchasing", reports::PurchasingReport},
    };
    for (int run = 0; run < runs; ++run) {
        for (const auto &r : reportsToRun) {
            if (!only.empty() && only != r.name) continue;
            reports::ReportRun reportRun{store, state, status, ui};
            const double cpu0 = bench::cpuSeconds(), t0 = wallSeconds();
            r.generator(reportRun);
            std::printf("%s %s rows %d seconds %.3f cpu %.3f\n", r.name, method.c_str(),
                        state.script.rowCount(), wallSeconds() - t0, bench::cpuSeconds() - cpu0);
            std::fflush(stdout);
        }
    }
    if (literal) {
        const double now = core::dayFromDate(date(today));
        if (only.empty() || only == "stock-on-hand") literalRun(store, "stock-on-hand", {now}, fifo);
        if (only.empty() || only == "inventory-as-of")
            literalRun(store, "inventory-as-of", {end}, fifo);
        if (only.empty() || only == "cost-of-goods-sold")
            literalRun(store, "cost-of-goods-sold", {start - 1, end}, fifo);
    }
    std::printf("peak-rss-mb %.1f\n", bench::peakMemoryMb());
    return 0;
}
