// Real output read back: one run of every kind printed into a PDF file and through a CUPS
// queue whose jobs arrive as PDF files (cups-pdf). pdftotext -bbox gives every word's box in
// points; the first word of each label's first line must stand where the geometry, worked out
// on a device of the same pages, puts the label: its left edge at the label's left, its
// baseline one font ascent below the label's top, each within one device unit.
//
// The box's top is the baseline less the ascent of the font as the file describes it, and a
// queue embeds the font anew with other metrics; so the baseline is taken from the box and the
// file's own /Ascent and /Descent, the same way in both files.

#include "LabelFixture.h"

#include "invoicing/Documents.h"
#include "labels/LabelGeometry.h"
#include "reports/PainterDevice.h"
#include "reports/QtPrinter.h"
#include "support/PrintQueue.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <unistd.h>

using labels::LabelKind;
using testsupport::day;

namespace {

using testsupport::cupsPdfFolder;
using testsupport::runProgram;
using testsupport::TestQueue;
using testsupport::waitForJob;

struct Word
{
    int page;  // from 1
    double xMin, yMin, xMax, yMax;
    QString text;
};

// Every word of the file with its box, in points from the paper's top-left corner.
QList<Word> wordsOf(const QString &pdf)
{
    bool ok = false;
    const QString html =
        runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}, &ok);
    EXPECT_TRUE(ok) << "pdftotext -bbox failed on " << pdf.toStdString();
    QList<Word> words;
    int page = 0;
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        words.append({page, m.captured(1).toDouble(), m.captured(2).toDouble(),
                      m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(5)});
    }
    return words;
}

// The baseline of a word's box: pdftotext puts the box's top at the baseline less the font's
// ascent and its bottom at the baseline less the (negative) descent, both in units of 1/1000
// of the font size as the file's font descriptor gives them. Labels use one font.
struct FontFrame
{
    double ascent = 0, descent = 0;
    bool valid() const { return ascent > 0 && descent < 0; }
    double baseline(const Word &w) const
    {
        return w.yMin + (w.yMax - w.yMin) * ascent / (ascent - descent);
    }
};

FontFrame fontFrameOf(const QString &pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString all = QString::fromLatin1(f.readAll());
    QList<QPair<double, double>> frames;
    static const QRegularExpression pair(
        QStringLiteral("/Ascent\\s+(-?[\\d.]+)|/Descent\\s+(-?[\\d.]+)"));
    double ascent = 0;
    for (auto it = pair.globalMatch(all); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty())
            ascent = m.captured(1).toDouble();
        else if (!frames.contains({ascent, m.captured(2).toDouble()}))
            frames.append({ascent, m.captured(2).toDouble()});
    }
    EXPECT_EQ(frames.size(), 1) << "fonts in " << pdf.toStdString();
    return frames.isEmpty() ? FontFrame{} : FontFrame{frames[0].first, frames[0].second};
}

int pagesOf(const QString &pdf)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(runProgram(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Three labels across, 2.625 x 1 inch, 1/8 inch apart, half an inch from the top and 3/16
// from the left: a common sheet of 30.
const testsupport::Measures kSheet = {36, 13.5, 36, 13.5, 189, 72, 9, 0};

struct OutputCase
{
    const char *name;
    LabelKind kind;  // SelectedCustomers also stands for the invoice editor's kinds, below
    bool onScreen;   // the invoice editor's labels of both addresses
    int column, row;
    QStringList names;  // first words of the labels' first lines, in order
};

const OutputCase kOutputs[] = {
    {"selected customers", LabelKind::SelectedCustomers, false, 2, 1, {"Carter", "Abbot", "Dodd"}},
    {"past due billing", LabelKind::PastDueBilling, false, 1, 1, {"Carter", "Abbot"}},
    {"balance due statements", LabelKind::BalanceDueStatements, false, 3, 4, {"Abbot", "Carter"}},
    // The last row of the first sheet, then the second sheet.
    {"customer groups", LabelKind::CustomerGroups, false, 2, 10, {"Baker", "Abbot", "Carter",
                                                                  "Dodd", "Ellis"}},
    {"invoices dated, both", LabelKind::InvoicesBoth, false, 1, 2, {"Baker", "Carter", "Dodd",
                                                                     "Abbot"}},
    {"invoices dated, billing", LabelKind::InvoicesBilling, false, 1, 1, {"Baker", "Carter",
                                                                          "Abbot"}},
    {"invoices dated, shipping", LabelKind::InvoicesShipping, false, 1, 1, {"Baker", "Dodd",
                                                                            "Abbot"}},
    {"estimates", LabelKind::Estimates, false, 1, 1, {"Baker", "Dodd"}},
    {"the invoice on screen", LabelKind::SelectedCustomers, true, 3, 2, {"Ellis", "Ferris"}},
};

void PrintTo(const OutputCase &c, std::ostream *os)
{
    *os << c.name;
}

// Kind 13 says two things before its list.
QStringList expectedMessages(const OutputCase &c)
{
    if (c.kind != LabelKind::Estimates)
        return {};
    return {QStringLiteral("information: Files Open"), QStringLiteral("information: pick next")};
}

class RealOutput : public testsupport::LabelFixture, public testing::WithParamInterface<OutputCase>
{
protected:
    void SetUp() override
    {
        LabelFixture::SetUp();
        const testsupport::SampleRecords r = addSampleRecords(kSheet, 3);
        ASSERT_TRUE(store->OpenEst());
        testsupport::addEstimate(*store, 1, 2, day(2024, 3, 1));
        const long e2 = testsupport::addEstimate(*store, 2, 4, day(2024, 3, 2));
        store->closeAll();
        state.reportFont = QFont(QStringLiteral("DejaVu Sans"), 10);
        records = r;
        estimate2 = e2;
    }

    // Answers the run's dialogs for the case, then runs it.
    void runCase(const OutputCase &c)
    {
        ui.column = c.column;
        ui.row = c.row;
        ui.start = day(2024, 3, 10);
        ui.end = day(2024, 3, 15);
        ui.groups = {1, 2, 3};
        ui.picks.clear();
        if (c.kind == LabelKind::SelectedCustomers)
            ui.picks = {records.carter, records.abbot, records.dodd};
        if (c.kind == LabelKind::Estimates)
            ui.picks = {1, estimate2};
        if (c.onScreen) {
            invoicing::CurrentInvoice invoice;
            invoice.billTo = {QStringLiteral("Ellis Bank"), QStringLiteral("2 Main St")};
            invoice.shipTo = {QStringLiteral("Ferris Yard"), QStringLiteral("Dock 4")};
            labels::LabelRun r{*store, state, status, ui, jobName};
            labels::RunInvoiceLabels(r, labels::InvoiceLabelOption::Both, invoice);
            return;
        }
        store->closeAll();
        labels::LabelRun r{*store, state, status, ui, jobName};
        labels::RunLabels(r, c.kind);
    }

    // Each label's first word on its page, at the place the geometry gives on `device` (of the
    // same pages as the output, `ascent` its font ascent in device units), within one device
    // unit.
    void checkPlaces(const OutputCase &c, const QString &pdf, reports::PrintDevice &device,
                     QPaintDevice &metrics)
    {
        QString why;
        ASSERT_TRUE(store->OpenLABELS());
        ASSERT_TRUE(labels::LoadStock(*store, 1));
        const data::LabelBuffer stock = store->label;
        store->closeAll();
        const std::optional<labels::LabelGeometry> g =
            labels::WorkOutGeometry(device, stock, state.reportFont, &why);
        ASSERT_TRUE(g) << why.toStdString();
        ASSERT_EQ(g->rowsPerPage, 10) << "the sheet holds ten rows on A4";
        const int ascent = QFontMetrics(g->font, &metrics).ascent();
        const double unitX = 72.0 / device.resolutionX();
        const double unitY = 72.0 / device.resolutionY();
        const QList<Word> words = wordsOf(pdf);
        const FontFrame frame = fontFrameOf(pdf);
        ASSERT_TRUE(frame.valid());
        int column = c.column, row = c.row, page = 1, lastPage = 0;
        if (row > g->rowsPerPage) {
            row = 1;
            ++page;
        }
        for (const QString &name : c.names) {
            const QPoint offset = device.printableOffset();
            const double x =
                (offset.x() + g->left + (column - 1) * (g->width + g->hGap)) * unitX;
            const double baseline =
                (offset.y() + g->top + (row - 1) * (g->height + g->vGap) + ascent) * unitY;
            const Word *found = nullptr;
            for (const Word &w : words)
                if (w.text == name)
                    found = &w;
            ASSERT_TRUE(found) << name.toStdString() << " not in " << pdf.toStdString();
            if (qEnvironmentVariableIsSet("LABELS_DEBUG"))
                fprintf(stderr, "%s x %.3f/%.3f baseline %.3f/%.3f (unit %.3f)\n",
                        qPrintable(name), found->xMin, x, frame.baseline(*found), baseline,
                        unitY);
            EXPECT_EQ(found->page, page) << name.toStdString();
            EXPECT_NEAR(found->xMin, x, unitX) << name.toStdString();
            EXPECT_NEAR(frame.baseline(*found), baseline, unitY) << name.toStdString();
            lastPage = page;
            if (++column > stock.NAcross) {
                column = 1;
                if (++row > g->rowsPerPage) {
                    row = 1;
                    ++page;
                }
            }
        }
        EXPECT_EQ(pagesOf(pdf), lastPage);
    }

    testsupport::SampleRecords records;
    long estimate2 = 0;
    QString jobName;
};

TEST_P(RealOutput, IntoAPdfFile)
{
    const OutputCase &c = GetParam();
    testsupport::TempDir dir;
    const QString pdf = QString::fromStdString(dir.file("labels.pdf"));
    // No printer: the file has A4 pages.
    printer.present = false;
    ui.pdfFile = pdf;
    runCase(c);
    ASSERT_EQ(prompts.shown(), expectedMessages(c));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    reports::PdfDevice probe(QString::fromStdString(dir.file("probe.pdf")));
    checkPlaces(c, pdf, probe, probe.writer());
}

TEST_P(RealOutput, ThroughARealPrintQueue)
{
    const OutputCase &c = GetParam();
    const TestQueue queue(QStringLiteral("quillory-labels-%1").arg(getpid()));
    ASSERT_TRUE(queue.error.isEmpty()) << queue.error.toStdString();
    reports::QtPrinterSource source;
    source.setPrinterName(queue.name);
    ASSERT_TRUE(source.available());
    state.printer = &source;
    jobName = QStringLiteral("quillory-labels-test-%1-%2")
                  .arg(getpid())
                  .arg(QDateTime::currentMSecsSinceEpoch());
    runCase(c);
    ASSERT_EQ(prompts.shown(), expectedMessages(c));
    const QString pdf = waitForJob(cupsPdfFolder(), jobName);
    ASSERT_FALSE(pdf.isEmpty()) << "no job " << jobName.toStdString() << " in "
                                << cupsPdfFolder().toStdString();
    const std::unique_ptr<reports::PrintDevice> device = source.open();
    ASSERT_TRUE(device);
    QPrinter metrics(QPrinter::HighResolution);
    metrics.setPrinterName(queue.name);
    checkPlaces(c, pdf, *device, metrics);
    if (!qEnvironmentVariableIsSet("KEEP_JOB"))
        QFile::remove(pdf);
}

// "PDF file" in the print dialog draws the sheets the printer would print: the same pages,
// every label's first word at the same place as in the queue's own job.
TEST_F(RealOutput, APdfFileShowsThePrintersSheets)
{
    const OutputCase &c = kOutputs[3];  // customer groups, over two sheets
    const TestQueue queue(QStringLiteral("quillory-labels-pdf-%1").arg(getpid()));
    ASSERT_TRUE(queue.error.isEmpty()) << queue.error.toStdString();
    reports::QtPrinterSource source;
    source.setPrinterName(queue.name);
    state.printer = &source;
    jobName = QStringLiteral("quillory-labels-pages-%1-%2")
                  .arg(getpid())
                  .arg(QDateTime::currentMSecsSinceEpoch());
    runCase(c);
    const QString job = waitForJob(cupsPdfFolder(), jobName);
    ASSERT_FALSE(job.isEmpty()) << "no job " << jobName.toStdString();
    testsupport::TempDir dir;
    const QString pdf = QString::fromStdString(dir.file("labels.pdf"));
    ui.pdfFile = pdf;
    runCase(c);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    ASSERT_EQ(prompts.shown(), QStringList());

    auto pageSize = [](const QString &file) {
        return QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+ x [\\d.]+)"))
            .match(runProgram(QStringLiteral("pdfinfo"), {file}))
            .captured(1);
    };
    EXPECT_EQ(pageSize(pdf), pageSize(job));
    EXPECT_EQ(pagesOf(pdf), pagesOf(job));
    const QList<Word> printed = wordsOf(job), filed = wordsOf(pdf);
    const FontFrame printedFrame = fontFrameOf(job), filedFrame = fontFrameOf(pdf);
    // The printer's device unit: the file is drawn at the printer's resolution.
    const std::unique_ptr<reports::PrintDevice> device = source.open();
    ASSERT_TRUE(device);
    const double unit = 72.0 / device->resolutionX();
    for (const QString &name : c.names) {
        auto find = [&](const QList<Word> &words) {
            for (const Word &w : words)
                if (w.text == name)
                    return w;
            return Word{0, -1, -1, -1, -1, {}};
        };
        const Word a = find(printed), b = find(filed);
        EXPECT_EQ(a.page, b.page) << name.toStdString();
        EXPECT_NEAR(a.xMin, b.xMin, unit) << name.toStdString();
        EXPECT_NEAR(printedFrame.baseline(a), filedFrame.baseline(b), unit) << name.toStdString();
    }
    if (!qEnvironmentVariableIsSet("KEEP_JOB"))
        QFile::remove(job);
}

INSTANTIATE_TEST_SUITE_P(Labels, RealOutput, testing::ValuesIn(kOutputs),
                         [](const testing::TestParamInfo<OutputCase> &info) {
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 name += std::isalnum(uchar(*p)) ? *p : '_';
                             return name;
                         });

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
