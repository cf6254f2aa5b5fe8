/*
 * Turns the script's rows into plain text. AppendPlainTextLine builds one row, either joined by
 * TABs or padded with blanks to each segment's column. eachLine feeds every row, plus the rule
 * lines, to a callback through one reused buffer. The public functions forward those lines, join
 * them with CR LF, or write them in chunks.
 */
#include "PlainText.h"

#include "ReportState.h"
#include "Segment.h"
#include "core/Cp1252.h"

#include <QIODevice>

namespace reports {

void AppendPlainTextLine(const ReportState &state, int row, bool tabs, QString &line)
{
    const qsizetype start = line.size();
    const ReportScript &script = state.script;
    for (int c = 0; c < script.segmentCount(); ++c) {
        const QStringView cell = script.cellView(row, c);
        if (cell.isEmpty())
            continue;
        const Segment s = ParseSegment(cell);
        // Segments that are not text add nothing.
        if (!s.isText())
            continue;
        if (tabs) {
            // A TAB goes before every text of the row except the first.
            if (line.size() > start)
                line += u'\t';
            line += s.text;
            continue;
        }
        const int length = int(s.text.size());
        int target = s.column;
        // Right-aligned text ends at its column and centred text straddles it: "Total" at column
        // 20 starts at 15 when right-aligned and at 18 when centred.
        if (s.kind == Segment::Kind::Right)
            target = s.column - length;
        else if (s.kind == Segment::Kind::Centre)
            target = s.column - length / 2;
        // Positions count from where this row began in `line`. The line is only padded, so a text
        // whose target lies within earlier text is appended straight after it.
        if (line.size() - start < target)
            line.resize(start + target, u' ');
        line += s.text;
    }
}

QString PlainTextLine(const ReportState &state, int row, bool tabs)
{
    QString line;
    AppendPlainTextLine(state, row, tabs, line);
    return line;
}

namespace {

// Every line in order, handed to `take` as a view of one buffer reused from row to row.
template <typename Take>
void eachLine(const ReportState &state, PlainTextOptions options, Take &&take)
{
    const QString rule(state.width + 1, u'-');
    const int rows = state.script.rowCount();
    QString line;
    for (int r = 0; r < rows; ++r) {
        line.resize(0); // clear() would give the capacity back
        AppendPlainTextLine(state, r, options.tabs, line);
        if (!take(QStringView(line)))
            return;
        // A take that returns false stops the walk.
        if (options.ruleLines && state.script.attributeView(r) == u"U" && !take(QStringView(rule)))
            return;
    }
}

} // namespace

void ForEachPlainTextLine(const ReportState &state, PlainTextOptions options,
                          const std::function<void(QStringView)> &line)
{
    eachLine(state, options, [&](QStringView text) {
        line(text);
        return true;
    });
}

QString PlainText(const ReportState &state, PlainTextOptions options)
{
    QString text;
    bool first = true;
    eachLine(state, options, [&](QStringView line) {
        if (!first)
            text += QLatin1String("\r\n");
        first = false;
        text += line;
        return true;
    });
    return text;
}

bool WritePlainText(const ReportState &state, PlainTextOptions options, QIODevice &out)
{
    // The buffer is flushed at 256 KiB; the extra 1024 bytes reserved let a line that crosses the
    // limit fit without growing the buffer.
    constexpr qsizetype kChunk = 1 << 18;
    QByteArray buffer;
    buffer.reserve(kChunk + 1024);
    bool ok = true;
    eachLine(state, options, [&](QStringView line) {
        core::appendCp1252(buffer, line);
        buffer += "\r\n";
        if (buffer.size() >= kChunk) {
            // A short write counts as a failure and stops the walk.
            ok = out.write(buffer) == buffer.size();
            buffer.resize(0);
        }
        return ok;
    });
    // Writes what is left after the last full chunk.
    if (ok && !buffer.isEmpty())
        ok = out.write(buffer) == buffer.size();
    return ok;
}

} // namespace reports
