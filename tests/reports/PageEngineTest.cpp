/*
 * Tests for the report page engine and what surrounds it: StartReport's lines-per-page measurement
 * against the fixture's recording printer, page breaks and headers from NewPageIfNeeded,
 * FinishReport, MonthSpan, segment parsing, plain-text output, the ReportScript row store and the
 * script file format. Most tests build a ReportFixture, call StartReport first because it resets
 * the state, then add rows with AddRow and setCell and read them back through cell and attribute.
 * buildTable follows the generator order: before each AddRow it asks NewPageIfNeeded for room, so
 * ejects and page headers fall between records.
 */
#include "ReportFixture.h"

#include "reports/PlainText.h"
#include "reports/ScriptFile.h"
#include "reports/Segment.h"
#include "core/Dates.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace reports;
using reporttest::ReportFixture;

namespace {

// The generator pattern: a title, two heading rows, `records` single-line records with the
// record's number in the first table column.
void buildTable(ReportFixture &f, int records)
{
    // StartReport empties titleLines, columnLayout and columnHeadings (see the test below), so
    // they are set only after it.
    StartReport(f.state, f.prompts);
    f.state.titleLines = {QStringLiteral("Sales by Product")};
    // Layout codes V00, V30 and V71 mark the table's rules at those columns; L01 and R50 place the
    // two data columns.
    f.state.columnLayout = {QStringLiteral("V00"), QStringLiteral("L01"), QStringLiteral("V30"),
                            QStringLiteral("R50"), QStringLiteral("V71")};
    // The last cell of a row holds its attribute, so this blank heading row is underlined.
    QStringList blank(f.state.cells, QString());
    blank.last() = QStringLiteral("U");
    QStringList names = f.expected({QString(), QStringLiteral("L01Product"), QString(),
                                    QStringLiteral("R50Amount")},
                                   QStringLiteral("U"));
    // Both heading rows are repeated below the title block of every page header.
    f.state.columnHeadings = {blank, names};
    for (int i = 1; i <= records; ++i) {
        // Called before every record with room for one more row, so a page that is full gets its
        // eject and the next header before this record is added.
        NewPageIfNeeded(f.state, f.state.rowsOnPage + 1, true);
        AddRow(f.state);
        // The text is the layout code plus the record number, for example "L0147". rowOfRecord
        // matches it exactly, so record 4 never matches the row of record 47.
        f.state.script.setCell(f.state.lastRow(), 1,
                               f.state.columnLayout.at(1) + QString::number(i));
    }
}

// Row index of record `n` in a script built by buildTable.
int rowOfRecord(const ReportFixture &f, int n)
{
    const QString text = QStringLiteral("L01") + QString::number(n);
    // Scans from the top and returns the first matching row, or -1 if the record was never
    // written.
    for (int r = 0; r < f.state.script.rowCount(); ++r)
        if (f.state.script.cell(r, 1) == text)
            return r;
    return -1;
}

} // namespace

TEST(LinesPerPage, MeasuredOnThePrinterOrTheFallback)
{
    // The expected counts fit floor(pageHeight / (2 × points)) minus 6. For example 1200 / 20 = 60
    // gives 54, 1219 / 20 = 60.95 still gives 54, and 1200 / 40 = 30 gives 24. When the printer is
    // absent, fails to open, or the result falls below zero (100 / 20 = 5), the count is 60.
    struct Case {
        const char *name;
        bool present;
        bool failOpen;
        int pageHeight;
        int points;
        int lines;
        bool message;
    };
    // The recording device's "A" is 2 x points high.
    const Case cases[] = {
        {"page of 60 lines", true, false, 1200, 10, 54, false},
        {"larger font", true, false, 1200, 20, 24, false},
        {"partial line dropped", true, false, 1219, 10, 54, false},
        {"no printer", false, false, 1200, 10, 60, true},
        {"printer fails", true, true, 1200, 10, 60, false},
        {"font taller than the page", true, false, 100, 10, 60, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportFixture f;
        f.printer.present = c.present;
        f.printer.failOpen = c.failOpen;
        f.printer.pageHeight = c.pageHeight;
        f.state.reportFont.setPointSize(c.points);
        StartReport(f.state, f.prompts);
        EXPECT_EQ(f.state.linesPerPage, c.lines);
        // Only a missing printer shows the information message; a printer that fails to open falls
        // back without one.
        const QStringList shown =
            c.message ? QStringList{QStringLiteral("information: ") + kNoPrinterMessage}
                      : QStringList{};
        EXPECT_EQ(f.prompts.shown(), shown);
    }
}

TEST(PageEngine, StartReportEmptiesTheStateAndAnEmptyReportHasNoHeader)
{
    ReportFixture f;
    buildTable(f, 3);
    ASSERT_GT(f.state.script.rowCount(), 0);
    StartReport(f.state, f.prompts);
    EXPECT_EQ(f.state.lastRow(), -1);
    EXPECT_EQ(f.state.rowsOnPage, -1);
    EXPECT_EQ(f.state.pageNumber, 0);
    // The layout has one entry fewer than the 6 cells of the default fixture, because the last
    // cell is the attribute.
    EXPECT_EQ(f.state.columnLayout, QStringList(5, QString()));
    ASSERT_EQ(f.state.columnHeadings.size(), 1u);
    EXPECT_EQ(f.state.columnHeadings.front(), QStringList(6, QString()));
    // A generator that finds no record never calls NewPageIfNeeded: nothing to show.
    EXPECT_TRUE(f.state.script.isEmpty());
}

TEST(PageEngine, FortySixRecordsOnAFiftyFourLinePage)
{
    ReportFixture f;
    f.printer.pageHeight = 1200; // 54 lines
    buildTable(f, 100);
    ASSERT_EQ(f.state.linesPerPage, 54);
    // Page 1: page line, empty, title, two empty, empty, two headings: record 1 is row 8.
    EXPECT_EQ(rowOfRecord(f, 1), 8);
    // Records 1 to 46 fill rows 8 to 53, the 54 lines of page 1. Record 46 is the last on the
    // page.
    const int r46 = rowOfRecord(f, 46);
    const int r47 = rowOfRecord(f, 47);
    EXPECT_EQ(r46, 53);
    // On a report with headings, the last record before a break carries U and the one above it
    // does not.
    EXPECT_EQ(f.state.script.attribute(r46), QStringLiteral("U"));
    EXPECT_EQ(f.state.script.attribute(rowOfRecord(f, 45)), QString());
    EXPECT_EQ(f.state.script.cell(r46 + 1, 0), QStringLiteral("EJECT"));
    EXPECT_EQ(f.state.script.cell(r46 + 2, 0), QStringLiteral("L00Page 2"));
    // The eject row and the 8 header rows come before record 47. Page 2 also holds 46 records (47
    // to 92), so the eject row does not use up a page line.
    EXPECT_EQ(r47, r46 + 2 + 8);
    // Page 3 starts after record 92; the last page holds the remaining 8 records.
    EXPECT_EQ(f.state.script.cell(rowOfRecord(f, 92) + 1, 0), QStringLiteral("EJECT"));
    EXPECT_EQ(f.state.pageNumber, 3);
    // rowsOnPage counts the current page's header rows plus its records: 8 plus records 93 to 100.
    EXPECT_EQ(f.state.rowsOnPage, 8 + 8);
}

TEST(PageEngine, PageTwoHeaderOfASeventyOneColumnReport)
{
    ReportFixture f(71, 6);
    f.printer.pageHeight = 1200;
    buildTable(f, 47);
    // Record 46 ends page 1; one row later comes the eject, and two rows later the first header
    // row of page 2.
    const int start = rowOfRecord(f, 46) + 2;
    const QStringList heading = f.state.columnHeadings.at(1);
    // The title is centred on 35, half of 71 rounded down, with attribute B. The seventh row is
    // the blank heading row with its U, and the eighth is the named heading row.
    const std::vector<QStringList> want = {
        f.expected({QStringLiteral("L00Page 2"), QStringLiteral("R71") + QStringLiteral("3/15/24")}),
        f.expected({}),
        f.expected({QStringLiteral("C35Sales by Product")}, QStringLiteral("B")),
        f.expected({}),
        f.expected({}),
        f.expected({}),
        f.expected({}, QStringLiteral("U")),
        heading,
    };
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(f.row(start + int(i)), want[i]) << "header row " << i;
}

TEST(PageEngine, HeaderColumnsAreBlankPaddedAndPagesWithoutHeadingsKeepTheirAttribute)
{
    ReportFixture f(9, 3);
    StartReport(f.state, f.prompts);
    // Set after StartReport, because StartReport measures linesPerPage itself; 6 lines forces a
    // break after every record.
    f.state.linesPerPage = 6;
    f.state.titleLines = {QStringLiteral("T")};
    int pages = 0;
    for (int i = 0; i < 3; ++i) {
        // Adds 1 for each page it starts. The first call counts too, since StartReport leaves
        // rowsOnPage at -1.
        pages += NewPageIfNeeded(f.state, f.state.rowsOnPage + 1, false);
        AddRow(f.state);
        f.state.script.setAttribute(f.state.lastRow(), QStringLiteral("B"));
    }
    // Without headings the header is 5 rows: one record fits (5 + 1 = 6), the next does not.
    EXPECT_EQ(pages, 3);
    // A column below 10 is padded with a blank, so the date is right-aligned at "R 9". The title
    // is centred on 4, half of 9.
    EXPECT_EQ(f.state.script.cell(0, 1), QStringLiteral("R 9") + QStringLiteral("3/15/24"));
    EXPECT_EQ(f.state.script.cell(2, 0), QStringLiteral("C 4T"));
    // Without headings, the record ending page 1 keeps its own attribute B instead of taking U.
    EXPECT_EQ(f.state.script.attribute(5), QStringLiteral("B"));
    EXPECT_EQ(f.state.script.cell(6, 0), QStringLiteral("EJECT"));
}

TEST(PageEngine, FinishReportKeepsTheRows)
{
    ReportFixture f;
    buildTable(f, 2);
    const int rows = f.state.script.rowCount();
    // FinishReport clears the title, layout and headings but leaves every script row in place.
    FinishReport(f.state);
    EXPECT_TRUE(f.state.titleLines.isEmpty());
    EXPECT_TRUE(f.state.columnLayout.isEmpty());
    EXPECT_TRUE(f.state.columnHeadings.empty());
    EXPECT_EQ(f.state.script.rowCount(), rows);
}

TEST(MonthSpan, FirstToLastDayOfTodaysMonth)
{
    struct Case {
        QDate today, first, last;
    };
    const Case cases[] = {
        {QDate(2024, 2, 15), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {QDate(2023, 2, 15), QDate(2023, 2, 1), QDate(2023, 2, 28)},
        {QDate(2024, 12, 31), QDate(2024, 12, 1), QDate(2024, 12, 31)},
        {QDate(2024, 4, 1), QDate(2024, 4, 1), QDate(2024, 4, 30)},
    };
    for (const Case &c : cases) {
        ReportFixture f;
        // ScopedClock fixes today's date for MonthSpan. The cases cover a leap February, a common
        // February, the end of a year and the first day of a month.
        core::ScopedClock day(c.today);
        MonthSpan(f.state);
        EXPECT_EQ(core::dateFromDay(f.state.startDate), c.first) << c.today.toString().toStdString();
        EXPECT_EQ(core::dateFromDay(f.state.endDate), c.last) << c.today.toString().toStdString();
    }
}

TEST(Segments, CodesAndColumns)
{
    // A column may be written with a leading blank or a leading zero. For R07 the text keeps its
    // leading spaces, and L00 with nothing after it gives empty text.
    EXPECT_EQ(ParseSegment(QStringLiteral("L 5x")).column, 5);
    EXPECT_EQ(ParseSegment(QStringLiteral("L05x")).column, 5);
    EXPECT_EQ(ParseSegment(QStringLiteral("R07   12")).text, QStringLiteral("   12"));
    EXPECT_EQ(ParseSegment(QStringLiteral("L00")).text, QString());
    const Segment h = ParseSegment(QStringLiteral("H0371"));
    EXPECT_EQ(h.kind, Segment::Kind::HRule);
    EXPECT_EQ(h.column, 3);
    EXPECT_EQ(h.column2, 71);
    EXPECT_EQ(ParseSegment(QStringLiteral("Eanything")).kind, Segment::Kind::Eject);
    const Segment i = ParseSegment(QStringLiteral("IC40  logo.png   "));
    EXPECT_EQ(i.kind, Segment::Kind::Image);
    EXPECT_EQ(i.align, u'C');
    EXPECT_EQ(i.column, 40);
    EXPECT_EQ(i.imageFile, QStringLiteral("logo.png"));
    double hi = 0, wi = 0;
    // "S" followed by two numbers parses into hi and wi; any other attribute, such as "B", returns
    // false.
    ASSERT_TRUE(ParseImageSize(QStringLiteral("S 1.50 2.25"), &hi, &wi));
    EXPECT_DOUBLE_EQ(hi, 1.5);
    EXPECT_DOUBLE_EQ(wi, 2.25);
    EXPECT_FALSE(ParseImageSize(QStringLiteral("B"), &hi, &wi));
}

TEST(PlainText, RowsPaddedAndTabSeparated)
{
    struct Case {
        const char *name;
        QStringList segments;
        QString padded;
        QString tabbed;
    };
    // The amount is 13 characters wide and right-aligned to end just before column 71, so it
    // starts at 58; after the 5 characters of "Total" that leaves 53 spaces.
    const QString amount = QStringLiteral("12.50").rightJustified(13);
    const Case cases[] = {
        {"total ends at column 71",
         {QStringLiteral("L00Total"), QString(), QString(), QString(), QStringLiteral("R71") + amount},
         QStringLiteral("Total") + QString(53, u' ') + amount, QStringLiteral("Total\t") + amount},
        {"centred on 25", {QStringLiteral("C25abcde")}, QString(23, u' ') + QStringLiteral("abcde"),
         QStringLiteral("abcde")},
        {"blank-5 and 05", {QStringLiteral("L 5a"), QStringLiteral("L05b")},
         QStringLiteral("     ab"), QStringLiteral("a\tb")},
        {"right then left", {QStringLiteral("R0712"), QStringLiteral("L10Total")},
         QStringLiteral("     12   Total"), QStringLiteral("12\tTotal")},
        {"empty text first adds no tab", {QStringLiteral("L00"), QStringLiteral("L10x")},
         QString(10, u' ') + u'x', QStringLiteral("x")},
        {"rules and pictures give nothing",
         {QStringLiteral("V00"), QStringLiteral("IL01logo.bmp"), QStringLiteral("H0070")}, QString(),
         QString()},
        {"eject row", {QStringLiteral("EJECT")}, QString(), QString()},
        {"right of the line end follows directly", {QStringLiteral("L00abcdef"), QStringLiteral("R03xy")},
         QStringLiteral("abcdefxy"), QStringLiteral("abcdef\txy")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportFixture f;
        StartReport(f.state, f.prompts);
        AddRow(f.state);
        f.setCells(0, c.segments);
        EXPECT_EQ(PlainTextLine(f.state, 0, false), c.padded);
        EXPECT_EQ(PlainTextLine(f.state, 0, true), c.tabbed);
    }
}

TEST(PlainText, RuleLinesOnlyAfterAnAttributeOfExactlyU)
{
    ReportFixture f(10, 3);
    StartReport(f.state, f.prompts);
    const QStringList attributes = {QStringLiteral("U"), QStringLiteral("BU"), QString()};
    for (int i = 0; i < 3; ++i) {
        AddRow(f.state);
        f.state.script.setCell(i, 0, QStringLiteral("L00r") + QString::number(i));
        f.state.script.setAttribute(i, attributes.at(i));
    }
    const QString hyphens(11, u'-');
    // With the second option set, only a row whose attribute is exactly U is followed by a rule of
    // width + 1 hyphens (11 for width 10). Rows are joined by CRLF with no trailing line end.
    EXPECT_EQ(PlainText(f.state, {false, true}),
              QStringLiteral("r0\r\n") + hyphens + QStringLiteral("\r\nr1\r\nr2"));
    EXPECT_EQ(PlainText(f.state, {false, false}), QStringLiteral("r0\r\nr1\r\nr2"));
}

TEST(ReportScript, CellsReadBackAcrossTextBlocks)
{
    // Enough text to fill several 64K-character blocks, a text longer than a block, cells
    // written twice, and a copy of the whole script.
    ReportScript script;
    script.reset(4);
    const QString huge = QString(70000, u'x') + QStringLiteral("end");
    auto text = [](int r, int c) {
        return QStringLiteral("L%1row %2 cell %3 ").arg(c, 2, 10, QChar(u'0')).arg(r).arg(c) +
               QString(r % 50, QChar(u'a' + c));
    };
    const int rows = 6000;
    for (int r = 0; r < rows; ++r) {
        EXPECT_EQ(script.appendRow(), r);
        for (int c = 0; c < 3; ++c)
            script.setCell(r, c, text(r, c));
        // 70003 characters in one cell, more than one 64K block.
        if (r == 3000)
            script.setCell(r, 1, huge);
        if (r % 7 == 0)
            script.setAttribute(r, QStringLiteral("BU"));
    }
    script.setCell(10, 0, QStringLiteral("written again"));
    // Writing an empty string over a filled cell must read back as empty.
    script.setCell(11, 2, QString());
    // The copy is checked like the original; after reset(3) below it must still hold the huge
    // cell.
    const ReportScript copy = script;
    for (const ReportScript *s : {static_cast<const ReportScript *>(&script), &copy}) {
        ASSERT_EQ(s->rowCount(), rows);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < 3; ++c) {
                QString want = text(r, c);
                if (r == 3000 && c == 1)
                    want = huge;
                if (r == 10 && c == 0)
                    want = QStringLiteral("written again");
                if (r == 11 && c == 2)
                    want.clear();
                ASSERT_EQ(s->cell(r, c), want) << "row " << r << " cell " << c;
            }
            ASSERT_EQ(s->attribute(r), r % 7 == 0 ? QStringLiteral("BU") : QString()) << r;
        }
    }
    // 6000 rows × 4 cells × 8 bytes is a lower bound on what the stored text takes.
    EXPECT_GT(script.bytesUsed(), size_t(6000 * 4 * 8));
    script.reset(3);
    EXPECT_TRUE(script.isEmpty());
    EXPECT_EQ(script.lastRow(), -1);
    EXPECT_EQ(copy.cell(3000, 1), huge);
}

TEST(ScriptFile, RoundTripAndErrors)
{
    QTemporaryDir dir;
    ReportFixture f(71, 5);
    StartReport(f.state, f.prompts);
    // Tabs, backslashes and CRLF inside cells must survive the file. The last cell of a five-cell
    // row is its attribute.
    const QStringList cells[] = {
        {QStringLiteral("L00Page 1"), QStringLiteral("R71 3/15/24")},
        {},
        {QStringLiteral("L01tab\there"), QStringLiteral("L20back\\slash\r\nline"), QString(),
         QString(), QStringLiteral("BU")},
        {QString(), QString(), QString(), QString(), QStringLiteral("U")},
        {QStringLiteral("EJECT")},
    };
    for (const QStringList &row : cells) {
        AddRow(f.state);
        f.setCells(f.state.lastRow(), row);
    }
    const QString file = dir.filePath(QStringLiteral("s.rpt"));
    ASSERT_TRUE(WriteScriptFile(f.state, file));
    ReportState back;
    QString error;
    // back starts as a fresh state, so width, cells and the font family come only from the file.
    ASSERT_TRUE(ReadScriptFile(back, file, &error)) << error.toStdString();
    EXPECT_EQ(back.width, 71);
    EXPECT_EQ(back.cells, 5);
    EXPECT_EQ(back.reportFont.family(), f.state.reportFont.family());
    ASSERT_EQ(back.script.rowCount(), 5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(back.script.cell(r, c), f.state.script.cell(r, c)) << r << "," << c;

    struct Bad {
        const char *text;
        const char *error;
    };
    // In order: a row before the width line, four values for 3 cells, an unknown keyword, width
    // given after the first row, a width out of range, and an empty file.
    const Bad bad[] = {
        {"row\tL00x\n", "must come first"},
        {"width 71\ncells 3\nrow\ta\tb\tc\td\n", "more than 3 cells"},
        {"width 71\ncells 3\nfoo 1\n", "unknown line"},
        {"width 71\ncells 3\nrow\nwidth 60\n", "after the first row"},
        {"width 500\ncells 3\n", "bad value"},
        {"", "no \"width\""},
    };
    for (const Bad &b : bad) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(b.text);
        out.close();
        // The same state is reused for every bad file; only the false return and the message are
        // checked.
        EXPECT_FALSE(ReadScriptFile(back, file, &error)) << b.text;
        EXPECT_TRUE(error.contains(QLatin1String(b.error))) << error.toStdString();
    }
}
