// Real output read back: a script of several pages with every layout code, printed through Qt
// to a PDF file and to a CUPS queue whose jobs arrive as PDF files (cups-pdf), then read with
// pdftotext and rendered with pdftoppm.

#include "support/ModalScript.h"
#include "support/PrintQueue.h"
#include "support/TempDir.h"

#include "core/Prompts.h"
#include "reports/PainterDevice.h"
#include "reports/QtPrinter.h"
#include "reports/ReportU.h"
#include "reports/ReportState.h"
#include "reports/RptUtil.h"
#include "reports/ScriptDrawing.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace reports;

namespace {

using testsupport::cupsPdfFolder;
using testsupport::runProgram;
using testsupport::TestQueue;
using testsupport::waitForJob;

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
    const QString info = runProgram(QStringLiteral("pdfinfo"), {pdf}, &ok);
    EXPECT_TRUE(ok) << "pdfinfo failed on " << pdf.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))))
        << info.toStdString();

    const QString text = runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf,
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
    runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-r"),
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

namespace {

// "Save as PDF" in the viewer's menu: the name given to the file dialog, the PDF written.
QString saveAsPdf(ReportState &state, core::ScriptedPrompts &prompts, const QString &name)
{
    TReportF viewer(state, prompts);
    prompts.answerText(name);
    viewer.findChild<QAction *>(QStringLiteral("mSaveAsPdf"))->trigger();
    return name.endsWith(QLatin1String(".pdf")) ? name : name + QStringLiteral(".pdf");
}

} // namespace

TEST(PrintOutput, SaveAsPdfPageForPage)
{
    testsupport::TempDir dir;
    core::ScriptedPrompts prompts;
    ReportState state;
    buildScript(state, prompts);
    prompts.clear();
    // Typed without the extension: the file gets it.
    const QString pdf = saveAsPdf(state, prompts, QString::fromStdString(dir.file("report")));
    EXPECT_EQ(prompts.shown(), QStringList{QStringLiteral("save: Save as PDF")});
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_FALSE(QFileInfo::exists(pdf + QStringLiteral(".part")));
    const QList<double> rules = checkOutput(pdf, dir, 300);
    ASSERT_EQ(rules.size(), 3);

    // Without a printer the file is A4 at 300 units per inch: a pixel is a device unit, and the
    // rules stand where the columns are, measured here on a writer of the same page.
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

// A report built without a printer has pages of 60 lines; in a large report font they are
// longer than an A4 page. The PDF shrinks the font so that every row is on its page.
TEST(PrintOutput, SaveAsPdfKeepsEveryRowOfLongPages)
{
    testsupport::TempDir dir;
    core::ScriptedPrompts prompts;
    ReportState state;
    state.width = 40;
    state.cells = 3;
    state.reportFont = QFont(kFace, 16);
    StartReport(state, prompts);
    ASSERT_EQ(state.linesPerPage, kFallbackLinesPerPage);
    state.titleLines = {QStringLiteral("Long pages")};
    for (int i = 1; i <= 150; ++i) {
        NewPageIfNeeded(state, state.rowsOnPage + 1, false);
        AddRow(state);
        state.script.setCell(state.lastRow(), 0, QStringLiteral("L01Row %1").arg(i));
    }
    ASSERT_EQ(state.pageNumber, 3);
    prompts.clear();
    const QString pdf = saveAsPdf(state, prompts, QString::fromStdString(dir.file("long.pdf")));
    bool ok = false;
    const QStringList pages =
        runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &ok)
            .split(u'\f');
    ASSERT_TRUE(ok);
    ASSERT_GE(pages.size(), 3);
    // 55 records on a page: 60 lines less the 5 of the header.
    for (int p = 0; p < 3; ++p) {
        const int last = std::min(150, 55 * (p + 1));
        EXPECT_TRUE(pages.at(p).contains(QRegularExpression(QStringLiteral("Row %1\\b").arg(last))))
            << "page " << p + 1 << " lacks Row " << last;
    }
    EXPECT_FALSE(pages.size() > 3 && !pages.at(3).trimmed().isEmpty()) << "a fourth page";
}

// The dialog asked about the name as typed; the file with ".pdf" added is asked about apart.
TEST(PrintOutput, SaveAsPdfAsksBeforeReplacingTheNameWithItsExtension)
{
    testsupport::TempDir dir;
    core::ScriptedPrompts prompts;
    ReportState state;
    buildScript(state, prompts);
    const QString name = QString::fromStdString(dir.file("old"));
    QFile old(name + QStringLiteral(".pdf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("kept");
    old.close();

    prompts.clear();
    prompts.answerText(name);
    prompts.answer(false);
    {
        TReportF viewer(state, prompts);
        viewer.findChild<QAction *>(QStringLiteral("mSaveAsPdf"))->trigger();
    }
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.shown().at(1),
              QStringLiteral("yesno: ") + name +
                  QStringLiteral(".pdf already exists.\nDo you want to replace it?"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("kept"));
    old.close();

    prompts.answerText(name);
    prompts.answer(true);
    {
        TReportF viewer(state, prompts);
        viewer.findChild<QAction *>(QStringLiteral("mSaveAsPdf"))->trigger();
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_TRUE(old.readAll().startsWith("%PDF"));
}

// "Print" in the viewer's menu, on a real queue through Qt's printing path.
TEST(PrintOutput, ThroughARealPrintQueue)
{
    const TestQueue queue(QStringLiteral("quillory-report-print-test"));
    ASSERT_TRUE(queue.error.isEmpty()) << queue.error.toStdString();
    const QString out = cupsPdfFolder();
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);

    core::ScriptedPrompts prompts;
    QtPrinterSource printer;
    printer.setPrinterName(queue.name);
    ASSERT_TRUE(printer.available());
    ReportState state;
    state.printer = &printer;
    buildScript(state, prompts);
    EXPECT_TRUE(prompts.shown().isEmpty()) << "the queue was not measured";
    EXPECT_GT(state.linesPerPage, 40);
    {
        TReportF viewer(state, prompts);
        viewer.findChild<QAction *>(QStringLiteral("mPrint"))->trigger();
    }
    EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.shown().join(u'\n').toStdString();

    // cups-pdf names the file after the job ("Quillory report"); the label tests print into
    // the same folder at the same time.
    const QString pdf = waitForJob(out, QStringLiteral("Quillory_report"), started);
    ASSERT_FALSE(pdf.isEmpty()) << "no job arrived in " << out.toStdString();
    testsupport::TempDir dir;
    checkOutput(pdf, dir, 150, false);
    if (!qEnvironmentVariableIsSet("KEEP_JOB"))
        QFile::remove(pdf);
}

// "Printer Setup": the printer and the settings accepted in the system's dialog stay the
// current printer; every later report measures and prints on them. Cancel changes nothing.
TEST(PrintOutput, PrinterSetupKeepsTheChosenPrinterAndItsSettings)
{
    const TestQueue first(QStringLiteral("quillory-setup-test-a"));
    ASSERT_TRUE(first.error.isEmpty()) << first.error.toStdString();
    const TestQueue second(QStringLiteral("quillory-setup-test-b"));
    ASSERT_TRUE(second.error.isEmpty()) << second.error.toStdString();

    QtPrinterSource printer;
    printer.setPrinterName(first.name);
    const QFont font(kFace, 10);
    core::ScriptedPrompts prompts;
    const int portraitLines = MeasureLinesPerPage(&printer, font, prompts);

    // The printer in the dialog, the orientation in its printer properties.
    testsupport::ModalScript choose;
    choose.then("printerSetupDialog", [&](QWidget *w) {
        auto *printers = w->findChild<QComboBox *>(QStringLiteral("printers"));
        ASSERT_TRUE(printers);
        const int index = printers->findText(second.name);
        ASSERT_GE(index, 0);
        printers->setCurrentIndex(index);
        QMetaObject::invokeMethod(w->findChild<QPushButton *>(QStringLiteral("properties")),
                                  "click", Qt::QueuedConnection);
    });
    choose.then("QPrintPropertiesDialog", [&](QWidget *w) {
        auto *landscape = w->findChild<QRadioButton *>(QStringLiteral("landscape"));
        ASSERT_TRUE(landscape);
        landscape->click();
        static_cast<QDialog *>(w)->accept();
    });
    choose.then("printerSetupDialog", [&](QWidget *w) { static_cast<QDialog *>(w)->accept(); });
    ASSERT_TRUE(printer.setup(nullptr));
    ASSERT_TRUE(choose.done()) << choose.failure().toStdString();
    EXPECT_EQ(printer.printerName(), second.name);
    for (int use = 0; use < 2; ++use) {
        const std::unique_ptr<PrintDevice> device = printer.open();
        ASSERT_TRUE(device);
        EXPECT_GT(device->pageWidth(), device->pageHeight()) << "use " << use;
        EXPECT_EQ(device->pageLayout().orientation(), QPageLayout::Landscape);
    }
    const int landscapeLines = MeasureLinesPerPage(&printer, font, prompts);
    EXPECT_LT(landscapeLines, portraitLines);
    {
        // "Save as PDF" writes the pages "Print" would print: landscape now.
        testsupport::TempDir dir;
        ReportState state;
        state.printer = &printer;
        buildScript(state, prompts);
        const QString pdf = saveAsPdf(state, prompts, QString::fromStdString(dir.file("l.pdf")));
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"))
                .match(runProgram(QStringLiteral("pdfinfo"), {pdf}));
        ASSERT_TRUE(size.hasMatch());
        EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble());
        prompts.clear();
    }

    testsupport::ModalScript cancel;
    cancel.then("printerSetupDialog", [&](QWidget *w) {
        auto *printers = w->findChild<QComboBox *>(QStringLiteral("printers"));
        ASSERT_TRUE(printers);
        printers->setCurrentIndex(printers->findText(first.name));
        static_cast<QDialog *>(w)->reject();
    });
    EXPECT_FALSE(printer.setup(nullptr));
    EXPECT_TRUE(cancel.done()) << cancel.failure().toStdString();
    EXPECT_EQ(printer.printerName(), second.name);
    EXPECT_EQ(MeasureLinesPerPage(&printer, font, prompts), landscapeLines);
    EXPECT_TRUE(prompts.shown().isEmpty());
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
