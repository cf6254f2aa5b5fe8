#pragma once

#include "ReportScript.h"
#include "core/Locale.h"

#include <QFont>
#include <QStringList>

#include <vector>

namespace reports {

class PrinterSource;

// The one report being built, shown or printed, shared by the page engine, the generators,
// the viewer and the date-span dialog. The application keeps one in its context; tests make
// their own.
struct ReportState
{
    // Report width in character columns: every column of the script lies in 0 .. width.
    int width = 80;
    // Cells per row, the attribute included.
    int cells = 3;
    ReportScript script;

    // Rows added since the last page break, page-header rows included; -1 before the first.
    int rowsOnPage = -1;
    // 0 before the first page is started.
    int pageNumber = 0;
    int linesPerPage = 60;

    // The report period (day counts, whole days) and the date-span dialog's cancelled flag.
    double startDate = 0;
    double endDate = 0;
    bool cancelled = false;

    // Printed centred in bold in every page header.
    QStringList titleLines;
    // One layout code per segment cell ("V00", "L01", ...): a table cell is its column's code
    // followed by the text.
    QStringList columnLayout;
    // Rows of `cells` cells each, copied under the page header of every page that has headings.
    std::vector<QStringList> columnHeadings;

    // The font of every report on every device; bold rows use it in bold.
    QFont reportFont;
    // How the page-header date is written.
    core::Locale locale;
    // The current printer; not owned. Null means no printer is installed.
    PrinterSource *printer = nullptr;

    int lastRow() const { return script.lastRow(); }
};

} // namespace reports
