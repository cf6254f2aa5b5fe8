#pragma once

#include <QString>
#include <QStringView>

#include <functional>

class QIODevice;

namespace reports {

struct ReportState;

// The plain-text form of a script: one line per row with the texts of its "L", "R" and "C"
// segments, either separated by TABs or padded with blanks to their columns. Rules, pictures
// and page breaks give nothing; with rule lines, a row whose attribute is exactly "U" is
// followed by a line of width + 1 hyphens.
struct PlainTextOptions
{
    bool tabs = false;
    bool ruleLines = false;
};

QString PlainTextLine(const ReportState &state, int row, bool tabs);
// The same, appended to `line`, whose capacity a caller can reuse from row to row.
void AppendPlainTextLine(const ReportState &state, int row, bool tabs, QString &line);

// Hands every line to `line`, in order, without line ends.
void ForEachPlainTextLine(const ReportState &state, PlainTextOptions options,
                          const std::function<void(QStringView)> &line);

// The whole text, lines separated by CR LF (the e-mail body).
QString PlainText(const ReportState &state, PlainTextOptions options);

// Writes every line ending in CR LF, in Windows-1252 (the export file). False when a write
// fails.
bool WritePlainText(const ReportState &state, PlainTextOptions options, QIODevice &out);

} // namespace reports
