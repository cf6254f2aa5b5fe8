// The label layout on the recording device, whose metrics are fixed: a text is `points` units
// wide per character and 2 x `points` high, the printable area starts 25 units into the paper
// on every side. At 72 units per inch a point is a unit.

#include "labels/LabelGeometry.h"
#include "labels/LabelSheet.h"
#include "reports/RecordingDevice.h"

#include <QGuiApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

using labels::LabelGeometry;
using labels::LabelText;
using reports::RecordingDevice;

namespace {

// TopM, LeftM, BottomM, RightM, Width, Height, HGap, VGap.
using Measures = std::array<double, 8>;

data::LabelBuffer stock(const Measures &m, int across = 1, bool continuous = false)
{
    data::LabelBuffer s;
    s.Name = QStringLiteral("Test stock   ");
    s.measures = m;
    s.NAcross = across;
    s.Continuous = continuous;
    return s;
}

struct GeometryCase
{
    const char *name;
    Measures measures;
    int across;
    bool continuous;
    int pageHeight;
    int resolution;
    int fontPoints;
    // Expected: top, left, bottom, right, width, height, hGap, vGap, font points, line
    // height, rows per page; or the refusal's first words.
    std::array<int, 11> want;
    const char *refusal;
};

const GeometryCase kGeometry[] = {
    // Four pitches of 250 and one more label of 200 fill 1200 exactly.
    {"rows per page 5 at 1200 units", {25, 25, 25, 25, 300, 200, 0, 50}, 1, false, 1200, 72, 10,
     {0, 0, 0, 0, 300, 200, 0, 50, 10, 20, 5}, nullptr},
    {"rows per page 4 at 1180 units", {25, 25, 25, 25, 300, 200, 0, 50}, 1, false, 1180, 72, 10,
     {0, 0, 0, 0, 300, 200, 0, 50, 10, 20, 4}, nullptr},
    // 300 units per inch: whole parts of 36, 13.5, 189, 72, 9 and 4.5 points; the margins then
    // lose the printable offset (25) and the strips (25 at the bottom and right).
    {"points to device units, margins from the printable area",
     {36, 13.5, 40, 7.5, 189, 72, 9, 4.5}, 3, false, 3000, 300, 10,
     {125, 31, 141, 6, 787, 300, 37, 18, 10, 20, 8}, nullptr},
    {"a margin smaller than its strip becomes 0", {10, 24, 3, 0, 300, 100, 0, 0}, 1, false, 1100,
     72, 10, {0, 0, 0, 0, 300, 100, 0, 0, 10, 20, 11}, nullptr},
    // 6 x "Abcde" at 5 points is 150 wide.
    {"the font shrinks until 30 characters fit across", {25, 25, 25, 25, 150, 200, 0, 0}, 1,
     false, 1100, 72, 12, {0, 0, 0, 0, 150, 200, 0, 0, 5, 10, 5}, nullptr},
    // Five lines of 2 x 7 units fit in 70.
    {"then until five lines fit down", {25, 25, 25, 25, 300, 70, 0, 0}, 1, false, 1100, 72, 12,
     {0, 0, 0, 0, 300, 70, 0, 0, 7, 14, 15}, nullptr},
    {"a label just big enough for a 1-point font", {25, 25, 25, 25, 30, 10, 0, 0}, 1, false, 1100,
     72, 10, {0, 0, 0, 0, 30, 10, 0, 0, 1, 2, 110}, nullptr},
    {"a label too narrow for any font", {25, 25, 25, 25, 29, 100, 0, 0}, 1, false, 1100, 72, 10,
     {}, "The labels of label stock \"Test stock\" (29.000 x 100.000 points) are too small for "
         "any font: a label must hold five lines of 30 characters. Choose File - Preferences - "
         "Label Forms to make its labels wider or taller."},
    {"a label too low for any font", {25, 25, 25, 25, 300, 9, 0, 0}, 1, false, 1100, 72, 10, {},
     "The labels of label stock \"Test stock\" (300.000 x 9.000 points) are too small"},
    {"a stock of zero size", {0, 0, 0, 0, 0, 0, 0, 0}, 1, false, 1100, 72, 10, {},
     "The labels of label stock \"Test stock\" (0.000 x 0.000 points) are too small"},
    {"0 labels across", {25, 25, 25, 25, 300, 200, 0, 0}, 0, false, 1100, 72, 10, {},
     "Label stock \"Test stock\" has 0 labels across, so no label can be placed on it. Choose "
     "File - Preferences - Label Forms to set its No. Labels Across."},
    {"rows that would overlap", {25, 25, 25, 25, 300, 200, 0, -200}, 1, false, 1100, 72, 10, {},
     "The rows of label stock \"Test stock\" would overlap: its Vertical Gap takes back a "
     "label's whole Height or more. Choose File - Preferences - Label Forms to correct its Vertical "
     "Gap."},
    {"no row of sheet stock fits on the page", {25, 25, 25, 25, 300, 1101, 0, 0}, 1, false,
     1100, 72, 10, {},
     "Not one row of label stock \"Test stock\" fits on the printer's page between its top and "
     "bottom margins. Choose File - Preferences - Label Forms to correct its margins and "
     "Height."},
    // Continuous stock never starts a page, so its rows are not counted against one.
    {"continuous stock taller than the page", {25, 25, 25, 25, 300, 1101, 0, 0}, 1, true, 1100,
     72, 10, {0, 0, 0, 0, 300, 1101, 0, 0, 10, 20, 0}, nullptr},
};

void PrintTo(const GeometryCase &c, std::ostream *os)
{
    *os << c.name;
}

class StockGeometry : public testing::TestWithParam<GeometryCase>
{
};

TEST_P(StockGeometry, WorkedOutOnTheDevice)
{
    const GeometryCase &c = GetParam();
    RecordingDevice device(800, c.pageHeight, c.resolution);
    QString refusal;
    const std::optional<LabelGeometry> g =
        labels::WorkOutGeometry(device, stock(c.measures, c.across, c.continuous),
                                QFont(QStringLiteral("Sans"), c.fontPoints), &refusal);
    if (c.refusal) {
        EXPECT_FALSE(g);
        EXPECT_TRUE(refusal.startsWith(QString::fromUtf8(c.refusal))) << refusal.toStdString();
        return;
    }
    ASSERT_TRUE(g) << refusal.toStdString();
    const std::array<int, 11> got = {g->top,    g->left,  g->bottom,          g->right,
                                     g->width,  g->height, g->hGap,           g->vGap,
                                     g->font.pointSize(), g->lineHeight, g->rowsPerPage};
    EXPECT_EQ(got, c.want);
    // Drawing goes on in the fitted font.
    EXPECT_EQ(device.font().pointSize(), c.want[8]);
}

INSTANTIATE_TEST_SUITE_P(Labels, StockGeometry, testing::ValuesIn(kGeometry),
                         [](const testing::TestParamInfo<GeometryCase> &info) {
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 name += std::isalnum(uchar(*p)) ? *p : '_';
                             return name;
                         });

TEST(LabelUnits, WholePartsOfPoints)
{
    EXPECT_EQ(labels::PointsToUnits(72, 300), 300);
    EXPECT_EQ(labels::PointsToUnits(13.5, 300), 56);
    EXPECT_EQ(labels::PointsToUnits(0.1, 720), 1);     // 0.1 is stored a hair below
    EXPECT_EQ(labels::PointsToUnits(1.2, 60), 1);
    EXPECT_EQ(labels::PointsToUnits(9999.999, 1200), 166666);
    EXPECT_EQ(labels::PointsToUnits(-13.5, 300), -56);
}

// A sheet on a fixed geometry: labels 100 x 50 units 10 apart across and 5 down, from 10 down
// and 5 across; lines 10 units apart.
LabelGeometry fixedGeometry(int rowsPerPage)
{
    LabelGeometry g;
    g.top = 10;
    g.left = 5;
    g.width = 100;
    g.height = 50;
    g.hGap = 10;
    g.vGap = 5;
    g.font = QFont(QStringLiteral("Sans"), 5);
    g.lineHeight = 10;
    g.rowsPerPage = rowsPerPage;
    return g;
}

struct SheetCase
{
    const char *name;
    int across;
    bool continuous;
    int rowsPerPage;
    int column;
    int row;
    int labels;  // placed, called L1, L2, ...
    // The first lines drawn as "x,y:Ln", and "begin", "page", "end"; what the device records.
    QStringList want;
};

// x of column k (from 1) and y of row r (from 1).
QString at(int k, int r, int n)
{
    return QStringLiteral("%1,%2:L%3").arg((k - 1) * 110 + 5).arg((r - 1) * 55 + 10).arg(n);
}

const SheetCase kSheets[] = {
    {"no label places nothing and begins no job", 3, false, 10, 1, 1, 0, {}},
    {"starting column 3 of 3 prints at once, the next label starts row 2 at column 1", 3,
     false, 10, 3, 1, 2, {"begin", at(3, 1, 1), at(1, 2, 2), "end"}},
    {"a pending row is printed at the end", 3, false, 10, 1, 1, 2,
     {"begin", at(1, 1, 1), at(2, 1, 2), "end"}},
    {"a full row is printed with its labels side by side", 2, false, 10, 1, 1, 4,
     {"begin", at(1, 1, 1), at(2, 1, 2), at(1, 2, 3), at(2, 2, 4), "end"}},
    {"starting row 5 of 10 fills rows 5 to 10, then a new sheet", 1, false, 10, 1, 5, 8,
     {"begin", at(1, 5, 1), at(1, 6, 2), at(1, 7, 3), at(1, 8, 4), at(1, 9, 5), at(1, 10, 6),
      "page", at(1, 1, 7), at(1, 2, 8), "end"}},
    {"a starting row past the sheet leaves the first sheet blank", 2, false, 10, 2, 11, 2,
     {"begin", "page", at(2, 1, 1), at(1, 2, 2), "end"}},
    {"continuous stock never starts a new page", 1, true, 3, 1, 2, 5,
     {"begin", at(1, 2, 1), at(1, 3, 2), at(1, 4, 3), at(1, 5, 4), at(1, 6, 5), "end"}},
    {"a starting column past the stock's labels across is its last", 2, false, 10, 7, 1, 2,
     {"begin", at(2, 1, 1), at(1, 2, 2), "end"}},
};

void PrintTo(const SheetCase &c, std::ostream *os)
{
    *os << c.name;
}

class SheetRows : public testing::TestWithParam<SheetCase>
{
};

// The device's records as "begin", "page", "end" and "x,y:text" of the labels' first lines.
QStringList firstLines(const RecordingDevice &device)
{
    QStringList out;
    for (const QString &r : device.records()) {
        if (r == QLatin1String("begin") || r == QLatin1String("page") ||
            r == QLatin1String("end")) {
            out << r;
            continue;
        }
        const QStringList parts = r.split(u' ');
        const QString text = r.section(u'|', 1, 1);
        if (parts.value(0) == QLatin1String("text") && text.startsWith(u'L'))
            out << parts.value(1) + u',' + parts.value(2) + u':' + text;
    }
    return out;
}

TEST_P(SheetRows, PlacesAndPrintsRows)
{
    const SheetCase &c = GetParam();
    RecordingDevice device(800, 1100, 72);
    const LabelGeometry g = fixedGeometry(c.rowsPerPage);
    labels::LabelSheet sheet(device, g, c.across, c.continuous, c.column, c.row);
    for (int n = 1; n <= c.labels; ++n)
        sheet.place({QStringLiteral("L%1").arg(n), QStringLiteral("second %1").arg(n)});
    EXPECT_TRUE(sheet.finish());
    EXPECT_EQ(firstLines(device), c.want);
    EXPECT_EQ(sheet.jobStarted(), c.labels > 0);
}

INSTANTIATE_TEST_SUITE_P(Labels, SheetRows, testing::ValuesIn(kSheets),
                         [](const testing::TestParamInfo<SheetCase> &info) {
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 name += std::isalnum(uchar(*p)) ? *p : '_';
                             return name;
                         });

// Every line of a label one line height below the last; empty lines print nothing but keep
// their place; the font is the geometry's.
TEST(LabelSheet, LinesOfALabel)
{
    RecordingDevice device(800, 1100, 72);
    const LabelGeometry g = fixedGeometry(10);
    labels::LabelSheet sheet(device, g, 2, false, 2, 3);
    sheet.place({QStringLiteral("Ann Abbot"), QString(), QStringLiteral("1 Elm St"), QString(),
                 QStringLiteral("                    12345")});
    ASSERT_TRUE(sheet.finish());
    EXPECT_EQ(device.recordsOf(QStringLiteral("text")),
              QStringList({QStringLiteral("text 115 120 |Ann Abbot|"),
                           QStringLiteral("text 115 140 |1 Elm St|"),
                           QStringLiteral("text 115 160 |                    12345|")}));
    EXPECT_EQ(device.font().pointSize(), 5);
}

// A device that will not begin prints nothing, and says so; later labels are not drawn.
TEST(LabelSheet, ADeviceThatCannotBegin)
{
    RecordingDevice device(800, 1100, 72);
    device.failBegin(true);
    const LabelGeometry g = fixedGeometry(10);
    labels::LabelSheet sheet(device, g, 1, false, 1, 1);
    sheet.place({QStringLiteral("L1")});
    sheet.place({QStringLiteral("L2")});
    EXPECT_TRUE(sheet.failed());
    EXPECT_FALSE(sheet.finish());
    EXPECT_EQ(sheet.error(), QStringLiteral("The printer could not start the job."));
    EXPECT_TRUE(device.records().isEmpty());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
