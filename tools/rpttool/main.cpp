// rpttool: a developer's view of a report script (see docs/formats.md, "Report script").
//
//   rpttool text FILE [--tabs] [--rules]   the plain text, padded or tab-separated, CR LF
//   rpttool pdf FILE OUT.pdf               the pages as "Save as PDF" writes them (A4)
//   rpttool png FILE PREFIX [--dpi N]      the same pages as PREFIX-1.png, PREFIX-2.png, ...
//   rpttool sample OUT [--records N]       writes a sample script built by the page engine:
//                                          a sales table over several A4 pages using every
//                                          layout code
//
// Picture names in "I" segments are read relative to the script file's folder.

#include "ImagePages.h"

#include "core/Clock.h"
#include "core/Prompts.h"
#include "reports/PainterDevice.h"
#include "reports/PlainText.h"
#include "reports/ReportState.h"
#include "reports/RptUtil.h"
#include "reports/ScriptDrawing.h"
#include "reports/ScriptFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>

#include <cstdio>

using namespace reports;

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: rpttool text FILE [--tabs] [--rules]\n"
                 "       rpttool pdf FILE OUT.pdf\n"
                 "       rpttool png FILE PREFIX [--dpi N]\n"
                 "       rpttool sample OUT [--records N]\n");
    return 2;
}

// Measures pages on the default paper, as a report saved as PDF without a printer would be
// built if the printer had that paper.
class PaperSource final : public PrinterSource
{
public:
    bool available() const override { return true; }
    std::unique_ptr<PrintDevice> open() override
    {
        return std::make_unique<PdfDevice>(QDir::temp().filePath(QStringLiteral("rpttool-measure.pdf")));
    }
};

// A table report as a generator builds one: a letterhead picture, title, column headings,
// records, a total under a short rule.
int writeSample(const QString &out, int records)
{
    core::ScriptedPrompts prompts;
    PaperSource paper;
    ReportState state;
    state.printer = &paper;
    state.reportFont = QFont(QStringLiteral("DejaVu Sans Mono"), 10);
    state.width = 71;
    state.cells = 8;
    StartReport(state, prompts);
    state.titleLines = {QStringLiteral("Sales by Product"), QStringLiteral("3/1/24 to 3/31/24")};
    state.columnLayout = {QStringLiteral("V00"), QStringLiteral("L01"), QStringLiteral("V36"),
                          QStringLiteral("R46"), QStringLiteral("V47"), QStringLiteral("R70"),
                          QStringLiteral("V71")};
    QStringList rule(state.cells, QString());
    rule.last() = QStringLiteral("U");
    QStringList names(state.cells, QString());
    names[0] = QStringLiteral("V00");
    names[1] = QStringLiteral("L01Product");
    names[2] = QStringLiteral("V36");
    names[3] = QStringLiteral("R46Qty");
    names[4] = QStringLiteral("V47");
    names[5] = QStringLiteral("R70Amount");
    names[6] = QStringLiteral("V71");
    names[7] = QStringLiteral("U");
    state.columnHeadings = {rule, names};

    // Page 1 starts with a letterhead, as a document's does: the generator starts the page
    // itself (a picture, the business's name, then the title and headings) and the engine
    // starts the pages after it.
    state.pageNumber = 1;
    state.rowsOnPage = 0;
    AddRow(state);
    state.script.setCell(state.lastRow(), 0, QStringLiteral("IC35logo.png"));
    state.script.setAttribute(state.lastRow(), QStringLiteral("S 0.50 0.50"));
    for (int i = 0; i < 3; ++i)
        AddRow(state);
    state.script.setCell(state.lastRow(), 0, QStringLiteral("C35Northwind Supply Co."));
    state.script.setAttribute(state.lastRow(), QStringLiteral("BU"));
    AddRow(state);
    AddTitleRows(state);
    AddRow(state);
    AddColumnHeadings(state);

    const QStringList products = {QStringLiteral("Widget, blue"), QStringLiteral("Gasket 40 mm"),
                                  QStringLiteral("Cable tie, pack of 100"),
                                  QStringLiteral("Service call, first hour"),
                                  QStringLiteral("Hinge, brass")};
    double total = 0;
    for (int i = 0; i < records; ++i) {
        NewPageIfNeeded(state, state.rowsOnPage + 1, true);
        AddRow(state);
        const int row = state.lastRow();
        const int qty = 1 + (i * 7) % 12;
        const double amount = qty * (2.5 + (i % 5) * 3.75);
        total += amount;
        const QStringList &c = state.columnLayout;
        state.script.setCell(row, 0, c.at(0));
        state.script.setCell(row, 1, c.at(1) + products.at(i % products.size()) +
                                         QStringLiteral(" #%1").arg(1000 + i));
        state.script.setCell(row, 2, c.at(2));
        state.script.setCell(row, 3, c.at(3) + QString::number(qty).rightJustified(6));
        state.script.setCell(row, 4, c.at(4));
        state.script.setCell(row, 5, c.at(5) + QString::number(amount, 'f', 2).rightJustified(10));
        state.script.setCell(row, 6, c.at(6));
    }
    state.script.setAttribute(state.lastRow(), QStringLiteral("U"));
    NewPageIfNeeded(state, state.rowsOnPage + 2, true);
    AddRow(state);
    AddRow(state);
    state.script.setCell(state.lastRow(), 0, QStringLiteral("L01Total"));
    state.script.setCell(state.lastRow(), 2, QStringLiteral("H5871"));
    state.script.setCell(state.lastRow(), 1,
                         QStringLiteral("R70") + QString::number(total, 'f', 2).rightJustified(10));
    state.script.setAttribute(state.lastRow(), QStringLiteral("B"));
    QFile::remove(QDir::temp().filePath(QStringLiteral("rpttool-measure.pdf")));

    QString error;
    if (!WriteScriptFile(state, out, &error)) {
        std::fprintf(stderr, "rpttool: %s\n", qPrintable(error));
        return 1;
    }
    // The picture the letterhead names, beside the script.
    QImage logo(120, 120, QImage::Format_RGB32);
    logo.fill(Qt::white);
    {
        QPainter p(&logo);
        p.setBrush(QColor(40, 90, 160));
        p.setPen(Qt::NoPen);
        p.drawEllipse(10, 10, 100, 100);
    }
    logo.save(QFileInfo(out).absoluteDir().filePath(QStringLiteral("logo.png")));
    std::printf("%s: %d rows, %d pages of %d lines\n", qPrintable(out), state.script.rowCount(),
                state.pageNumber, state.linesPerPage);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return usage();
    const QString command = args.at(0);
    auto option = [&](const QString &name) { return args.indexOf(name) >= 2; };
    auto value = [&](const QString &name, int fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 2 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
    };

    if (command == QLatin1String("sample"))
        return writeSample(QFileInfo(args.at(1)).absoluteFilePath(), value(QStringLiteral("--records"), 120));

    const QString script = QFileInfo(args.at(1)).absoluteFilePath();
    const QString target = args.size() > 2 ? QFileInfo(args.at(2)).absoluteFilePath() : QString();
    ReportState state;
    state.reportFont = QFont(QStringLiteral("DejaVu Sans Mono"), 10);
    QString error;
    if (!ReadScriptFile(state, script, &error)) {
        std::fprintf(stderr, "rpttool: %s\n", qPrintable(error));
        return 1;
    }
    // Picture names are relative to the script.
    QDir::setCurrent(QFileInfo(script).absolutePath());

    if (command == QLatin1String("text")) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly))
            return 1;
        return WritePlainText(state, {option(QStringLiteral("--tabs")), option(QStringLiteral("--rules"))}, out)
                   ? 0
                   : 1;
    }
    if (command == QLatin1String("pdf") && !target.isEmpty()) {
        bool ok = false;
        {
            PdfDevice pdf(target);
            ok = PrintScript(state, pdf, &error, PaperFit::WidthAndPages);
        }
        if (!ok) {
            std::fprintf(stderr, "rpttool: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("%s\n", qPrintable(target));
        return 0;
    }
    if (command == QLatin1String("png") && !target.isEmpty()) {
        ImagePages pages(DefaultPaperLayout(), value(QStringLiteral("--dpi"), 100), target);
        if (!PrintScript(state, pages, &error, PaperFit::WidthAndPages) || pages.failed()) {
            std::fprintf(stderr, "rpttool: cannot write the pages %s\n", qPrintable(error));
            return 1;
        }
        for (const QString &f : pages.files())
            std::printf("%s\n", qPrintable(f));
        return 0;
    }
    return usage();
}
