#include "PlainText.h"

#include "ReportState.h"
#include "Segment.h"
#include "core/Cp1252.h"

#include <QIODevice>

namespace reports {

QString PlainTextLine(const ReportState &state, int row, bool tabs)
{
    QString line;
    const ReportScript &script = state.script;
    for (int c = 0; c < script.segmentCount(); ++c) {
        const QString &cell = script.cell(row, c);
        if (cell.isEmpty())
            continue;
        const Segment s = ParseSegment(cell);
        if (!s.isText())
            continue;
        if (tabs) {
            if (!line.isEmpty())
                line += u'\t';
            line += s.text;
            continue;
        }
        const int length = int(s.text.size());
        int target = s.column;
        if (s.kind == Segment::Kind::Right)
            target = s.column - length;
        else if (s.kind == Segment::Kind::Centre)
            target = s.column - length / 2;
        if (line.size() < target)
            line += QString(target - line.size(), u' ');
        line += s.text;
    }
    return line;
}

void ForEachPlainTextLine(const ReportState &state, PlainTextOptions options,
                          const std::function<void(const QString &)> &line)
{
    const QString rule(state.width + 1, u'-');
    const int rows = state.script.rowCount();
    for (int r = 0; r < rows; ++r) {
        line(PlainTextLine(state, r, options.tabs));
        if (options.ruleLines && state.script.attribute(r) == QLatin1String("U"))
            line(rule);
    }
}

QString PlainText(const ReportState &state, PlainTextOptions options)
{
    QString text;
    bool first = true;
    ForEachPlainTextLine(state, options, [&](const QString &line) {
        if (!first)
            text += QLatin1String("\r\n");
        first = false;
        text += line;
    });
    return text;
}

bool WritePlainText(const ReportState &state, PlainTextOptions options, QIODevice &out)
{
    QByteArray buffer;
    bool ok = true;
    ForEachPlainTextLine(state, options, [&](const QString &line) {
        if (!ok)
            return;
        buffer += core::toCp1252(line);
        buffer += "\r\n";
        if (buffer.size() >= (1 << 16)) {
            ok = out.write(buffer) == buffer.size();
            buffer.clear();
        }
    });
    if (ok && !buffer.isEmpty())
        ok = out.write(buffer) == buffer.size();
    return ok;
}

} // namespace reports
