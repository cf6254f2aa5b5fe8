#pragma once

#include "data/Buffers.h"

#include <QFont>
#include <QString>

#include <optional>

namespace reports {
class PrintDevice;
}

// Where the labels of a stock fall on the device that prints them: the stock's dimensions
// (points, 1/72 inch) turned into device units of that device, the label font fitted to the
// label, and how many rows a sheet holds. Worked out once per run, before the first row.
namespace labels {

struct LabelGeometry
{
    // Device units, the margins measured from the printable area's edges (never negative).
    int top = 0, left = 0, bottom = 0, right = 0;
    int width = 0, height = 0;
    int hGap = 0, vGap = 0;
    // The report font at the size that fits the label, and the height of "A" in it: the
    // distance from one label line to the next.
    QFont font;
    int lineHeight = 0;
    // Rows on a sheet; rows of continuous stock are never counted against it.
    int rowsPerPage = 0;
};

// The whole part of `points` converted to device units at `resolution` units per inch.
int PointsToUnits(double points, int resolution);

// Why `stock` cannot be laid out whatever the device, or empty: a stock with no labels across.
QString StockRefusal(const data::LabelBuffer &stock);

// The geometry of `stock` on `device`, starting from `reportFont`. Empty, with the reason in
// `refusal`, when the label is too small for a readable font (a 1-point font does not fit
// five lines high and 30 characters wide), when the rows would overlap, or when not one row
// of sheet stock fits between the margins. The device's font is the label font afterwards.
std::optional<LabelGeometry> WorkOutGeometry(reports::PrintDevice &device,
                                             const data::LabelBuffer &stock,
                                             const QFont &reportFont, QString *refusal);

} // namespace labels
