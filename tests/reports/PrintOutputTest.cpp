// Real output read back: a script of several pages with every layout code, printed through Qt
// to a PDF file and to a CUPS queue whose jobs arrive as PDF files (cups-pdf), then read with
// pdftotext and rendered with pdftoppm.

#include "support/TempDir.h"

#include "core/Prompts.h"
#include "reports/PainterDevice.h"
#include "reports/QtPrinter.h"
#include "reports/ReportState.h"
#include "reports/RptUtil.h"
#include "reports/ScriptDrawing.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

using namespace reports;

namespace {

constexpr int kWidth = 60;
const QString kFace = QStringLiteral("DejaVu Sans Mono");

// Page 1: a title and a 20-row table ruled at columns 0, 30 and 60; page 2 a text and a rule;
// page 3 a centred text and a picture that cannot be loaded.
void buildScript(ReportState &state, core::Prompts &prompts)
{
    state.width = kWidth;
    state.cells = 6;
    state.reportFont = QFont(kFace, 10);
    StartReport(state, prompts);
    auto row = [&](const QStringList &cells, const QString &attribute = {}) {
        AddRow(state);
        for (int c = 0; c < cells.size(); ++c)
            state.script.setCell(state.lastRow(), c, cells.at(c));
        state.script.setAttribute(state.lastRow(), attribute);
    };
    row({QStringLiteral("C30Quarterly Sales")}, QStringLiteral("BU"));
    for (int i = 1; i <= 20; ++i)
        row({QStringLiteral("V00"), QStringLiteral("L01Item %1").arg(i), QStringLiteral("V30"),
             QStringLiteral("R59") + QString::number(i * 1.25, 'f', 2).rightJustified(10),
             QStringLiteral("V60")},
            i == 20 ? QStringLiteral("U") : QString());
    row({QStringLiteral("EJECT")});
    row({QStringLiteral("L00Second page"), QStringLiteral("H0060")});
    row({QStringLiteral("EJECT")});
    row({QStringLiteral("C30Third page"), QStringLiteral("IL01/nonexistent/logo.bmp")},
        QStringLiteral("S 1.00 1.00"));
}

QString run(const QString &program, const QStringList &args, bool *ok = nullptr)
{
    QProcess p;
    p.start(program, args);
    const bool finished = p.waitForFinished(60000);
    if (ok)
        *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Gray
{
    int width = 0, height = 0;
    QByteArray pixels;
    bool dark(int x, int y) const { return uchar(pixels[y * width + x]) < 128; }
};

Gray readPgm(const QString &file)
{
    Gray g;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return g;
    const QByteArray all = f.readAll();
    // "P5\n<w> <h>\n255\n" then the bytes.
    const QRegularExpression header(QStringLiteral("^P5\\s+(\\d+)\\s+(\\d+)\\s+255\\s"));
    const auto m = header.match(QString::fromLatin1(all.left(64)));
    if (!m.hasMatch())
        return g;
    g.width = m.captured(1).toInt();
    g.height = m.captured(2).toInt();
    g.pixels = all.mid(m.capturedLength(0), qsizetype(g.width) * g.height);
    if (g.pixels.size() != qsizetype(g.width) * g.height)
        g.width = g.height = 0;
    return g;
}

// x positions (centres) of vertical rules: columns with a dark run of at least `minRun` pixels.
QList<double> verticalRules(const Gray &g, int minRun)
{
    QList<double> rules;
    int start = -1;
    for (int x = 0; x <= g.width; ++x) {
        bool rule = false;
        if (x < g.width) {
            int runLength = 0;
            for (int y = 0; y < g.height && !rule; ++y) {
                runLength = g.dark(x, y) ? runLength + 1 : 0;
                rule = runLength >= minRun;
            }
        }
        if (rule && start < 0)
            start = x;
        if (!rule && start >= 0) {
            rules.append((start + x - 1) / 2.0);
            start = -1;
        }
    }
    return rules;
}

// What every copy of the script must show, whatever the paper: three pages in order, the
// table's texts in order with the amounts right of the items, and page 1's three rules equally
// spaced and centred on the page. Returns the rules found on page 1 at `dpi`.
//
// Ghostscript behind cups-pdf re-encodes the fonts without a usable text mapping, so a queued
// job's letters cannot be read back; with `readableText` false only the lines are counted:
// the title and 20 table rows on page 1, one line on each other page.
QList<double> checkOutput(const QString &pdf, const testsupport::TempDir &dir, int dpi,
                          bool readableText = true)
{
    bool ok = false;
    const QString info = run(QStringLiteral("pdfinfo"), {pdf}, &ok);
    EXPECT_TRUE(ok) << "pdfinfo failed on " << pdf.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))))
        << info.toStdString();

    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf,
                                                           QStringLiteral("-")}, &ok);
    EXPECT_TRUE(ok);
    const QStringList pages = text.split(u'\f');
    EXPECT_GE(pages.size(), 3);
    if (pages.size() < 3)
        return {};
    if (!readableText) {
        const int want[] = {21, 1, 1};
        for (int p = 0; p < 3; ++p) {
            int filled = 0;
            for (const QString &line : pages.at(p).split(u'\n'))
                filled += !line.trimmed().isEmpty();
            EXPECT_EQ(filled, want[p]) << "text lines on page " << p + 1;
        }
    }
    const QStringList lines = pages.at(0).split(u'\n');
    int last = -1;
    for (int i = 1; i <= 20 && readableText; ++i) {
        const QRegularExpression item(QStringLiteral("Item %1\\s").arg(i));
        int at = -1;
        for (int l = 0; l < lines.size() && at < 0; ++l)
            if (lines.at(l).contains(item))
                at = l;
        EXPECT_GT(at, last) << "Item " << i << " out of order";
        if (at < 0)
            continue;
        last = at;
        const QString amount = QString::number(i * 1.25, 'f', 2);
        EXPECT_GT(lines.at(at).indexOf(amount), lines.at(at).indexOf(QStringLiteral("Item")))
            << lines.at(at).toStdString();
    }
    if (readableText) {
        EXPECT_TRUE(pages.at(0).indexOf(QStringLiteral("Quarterly Sales")) <
                    pages.at(0).indexOf(QStringLiteral("Item 1 ")));
        EXPECT_TRUE(pages.at(1).contains(QStringLiteral("Second page")));
        EXPECT_FALSE(pages.at(1).contains(QStringLiteral("Third page")));
        EXPECT_TRUE(pages.at(2).contains(QStringLiteral("Third page")));
    }

    const QString prefix = QString::fromStdString(dir.file("page"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-r"),
                                     QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"),
                                     QStringLiteral("-l"), QStringLiteral("1"), pdf, prefix},
        &ok);
    EXPECT_TRUE(ok);
    QString pgm;
    for (const QString &name : QDir(QString::fromStdString(dir.path())).entryList({"page*.pgm"}))
        pgm = QString::fromStdString(dir.file(name.toStdString()));
    const Gray g = readPgm(pgm);
    EXPECT_GT(g.width, 0) << "no page image";
    // The table is 20 lines high; no letter is a tenth of that.
    const QList<double> rules = verticalRules(g, dpi / 2);
    EXPECT_EQ(rules.size(), 3) << "rules found: " << rules.size();
    if (rules.size() != 3)
        return rules;
    EXPECT_NEAR(rules[1] - rules[0], rules[2] - rules[1], 2.0);
    EXPECT_NEAR((rules[0] + rules[2]) / 2.0, g.width / 2.0, 3.0);
    return rules;
}

} // namespace

TEST(PrintOutput, SaveAsPdfPageForPage)
{
    testsupport::TempDir dir;
    core::ScriptedPrompts prompts;
    ReportState state;
    buildScript(state, prompts);
    const QString pdf = QString::fromStdString(dir.file("report.pdf"));
    {
        PdfDevice device(pdf);
        ASSERT_TRUE(PrintScript(state, device));
    }
    const QList<double> rules = checkOutput(pdf, dir, 300);
    ASSERT_EQ(rules.size(), 3);

    // At the file's own 300 units per inch a pixel is a device unit: the rules stand where the
    // columns are, measured here on a writer of the same page.
    QPdfWriter probe(QString::fromStdString(dir.file("probe.pdf")));
    probe.setResolution(300);
    probe.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter));
    int points = 10;
    auto cw = [&](int p) { return QFontMetrics(QFont(kFace, p), &probe).horizontalAdvance(u'B'); };
    while (kWidth * cw(points) > probe.width() && points > 1)
        --points;
    const int margin = probe.pageLayout().paintRectPixels(300).left();
    const int left = int(probe.width() / 2.0 - kWidth * cw(points) / 2.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(rules[i], margin + left + i * 30 * cw(points), 2.0) << "rule " << i;
}

// Needs cupsd (scripts/test starts it) and root to add a queue: without them the test fails
// and says why, rather than passing unseen.
TEST(PrintOutput, ThroughARealPrintQueue)
{
    const QString queue = QStringLiteral("quillory-report-print-test");
    bool ok = false;
    // lpstat exits with 0 whether or not the scheduler runs: its text says which.
    const QString scheduler = run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &ok);
    ASSERT_TRUE(ok && scheduler.contains(QLatin1String("scheduler is running")))
        << "no CUPS scheduler is running: start cupsd (scripts/test does)";
    const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
    ASSERT_TRUE(QFileInfo::exists(ppd)) << "cups-pdf is not installed (scripts/setup)";
    run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue, QStringLiteral("-E"),
                                    QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
                                    QStringLiteral("-P"), ppd}, &ok);
    ASSERT_TRUE(ok) << "lpadmin could not add the queue " << queue.toStdString();
    struct RemoveQueue {
        QString name;
        ~RemoveQueue() { run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name}); }
    } removeQueue{queue};

    // cups-pdf writes into ~/PDF unless its configuration says otherwise.
    QString out = QDir::homePath() + QStringLiteral("/PDF");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        for (const QString &line : QString::fromUtf8(conf.readAll()).split(u'\n'))
            if (line.startsWith(QLatin1String("Out ")))
                out = line.mid(4).trimmed().replace(QStringLiteral("${HOME}"), QDir::homePath());
    }
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);

    core::ScriptedPrompts prompts;
    QtPrinterSource printer;
    printer.setPrinterName(queue);
    ASSERT_TRUE(printer.available());
    ReportState state;
    state.printer = &printer;
    buildScript(state, prompts);
    EXPECT_TRUE(prompts.shown().isEmpty()) << "the queue was not measured";
    EXPECT_GT(state.linesPerPage, 40);
    {
        std::unique_ptr<PrintDevice> device = printer.open();
        ASSERT_TRUE(device);
        ASSERT_TRUE(PrintScript(state, *device));
    }

    QString pdf;
    for (int wait = 0; wait < 600 && pdf.isEmpty(); ++wait) {
        QThread::msleep(100);
        const QFileInfoList files = QDir(out).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files,
                                                            QDir::Time);
        for (const QFileInfo &f : files)
            if (f.lastModified() >= started && f.size() > 0 &&
                f.lastModified().msecsTo(QDateTime::currentDateTime()) > 500) {
                pdf = f.absoluteFilePath();
                break;
            }
    }
    ASSERT_FALSE(pdf.isEmpty()) << "no job arrived in " << out.toStdString();
    testsupport::TempDir dir;
    checkOutput(pdf, dir, 150, false);
    if (!qEnvironmentVariableIsSet("KEEP_JOB")) QFile::remove(pdf);
}
