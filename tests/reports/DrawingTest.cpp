/*
 * Checks report drawing against a recording device that logs each draw call as a text record, so
 * the tests compare exact coordinates. FitReportFont chooses a point size and derives the column
 * width, line height and centred edges from it. PrintScript lays the script rows out on pages, and
 * DrawRow draws one row on screen and returns the next y.
 */
#include "ReportFixture.h"

#include "reports/ScriptDrawing.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace reports;
using reporttest::ReportFixture;

// The recording device: "B" is `points` units wide and "A" 2 x `points` high.

TEST(Fitting, ShrinksOnePointAtATimeDownToTheFloor)
{
    // Each case gives the report width in columns, the usable device width, the smallest point
    // size allowed and the size expected.
    struct Case {
        const char *name;
        int width, usable, floor, points;
    };
    // Starting from 10 points, 85 columns need 850 on 800, so 9 points (765) is chosen. 80 columns
    // at 8 points make exactly 640, which still fits. On 300 the screen floor stops at 8 although
    // 680 overflows, while paper shrinks to 3, where 255 fits and 340 at 4 does not.
    const Case cases[] = {
        {"fits at once", 80, 800, kPaperFloorPoints, 10},
        {"85 columns on 800", 85, 800, kPaperFloorPoints, 9},
        {"exactly the width fits", 80, 640, kPaperFloorPoints, 8},
        {"screen stops at 8", 85, 300, kScreenFloorPoints, 8},
        {"paper goes below 8", 85, 300, kPaperFloorPoints, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDevice device;
        const DrawMetrics m = FitReportFont(device, QFont(QStringLiteral("Mono"), 10), c.width,
                                            c.usable, c.floor);
        EXPECT_EQ(m.font.pointSize(), c.points);
        EXPECT_EQ(m.columnWidth, c.points);
        EXPECT_EQ(m.lineHeight, 2 * c.points);
        // The line is centred and truncated: 85 columns at 9 points on 800 gives 400 - 382.5, so
        // 17.
        EXPECT_EQ(m.left, int(c.usable / 2.0 - c.width * c.points / 2.0));
        EXPECT_EQ(m.right, m.left + c.width * c.points);
    }
}

TEST(Drawing, EveryCodeOnPaper)
{
    ReportFixture f(50, 8);
    StartReport(f.state, f.prompts);
    AddRow(f.state);
    f.setCells(0, {QStringLiteral("L01Left"), QStringLiteral("R20Right"),
                   QStringLiteral("C30Mid"), QStringLiteral("V40"), QStringLiteral("H0550")});
    // BU makes this row's texts bold and adds a rule across the whole line at the row's bottom,
    // 80.
    f.state.script.setAttribute(0, QStringLiteral("BU"));
    AddRow(f.state);
    f.setCells(1, {QStringLiteral("EJECT")});
    AddRow(f.state);
    f.setCells(2, {QStringLiteral("L00Next")});

    RecordingDevice device(800, 1100);
    ASSERT_TRUE(PrintScript(f.state, device));
    // 10 points: cw 10, lh 20, left edge 400 - 250 = 150, top margin 60.
    const QStringList want = {
        QStringLiteral("begin"),
        QStringLiteral("text 160 60 B |Left|"),
        QStringLiteral("text 300 60 B |Right|"),
        QStringLiteral("text 435 60 B |Mid|"),
        QStringLiteral("line 550 60 550 80"),
        QStringLiteral("line 200 60 650 60"),
        QStringLiteral("line 150 80 650 80"),
        QStringLiteral("page"),
        QStringLiteral("text 150 60 |Next|"),
        QStringLiteral("end"),
    };
    // L01 starts at 160. Right (50 wide) ends at column 20, which is 350. Mid (30 wide) is centred
    // on 450. V40 rules x 550 down one line, and H0550 rules columns 5 to 50, from 200 to 650.
    // EJECT starts a page, and Next returns to the top margin.
    EXPECT_EQ(device.records(), want);
}

TEST(Drawing, PicturesOnPaperAndTheirNamesOnScreen)
{
    QTemporaryDir dir;
    const QString logo = dir.filePath(QStringLiteral("logo.png"));
    QImage(10, 10, QImage::Format_RGB32).save(logo);
    const QString missing = dir.filePath(QStringLiteral("gone.png"));

    ReportFixture f(50, 3);
    StartReport(f.state, f.prompts);
    // Left at column 10 starts at 250. Centred on column 25 (400), the picture starts at 300.
    // Right at column 40 (550), it starts at 350.
    const QStringList rows = {QStringLiteral("IL10") + logo, QStringLiteral("IC25") + logo, QStringLiteral("IR40") + logo, QStringLiteral("IL10") + missing};
    for (const QString &segment : rows) {
        AddRow(f.state);
        f.state.script.setCell(f.state.lastRow(), 0, segment);
        f.state.script.setAttribute(f.state.lastRow(), QStringLiteral("S 0.50 2.00"));
    }
    AddRow(f.state);
    f.state.script.setCell(f.state.lastRow(), 0, QStringLiteral("L00after"));

    RecordingDevice paper(800, 1100, 100);
    ASSERT_TRUE(PrintScript(f.state, paper));
    // Column 10 is at 150 + 100; the picture is 200 wide and 50 high; rows 20 apart from 60.
    EXPECT_EQ(paper.recordsOf(QStringLiteral("image")),
              (QStringList{QStringLiteral("image ") + logo + QStringLiteral(" 250 60 200 50"),
                           QStringLiteral("image ") + logo + QStringLiteral(" 300 80 200 50"),
                           QStringLiteral("image ") + logo + QStringLiteral(" 350 100 200 50")}));
    EXPECT_EQ(paper.recordsOf(QStringLiteral("noimage")), QStringList{QStringLiteral("noimage ") + missing});
    EXPECT_EQ(paper.records().last(), QStringLiteral("end"));
    // Pictures do not grow their rows, and the missing one still takes its line, so the fifth row
    // lands at 60 + 4 x 20 = 140.
    EXPECT_TRUE(paper.records().contains(QStringLiteral("text 150 140 |after|")));

    RecordingDevice screen;
    const DrawMetrics m = FitReportFont(screen, f.state.reportFont, 50, 800, kScreenFloorPoints);
    DrawRow(screen, f.state, m, 1, 0, DrawTarget::Screen, 0);
    // On screen a picture row shows its path in brackets, centred on column 25 at 400 with 10 per
    // character.
    const QString name = u'[' + logo + u']';
    EXPECT_EQ(screen.records(), QStringList{QStringLiteral("text %1 0 |%2|")
                                                .arg(400 - int(name.size()) * 10 / 2)
                                                .arg(name)});
}

TEST(Drawing, EjectOnScreenIsADottedLineThroughTheRow)
{
    ReportFixture f(50, 3);
    StartReport(f.state, f.prompts);
    AddRow(f.state);
    f.state.script.setCell(0, 0, QStringLiteral("EJECT"));
    RecordingDevice screen;
    const DrawMetrics m = FitReportFont(screen, f.state.reportFont, 50, 700, kScreenFloorPoints);
    // The row is 20 high: drawn at 100 it returns 120, its dots cross the usable width at 110, and
    // no page starts.
    EXPECT_EQ(DrawRow(screen, f.state, m, 0, 100, DrawTarget::Screen, 0), 120);
    EXPECT_EQ(screen.records(), QStringList{QStringLiteral("dots 0 110 700 110")});
    EXPECT_EQ(screen.pages(), 0);
}

TEST(Drawing, AJobThatCannotStartDrawsNothing)
{
    ReportFixture f(50, 3);
    StartReport(f.state, f.prompts);
    AddRow(f.state);
    f.state.script.setCell(0, 0, QStringLiteral("L00x"));
    RecordingDevice device;
    // Begin fails, so printing returns false with a message and draws no text.
    device.failBegin(true);
    QString error;
    EXPECT_FALSE(PrintScript(f.state, device, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(device.recordsOf(QStringLiteral("text")).isEmpty());
}
