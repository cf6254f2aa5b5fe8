// labels_bench --dir DIR [--pdf FILE] [--from YYYY-MM-DD --to YYYY-MM-DD]: times label runs on
// a directory filled by gendata (see docs/benchmarks.md, "Labels"). Adds one label stock to
// LABELS when it has none (3 across, 10 rows: 30 labels on a sheet); writes only that and the
// PDF files.
//
// Steps, each printed as "<step> <labels> seconds <wall> cpu <process CPU seconds> pages <n>":
//   customers   every customer in postal-code order (kind 5 with every group number, 0
//               included, so no customer is left out) into the PDF file, no printer present
//               (A4 pages, 300 units per inch)
//   statements  the customers with an invoice of the period with something due (kind 4),
//               in postal-code order, into a second file (FILE with "-statements" added), when
//               --from and --to are given
// then the load average before and after each step, and the peak resident memory of the
// process: peak-rss-mb <MB>. The counts are taken apart from the run, off the clock.

#include "BenchSupport.h"
#include "core/Dates.h"
#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "data/FieldValues.h"
#include "labels/LabelGen.h"
#include "labels/LabelStocks.h"
#include "reports/ReportState.h"

#include <QGuiApplication>
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

namespace {

// The first stock into the PDF file; every group; the period of the command line.
class BenchUi final : public labels::LabelUi
{
public:
    data::DataStore &store;
    QString pdf;
    double start = 0, end = 0;

    explicit BenchUi(data::DataStore &s) : store(s) {}

    bool choosePrint(labels::PrintChoice &choice) override
    {
        const std::vector<labels::StockEntry> stocks = labels::StockList(store);
        if (stocks.empty() || !labels::LoadStock(store, stocks.front().record))
            return false;
        choice.stock = store.label;
        choice.pdfFile = pdf;
        return true;
    }
    bool chooseDateSpan(reports::ReportState &state) override
    {
        state.startDate = start;
        state.endDate = end;
        return true;
    }
    masters::GroupSelection chooseGroups() override
    {
        masters::GroupSelection all;
        for (int g = 0; g <= 99; ++g)
            all << g;
        return all;
    }
    bool pick(masters::PickTable) override { return false; }
};

std::string loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return "?";
    return f.readAll().split(' ').mid(0, 3).join(' ').toStdString();
}

int pagesOf(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

void timed(const char *step, const QString &pdf, long labels, const std::function<void()> &work)
{
    const std::string before = loadAverage();
    const double cpu0 = bench::cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    work();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = bench::cpuSeconds() - cpu0;
    std::printf("%s %ld seconds %.3f cpu %.3f pages %d\n", step, labels, wall, cpu, pagesOf(pdf));
    std::printf("load-before %s load-after %s\n", before.c_str(), loadAverage().c_str());
    std::fflush(stdout);
}

FIELD4 *field(data::DataStore &store, data::TableId table, const char *name)
{
    return store.field(table, data::tableDef(table).fieldIndex(name));
}

// Customers with an invoice in the period that has something due, counted apart.
long owingCustomers(data::DataStore &store, double start, double end)
{
    std::set<int> owing;
    store.OpenINV7();
    DATA4 *d = store.data(data::TableId::INV7);
    FIELD4 *date = field(store, data::TableId::INV7, "IDate");
    FIELD4 *due = field(store, data::TableId::INV7, "Due");
    FIELD4 *owner = field(store, data::TableId::INV7, "CuNo");
    for (int move = d4top(d); move == 0; move = d4skip(d, 1)) {
        const double day = data::getDate(date);
        if (day >= start && day <= end && data::getDouble(due) != 0)
            owing.insert(data::getInt(owner));
    }
    store.closeAll();
    store.OpenCUST6();
    DATA4 *c = store.data(data::TableId::CUST6);
    FIELD4 *cuno = field(store, data::TableId::CUST6, "cuno");
    long n = 0;
    for (int move = d4top(c); move == 0; move = d4skip(c, 1))
        n += owing.count(data::getInt(cuno));
    store.closeAll();
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::string dir, pdf = "/tmp/labels_bench.pdf";
    const char *from = nullptr, *to = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--dir") dir = argv[i + 1];
        else if (a == "--pdf") pdf = argv[i + 1];
        else if (a == "--from") from = argv[i + 1];
        else if (a == "--to") to = argv[i + 1];
    }
    if (dir.empty() || (from && bench::isoDay(from) == 0) || (to && bench::isoDay(to) == 0) ||
        bool(from) != bool(to)) {
        std::fprintf(stderr, "usage: labels_bench --dir DIR [--pdf FILE] "
                             "[--from YYYY-MM-DD --to YYYY-MM-DD]\n");
        return 2;
    }
    core::ScriptedPrompts prompts;
    data::DataStore store(QString::fromStdString(dir), prompts, [] { std::exit(1); });
    if (!bench::startWithSettings(store)) return 1;

    // A common sheet of 30: 2.625 x 1 inch labels, three across, half an inch from the top.
    store.OpenLABELS();
    if (d4recCountDo(store.data(data::TableId::LABELS)) == 0) {
        d4appendBlank(store.data(data::TableId::LABELS));
        store.label = {QStringLiteral("30 on a sheet"), {36, 13.5, 36, 13.5, 189, 72, 9, 0}, 3,
                       false};
        store.StoreLABELS();
    }
    store.closeAll();
    store.OpenCUST6();
    const long customers = d4recCountDo(store.data(data::TableId::CUST6));
    store.closeAll();

    bench::NoStatus status;
    BenchUi ui(store);
    ui.pdf = QString::fromStdString(pdf);
    reports::ReportState state;
    state.reportFont = QFont(QStringLiteral("DejaVu Sans"), 10);
    state.printer = nullptr;  // no printer: the PDF file's own A4 pages
    labels::LabelRun run{store, state, status, ui};

    timed("customers", ui.pdf, customers,
          [&] { labels::RunLabels(run, labels::LabelKind::CustomerGroups); });
    if (from) {
        ui.start = bench::isoDay(from);
        ui.end = bench::isoDay(to);
        ui.pdf = QString::fromStdString(pdf).replace(QStringLiteral(".pdf"),
                                                     QStringLiteral("-statements.pdf"));
        const long owing = owingCustomers(store, ui.start, ui.end);
        timed("statements", ui.pdf, owing,
              [&] { labels::RunLabels(run, labels::LabelKind::BalanceDueStatements); });
    }
    if (!prompts.shown().isEmpty())
        std::printf("messages %s\n", qPrintable(prompts.shown().join(QStringLiteral(" | "))));
    std::printf("peak-rss-mb %.1f\n", bench::peakMemoryMb());
    return 0;
}
