/*
 * Turns a label stock's point measures into device units for the device that will print it, fits
 * the report font to one label and counts the rows a sheet holds. StockRefusal is checked first,
 * so a stock with no labels across is refused before the device is asked anything. The margins are
 * then moved from the paper's edges to the printable area's, the font is shrunk step by step, and
 * the row count comes from the unit heights and margins. Every refusal returns an empty result
 * and, when the caller passed a string, the reason.
 */
#include "LabelGeometry.h"

#include "reports/PrintDevice.h"

#include <cmath>

namespace labels {

namespace {

// The stock's dimensions in the order of LabelBuffer::measures.
enum Measure { kTop, kLeft, kBottom, kRight, kWidth, kHeight, kHGap, kVGap };

QString stockName(const data::LabelBuffer &stock)
{
    return stock.Name.trimmed();
}

const QString kChangeStock = QStringLiteral("Choose File - Preferences - Label Forms to ");

} // namespace

// A tolerance of 1e-7 absorbs rounding before the whole part is taken, and negatives are truncated
// toward zero by mirroring: at 300 units per inch, 72 points is 300 units, and -1.5 units gives
// -1.
int PointsToUnits(double points, int resolution)
{
    // Stocks hold three decimals: a product like 299.99999999 is 300 units, not 299.
    const double units = double(resolution) * points / 72.0;
    return int(units < 0 ? -std::floor(-units + 1e-7) : std::floor(units + 1e-7));
}

QString StockRefusal(const data::LabelBuffer &stock)
{
    if (stock.NAcross >= 1)
        return {};
    return QStringLiteral("Label stock \"%1\" has 0 labels across, so no label can be placed "
                          "on it. ")
               .arg(stockName(stock)) +
           kChangeStock + QStringLiteral("set its No. Labels Across.");
}

std::optional<LabelGeometry> WorkOutGeometry(reports::PrintDevice &device,
                                             const data::LabelBuffer &stock,
                                             const QFont &reportFont, QString *refusal)
{
    // Writes the reason only when the caller asked for it; the result is empty either way.
    auto refuse = [&](const QString &why) {
        if (refusal)
            *refusal = why;
        return std::nullopt;
    };
    if (const QString why = StockRefusal(stock); !why.isEmpty())
        return refuse(why);

    const int resX = device.resolutionX();
    const int resY = device.resolutionY();
    const auto &m = stock.measures;
    LabelGeometry g;
    g.top = PointsToUnits(m[kTop], resY);
    g.bottom = PointsToUnits(m[kBottom], resY);
    g.height = PointsToUnits(m[kHeight], resY);
    g.vGap = PointsToUnits(m[kVGap], resY);
    g.left = PointsToUnits(m[kLeft], resX);
    g.right = PointsToUnits(m[kRight], resX);
    g.width = PointsToUnits(m[kWidth], resX);
    g.hGap = PointsToUnits(m[kHGap], resX);

    // The stock measures from the paper's edges; drawing starts at the printable area's.
    const QSize paper = device.paperSize();
    const QPoint offset = device.printableOffset();
    const int printableWidth = device.pageWidth();
    const int printableHeight = device.pageHeight();
    // The unprintable strips below and right of the printable area: paper 3300 high, offset 50 and
    // printable height 3200 leave a bottom strip of 50.
    const int bottomStrip = paper.height() - offset.y() - printableHeight;
    const int rightStrip = paper.width() - offset.x() - printableWidth;
    // A margin inside the unprintable strip becomes 0, otherwise it shrinks by the strip: with a
    // strip of 50, a top of 30 gives 0 and a top of 80 gives 30.
    auto within = [](int margin, int strip) { return margin < strip ? 0 : margin - strip; };
    g.top = within(g.top, offset.y());
    g.left = within(g.left, offset.x());
    g.bottom = within(g.bottom, bottomStrip);
    g.right = within(g.right, rightStrip);

    // The report font, made smaller until 30 characters fit across and five lines down. A
    // label too small for a 1-point font is refused rather than shrinking without end.
    QFont font = reportFont;
    // When the font has no whole point size, its fractional size is rounded, and never less than 1
    // is used.
    int size = font.pointSize() > 0 ? font.pointSize() : qMax(1, qRound(font.pointSizeF()));
    // Six widths of a five-letter sample stand for the 30 characters a label line must hold.
    auto fitsAcross = [&] { return 6 * device.textWidth(QStringLiteral("Abcde")) <= g.width; };
    auto fitsDown = [&] { return 5 * device.textHeight(QStringLiteral("A")) <= g.height; };
    auto setSize = [&](int points) {
        font.setPointSize(points);
        device.setFont(font);
    };
    setSize(size);
    // Width is fitted first, then height; the loops stop at 1 point, so the check below catches a
    // label that still does not fit.
    while (!fitsAcross() && size > 1)
        setSize(--size);
    while (!fitsDown() && size > 1)
        setSize(--size);
    if (!fitsAcross() || !fitsDown())
        return refuse(QStringLiteral("The labels of label stock \"%1\" (%2 x %3 points) are too "
                                     "small for any font: a label must hold five lines of 30 "
                                     "characters. ")
                          .arg(stockName(stock))
                          .arg(m[kWidth], 0, 'f', 3)
                          .arg(m[kHeight], 0, 'f', 3) +
                      kChangeStock + QStringLiteral("make its labels wider or taller."));
    g.font = font;
    // Measured with the final font set on the device, so line spacing matches what printRow draws.
    g.lineHeight = device.textHeight(QStringLiteral("A"));

    const int pitch = g.height + g.vGap;
    // A negative gap at least as large as the height would give a pitch of 0 or less and a
    // division by zero below.
    if (pitch <= 0)
        return refuse(QStringLiteral("The rows of label stock \"%1\" would overlap: its Vertical "
                                     "Gap takes back a label's whole Height or more. ")
                          .arg(stockName(stock)) +
                      kChangeStock + QStringLiteral("correct its Vertical Gap."));
    const int usable = printableHeight - g.top - g.bottom;
    // Whole pitches that fit, then one more row when its height alone fits: usable 950, height 200
    // and gap 50 give 950/250 = 3, and 3*250 + 200 = 950 fits, so 4 rows.
    g.rowsPerPage = usable >= 0 ? usable / pitch : 0;
    // The last row needs no gap below it.
    if (usable >= pitch * g.rowsPerPage + g.height)
        ++g.rowsPerPage;
    // Continuous stock is accepted even with no row counted, because the sheet never starts a page
    // for it.
    if (g.rowsPerPage < 1 && !stock.Continuous)
        return refuse(QStringLiteral("Not one row of label stock \"%1\" fits on the printer's "
                                     "page between its top and bottom margins. ")
                          .arg(stockName(stock)) +
                      kChangeStock + QStringLiteral("correct its margins and Height."));
    return g;
}

} // namespace labels
