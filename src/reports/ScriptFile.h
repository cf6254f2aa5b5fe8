#pragma once

#include <QString>

namespace reports {

struct ReportState;

// A report script as a text file, so that a script can be kept, compared and drawn outside
// the program (tools/rpttool). UTF-8, one item a line:
//
//   width 71                  report width in columns
//   cells 6                   cells per row, the attribute included
//   font DejaVu Sans Mono,10  the report font (optional)
//   row<TAB>cell 0<TAB>...<TAB>attribute
//
// A row line has at most `cells` cells after "row"; missing ones are empty. In a cell "\t",
// "\n", "\r" and "\\" stand for a TAB, a line feed, a carriage return and a backslash. Lines
// starting with "#" and empty lines are skipped. "width" and "cells" come before the first row.

// Writes the script of `state` (width, cells, font and rows). False when the file cannot be
// written.
bool WriteScriptFile(const ReportState &state, const QString &fileName, QString *error = nullptr);

// Reads a script into `state` (width, cells, the font when given, the rows). False with
// `error` naming the line when the file cannot be read or is not a script.
bool ReadScriptFile(ReportState &state, const QString &fileName, QString *error = nullptr);

} // namespace reports
