#pragma once

#include <QFont>
#include <QString>

namespace reports {

class PrintDevice;
struct ReportState;

// The one routine that draws a report script, on paper (printer, PDF) and on the viewer's
// window. One column is the width of "B" in the report font on the device, one line the height
// of "A".
struct DrawMetrics
{
    QFont font;       // the fitted report font, regular
    int columnWidth = 0;
    int lineHeight = 0;
    int left = 0;     // x of column 0: the report is centred in the usable width
    int right = 0;    // x of column `width`
    int usableWidth = 0;

    int columnX(int column) const { return left + column * columnWidth; }
};

// Where the script goes: paper breaks pages at "EJECT" rows and draws pictures; the screen
// draws a dotted line for a break and the picture's file name in brackets.
enum class DrawTarget { Paper, Screen };

// The smallest report font size on the screen; on paper the fitting goes down to 1 point.
constexpr int kScreenFloorPoints = 8;
constexpr int kPaperFloorPoints = 1;

// Sets the device font to `font` and makes it one point smaller at a time while `width`
// columns are wider than `usableWidth` and the size is above `floorPoints`.
DrawMetrics FitReportFont(PrintDevice &device, const QFont &font, int width, int usableWidth,
                          int floorPoints);

// Draws row `row` with its top at `y` and returns the top of the next row. On paper an "EJECT"
// starts a new page and the next row goes to `topMargin`.
int DrawRow(PrintDevice &device, const ReportState &state, const DrawMetrics &metrics, int row,
            int y, DrawTarget target, int topMargin);

// How the font is fitted to paper. On the current printer the width is enough: the pages were
// cut to its lines per page, so they fit. A PDF saved from a report built without a printer
// (60 lines a page) or for other paper may have pages longer than its page; fitting the pages
// too shrinks the font until the longest one fits, so no row falls off the bottom.
enum class PaperFit { Width, WidthAndPages };

// Prints the whole script as one job: the report font fitted to the page width, the report
// centred, every page starting three lines down, a new page at each "EJECT" row. A picture that
// cannot be loaded is left out and the job still ends. False (with `error` set) when the job
// could not be started or finished.
bool PrintScript(const ReportState &state, PrintDevice &device, QString *error = nullptr,
                 PaperFit fit = PaperFit::Width);

// The most rows any page of the script holds ("EJECT" rows separate pages and take no line).
int LongestPage(const ReportState &state);

} // namespace reports
