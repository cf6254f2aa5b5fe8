// reports_bench [--rows N] [--pages P] [--only build|viewer|text|pdf]: times the report engine
// on a script of N rows (default 1,000,000) and a PDF of P pages (default 2,000), and prints
// one line per measure; see docs/benchmarks.md ("Reports").
//
// The script is what a table report builds: a title, two heading rows and single-line records
// of five segment cells (rules at 0, 40 and 71, a name, an amount) through NewPageIfNeeded,
// AddRow and the cells, on a 54-line page. The record texts are made before the clock starts
// (1,000 of them, used in turn): number formatting is each generator's own cost, measured
// apart as "format".

#include "core/Clock.h"
#include "core/Prompts.h"
#include "reports/PainterDevice.h"
#include "reports/PlainText.h"
#include "reports/RecordingDevice.h"
#include "reports/ReportState.h"
#include "reports/ReportU.h"
#include "reports/RptUtil.h"
#include "reports/ScriptDrawing.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <time.h>

using namespace reports;

namespace {

// VmRSS or VmHWM of this process, in kB.
long memoryKb(const char *field)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            kb = std::atol(line + n + 1);
            break;
        }
    std::fclose(f);
    return kb;
}

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// CPU time of this thread, in ms: on a shared machine the wall time also counts the time the
// thread waited for a core.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Records
{
    QStringList names, amounts;
    explicit Records(const QStringList &layout)
    {
        for (int i = 0; i < 1000; ++i) {
            names.append(layout.at(1) + QStringLiteral("Product %1, blue").arg(i, 6, 10, QChar(u'0')));
            amounts.append(layout.at(3) + QString::number(i * 12.5, 'f', 2).rightJustified(10));
        }
    }
};

void startTable(ReportState &state, core::Prompts &prompts)
{
    state.width = 71;
    state.cells = 6;
    StartReport(state, prompts);
    state.titleLines = {QStringLiteral("Sales by Product")};
    state.columnLayout = {QStringLiteral("V00"), QStringLiteral("L01"), QStringLiteral("V40"),
                          QStringLiteral("R60"), QStringLiteral("V71")};
    QStringList blank(state.cells, QString());
    blank.last() = QStringLiteral("U");
    QStringList names = blank;
    names[1] = QStringLiteral("L01Product");
    names[3] = QStringLiteral("R60Amount");
    state.columnHeadings = {blank, names};
}

// One record: page break when due, then a row of five cells.
inline void addRecord(ReportState &state, const Records &r, int i)
{
    NewPageIfNeeded(state, state.rowsOnPage + 1, true);
    AddRow(state);
    const int row = state.lastRow();
    ReportScript &s = state.script;
    s.setCell(row, 0, state.columnLayout.at(0));
    s.setCell(row, 1, r.names.at(i % 1000));
    s.setCell(row, 2, state.columnLayout.at(2));
    s.setCell(row, 3, r.amounts.at(i % 1000));
    s.setCell(row, 4, state.columnLayout.at(4));
}

// Hands out PDF pages to measure on, as the current printer would.
class PdfSource final : public PrinterSource
{
public:
    explicit PdfSource(QString file) : m_file(std::move(file)) {}
    bool available() const override { return true; }
    std::unique_ptr<PrintDevice> open() override { return std::make_unique<PdfDevice>(m_file); }

private:
    QString m_file;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    long rows = 1000000, pages = 2000;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--rows") rows = std::atol(argv[i + 1]);
        else if (a == "--pages") pages = std::atol(argv[i + 1]);
        else if (a == "--only") only = argv[i + 1];
    }
    if (rows <= 0 || pages <= 0) {
        std::fprintf(stderr, "usage: reports_bench [--rows N] [--pages P] [--only build|viewer|text|pdf]\n");
        return 2;
    }
    auto wanted = [&](const char *what) { return only.empty() || only == what; };
    core::ScopedClock clock(QDate(2024, 3, 15));
    core::ScriptedPrompts prompts;
    RecordingPrinter printer;
    printer.pageHeight = 1200; // 54 lines of the 10-point recording font
    ReportState state;
    state.printer = &printer;
    state.reportFont = QFont(QStringLiteral("DejaVu Sans Mono"), 10);
    state.locale = core::Locale::pinned(QStringLiteral("M/d/yy"), u'.');
    const QString dir = QDir::tempPath() + QStringLiteral("/reports_bench");
    QDir().mkpath(dir);

    if (wanted("build") || wanted("viewer") || wanted("text")) {
        startTable(state, prompts);
        const Records records(state.columnLayout);
        {
            // What the generator's own formatting of the record texts costs (not the engine's).
            QElapsedTimer t;
            t.start();
            qsizetype chars = 0;
            for (long i = 0; i < rows; ++i)
                chars += (state.columnLayout.at(1) +
                          QStringLiteral("Product %1, blue").arg(int(i % 1000000), 6, 10, QChar(u'0')))
                             .size() +
                         (state.columnLayout.at(3) +
                          QString::number(double(i) * 12.5, 'f', 2).rightJustified(10))
                             .size();
            std::printf("format   rows %ld ms %.1f (chars %lld)\n", rows, ms(t), (long long)chars);
        }
        const long rssBefore = memoryKb("VmRSS");
        const double cpu0 = cpuMs();
        QElapsedTimer t;
        t.start();
        for (int i = 0; state.script.rowCount() < rows; ++i)
            addRecord(state, records, i);
        const double buildMs = ms(t);
        const double buildCpu = cpuMs() - cpu0;
        std::printf("build    rows %d pages %d ms %.1f cpu-ms %.1f rss-growth-mb %.1f script-mb %.1f "
                    "peak-rss-mb %.1f\n",
                    state.script.rowCount(), state.pageNumber, buildMs, buildCpu,
                    (memoryKb("VmRSS") - rssBefore) / 1024.0,
                    double(state.script.bytesUsed()) / (1024.0 * 1024.0),
                    memoryKb("VmHWM") / 1024.0);
        FinishReport(state);
    }

    if (wanted("viewer")) {
        // The program has drawn its main window before any report: fonts and the window
        // system are set up. So does one viewer on an empty script here, outside the clock.
        {
            ReportState empty;
            empty.reportFont = state.reportFont;
            TReportF warm(empty, prompts);
            warm.setMaximizeOnShow(false);
            warm.resize(1366, 768);
            warm.show();
            while (!warm.windowHandle() || !warm.windowHandle()->isExposed())
                QCoreApplication::processEvents();
            warm.findChild<QWidget *>(QStringLiteral("reportCanvas"))->grab();
        }
        // Five openings of a new viewer: shown (metrics and scroll range set up) and the rows
        // in view drawn (grab() runs the canvas's paint event into a picture); then scrolled to
        // the end and drawn again.
        QList<double> opens, ends;
        int visible = 0, first = 0;
        for (int run = 0; run < 5; ++run) {
            TReportF viewer(state, prompts);
            viewer.setMaximizeOnShow(false);
            viewer.resize(1366, 768);
            QWidget *canvas = viewer.findChild<QWidget *>(QStringLiteral("reportCanvas"));
            QElapsedTimer t;
            t.start();
            viewer.show();
            while (!viewer.windowHandle() || !viewer.windowHandle()->isExposed())
                QCoreApplication::processEvents();
            const QPixmap top = canvas->grab();
            opens.append(ms(t));
            t.restart();
            viewer.scrollBar()->setValue(viewer.scrollBar()->maximum());
            const QPixmap bottom = canvas->grab();
            ends.append(ms(t));
            if (top.isNull() || bottom.isNull())
                return 1;
            visible = viewer.visibleRows();
            first = viewer.firstRow();
        }
        std::sort(opens.begin(), opens.end());
        std::sort(ends.begin(), ends.end());
        std::printf("viewer   rows %d visible %d open-ms median %.2f max %.2f to-end-ms median "
                    "%.2f max %.2f first-row %d\n",
                    state.script.rowCount(), visible, opens.at(2), opens.last(), ends.at(2),
                    ends.last(), first);
    }

    if (wanted("text")) {
        const QString file = dir + QStringLiteral("/report.txt");
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        const double cpu0 = cpuMs();
        QElapsedTimer t;
        t.start();
        const bool ok = WritePlainText(state, {}, out);
        out.close();
        const double textMs = ms(t);
        std::printf("text     rows %d ms %.1f cpu-ms %.1f bytes %lld ok %d\n",
                    state.script.rowCount(), textMs, cpuMs() - cpu0,
                    (long long)QFileInfo(file).size(), ok);
        QFile::remove(file);
    }

    if (wanted("pdf")) {
        const QString file = dir + QStringLiteral("/report.pdf");
        PdfSource pdf(file);
        ReportState paper;
        paper.printer = &pdf;
        paper.reportFont = state.reportFont;
        paper.locale = state.locale;
        startTable(paper, prompts);
        const Records records(paper.columnLayout);
        for (int i = 0; paper.pageNumber < pages ||
                        paper.rowsOnPage + 1 <= paper.linesPerPage;
             ++i)
            addRecord(paper, records, i);
        const double cpu0 = cpuMs();
        QElapsedTimer t;
        t.start();
        bool ok = false;
        {
            PdfDevice device(file);
            ok = PrintScript(paper, device);
        }
        const double pdfMs = ms(t);
        std::printf("pdf      pages %d rows %d lines-per-page %d ms %.1f cpu-ms %.1f bytes %lld "
                    "ok %d\n",
                    paper.pageNumber, paper.script.rowCount(), paper.linesPerPage, pdfMs,
                    cpuMs() - cpu0,
                    (long long)QFileInfo(file).size(), ok);
        QFile::remove(file);
    }
    return 0;
}
