#pragma once

// A report state for tests: a pinned locale and date, a recording printer, scripted prompts.

#include "core/Clock.h"
#include "core/Prompts.h"
#include "reports/RecordingDevice.h"
#include "reports/ReportState.h"
#include "reports/RptUtil.h"

#include <QString>
#include <QStringList>

namespace reporttest {

struct ReportFixture
{
    core::ScopedClock clock{QDate(2024, 3, 15)};
    core::ScriptedPrompts prompts;
    reports::RecordingPrinter printer;
    reports::ReportState state;

    ReportFixture(int width = 71, int cells = 6)
    {
        state.width = width;
        state.cells = cells;
        state.locale = core::Locale::pinned(QStringLiteral("M/d/yy"), u'.');
        state.printer = &printer;
        state.reportFont = QFont(QStringLiteral("DejaVu Sans Mono"), 10);
    }

    // All cells of a row, the attribute last.
    QStringList row(int r) const
    {
        QStringList cells;
        for (int c = 0; c < state.script.cellsPerRow(); ++c)
            cells.append(state.script.cell(r, c));
        return cells;
    }
    // Row r's cells with the segments given and the rest empty.
    QStringList expected(QStringList segments, const QString &attribute = {}) const
    {
        while (segments.size() < state.cells - 1)
            segments.append(QString());
        segments.append(attribute);
        return segments;
    }
    void setCells(int r, const QStringList &cells)
    {
        for (int c = 0; c < cells.size(); ++c)
            state.script.setCell(r, c, cells.at(c));
    }
};

} // namespace reporttest

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[';
    for (const QString &s : list)
        *os << '"' << s.toStdString() << "\" ";
    *os << ']';
}
