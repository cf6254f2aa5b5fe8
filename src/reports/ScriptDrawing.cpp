/*
 * Draws a report script on a PrintDevice, on paper or on the viewer's window. FitReportFont
 * settles the font size and the column grid: the width of "B", the height of "A", and the left and
 * right edges that centre the report. Every later position is read from those DrawMetrics, so they
 * must be fitted before any row is drawn. DrawRow decodes each cell with ParseSegment, draws it at
 * its column and returns the y of the next row. PrintScript fits the font, can shrink it further
 * until the longest page fits, then draws every row inside one beginJob/endJob pair.
 */
#include "ScriptDrawing.h"

#include "PrintDevice.h"
#include "ReportState.h"
#include "Segment.h"

#include <QRect>

#include <algorithm>

namespace reports {

namespace {

// A font sized in pixels reports a point size of -1, so the rounded fractional size is tried next,
// and 10 is used when neither is positive.
int pointSizeOf(const QFont &font)
{
    if (font.pointSize() > 0)
        return font.pointSize();
    return font.pointSizeF() > 0 ? qRound(font.pointSizeF()) : 10;
}

// x of a text or picture `extent` wide placed at `column` by `kind`.
int placedX(const DrawMetrics &m, Segment::Kind kind, int column, int extent)
{
    // Example: left 20, columnWidth 8, column 10 gives x 100. A Right extent of 30 then starts at
    // 70 and ends on the column; Centre starts at 85.
    const int x = m.columnX(column);
    if (kind == Segment::Kind::Right)
        return x - extent;
    if (kind == Segment::Kind::Centre)
        return x - extent / 2;
    return x;
}

// Any character other than 'R' or 'C', a null QChar included, aligns left.
Segment::Kind alignKind(QChar align)
{
    if (align == u'R')
        return Segment::Kind::Right;
    if (align == u'C')
        return Segment::Kind::Centre;
    return Segment::Kind::Left;
}

} // namespace

DrawMetrics FitReportFont(PrintDevice &device, const QFont &font, int width, int usableWidth,
                          int floorPoints)
{
    DrawMetrics m;
    m.font = font;
    // Columns are measured in the regular face; DrawRow makes a row bold by itself, on a copy of
    // this font.
    m.font.setBold(false);
    m.font.setPointSize(pointSizeOf(font));
    device.setFont(m.font);
    m.columnWidth = device.textWidth(QStringLiteral("B"));
    // Example: 80 columns of 12 units is 960, wider than 900, so the font drops a point and "B" is
    // measured again. At floorPoints the loop stops even if the report is still too wide, and
    // `left` then goes negative.
    while (width * m.columnWidth > usableWidth && m.font.pointSize() > floorPoints) {
        m.font.setPointSize(m.font.pointSize() - 1);
        device.setFont(m.font);
        m.columnWidth = device.textWidth(QStringLiteral("B"));
    }
    m.lineHeight = device.textHeight(QStringLiteral("A"));
    m.usableWidth = usableWidth;
    // Example: usable 900, width 80, column 10 gives left 450 - 400 = 50 and right 850.
    m.left = int(usableWidth / 2.0 - width * m.columnWidth / 2.0);
    m.right = m.left + width * m.columnWidth;
    return m;
}

int DrawRow(PrintDevice &device, const ReportState &state, const DrawMetrics &m, int row, int y,
            DrawTarget target, int topMargin)
{
    const ReportScript &script = state.script;
    // The attribute cell carries the row flags: 'B' bolds the row, 'U' underlines it, and an "S"
    // size gives a picture its height and width.
    const QStringView attribute = script.attributeView(row);
    QFont font = m.font;
    font.setBold(attribute.contains(u'B'));
    device.setFont(font);
    for (int c = 0; c < script.segmentCount(); ++c) {
        const QStringView cell = script.cellView(row, c);
        // An empty cell draws nothing and takes no place.
        if (cell.isEmpty())
            continue;
        const Segment s = ParseSegment(cell);
        switch (s.kind) {
        case Segment::Kind::None:
            break;
        case Segment::Kind::Eject:
            if (target == DrawTarget::Paper) {
                device.newPage();
                // The row still adds one lineHeight at its end, so starting one line above
                // topMargin makes the next row begin exactly at topMargin.
                y = topMargin - m.lineHeight;
            } else {
                const int mid = y + m.lineHeight / 2;
                device.drawDottedLine(0, mid, m.usableWidth, mid);
            }
            break;
        case Segment::Kind::Image:
            if (target == DrawTarget::Paper) {
                double h = 0, w = 0;
                // Without a valid "S" size in the attribute, the picture is not drawn.
                if (!ParseImageSize(attribute, &h, &w))
                    break;
                // Inches times device resolution gives device units: 1.5 inches at 300 dpi is 450.
                const int height = int(device.resolutionY() * h);
                const int widthUnits = int(device.resolutionX() * w);
                const int x = placedX(m, alignKind(s.align), s.column, widthUnits);
                // A picture that cannot be loaded is left out; the rest of the page prints.
                device.drawImage(s.imageFile.toString(), QRect(x, y, widthUnits, height));
            } else {
                const QString text = u'[' + s.imageFile.toString() + u']';
                const Segment::Kind kind = alignKind(s.align);
                device.drawText(placedX(m, kind, s.column, device.textWidth(text)), y, text);
            }
            break;
        case Segment::Kind::VRule:
            // A vertical rule is one line tall at its column; a horizontal rule runs along the top
            // of the row from `column` to `column2`.
            device.drawLine(m.columnX(s.column), y, m.columnX(s.column), y + m.lineHeight);
            break;
        case Segment::Kind::HRule:
            device.drawLine(m.columnX(s.column), y, m.columnX(s.column2), y);
            break;
        case Segment::Kind::Left:
        case Segment::Kind::Right:
        case Segment::Kind::Centre: {
            const QString text = s.text.toString();
            device.drawText(placedX(m, s.kind, s.column, device.textWidth(text)), y, text);
            break;
        }
        }
    }
    y += m.lineHeight;
    // The underline sits at the bottom of the row and spans the whole report, from `left` to
    // `right`.
    if (attribute.contains(u'U'))
        device.drawLine(m.left, y, m.right, y);
    return y;
}

int LongestPage(const ReportState &state)
{
    const ReportScript &script = state.script;
    int longest = 0, rows = 0;
    for (int r = 0; r < script.rowCount(); ++r) {
        bool eject = false;
        for (int c = 0; c < script.segmentCount() && !eject; ++c) {
            const QStringView cell = script.cellView(r, c);
            // Any cell starting with 'E' marks the row as an eject, as ParseSegment reads it.
            // Example: rows A, B, EJECT, C give pages of 2 and 1, so the result is 2.
            eject = !cell.isEmpty() && cell.front() == u'E';
        }
        if (eject) {
            rows = 0;
            continue;
        }
        longest = std::max(longest, ++rows);
    }
    return longest;
}

bool PrintScript(const ReportState &state, PrintDevice &device, QString *error, PaperFit fit)
{
    DrawMetrics m = FitReportFont(device, state.reportFont, state.width, device.pageWidth(),
                                  kPaperFloorPoints);
    if (fit == PaperFit::WidthAndPages) {
        // The lines a page holds, measured as the page engine measures them.
        const int longest = LongestPage(state);
        // The lambda recomputes the count on each test, because every pass of the loop refits `m`.
        // A zero line height counts as 0 lines.
        auto lines = [&] { return m.lineHeight > 0 ? device.pageHeight() / m.lineHeight - 6 : 0; };
        while (longest > lines() && m.font.pointSize() > kPaperFloorPoints) {
            QFont smaller = m.font;
            smaller.setPointSize(m.font.pointSize() - 1);
            // Each step refits the width from the smaller size. Shrinking stops at
            // kPaperFloorPoints even if the longest page still does not fit.
            m = FitReportFont(device, smaller, state.width, device.pageWidth(), kPaperFloorPoints);
        }
    }
    // The margin is three lines of the final font.
    const int topMargin = 3 * m.lineHeight;
    if (!device.beginJob()) {
        if (error)
            *error = QStringLiteral("The printer could not start the job.");
        return false;
    }
    int y = topMargin;
    const int rows = state.script.rowCount();
    // Pages change only at "EJECT" rows; a row below the bottom of the page does not start a new
    // one by itself.
    for (int r = 0; r < rows; ++r)
        y = DrawRow(device, state, m, r, y, DrawTarget::Paper, topMargin);
    if (!device.endJob()) {
        if (error)
            *error = QStringLiteral("The printer could not finish the job.");
        return false;
    }
    return true;
}

} // namespace reports
