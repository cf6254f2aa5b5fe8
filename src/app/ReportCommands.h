#pragma once

#include "reports/ReportRun.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TEMailF;
class TMultGroup;

namespace core {
class StatusSink;
}
namespace data {
class DataStore;
}
namespace masters {
class Picker;
}
namespace invoicing {
struct CurrentEstimate;
struct CurrentInvoice;
}
namespace reports {
class DocumentBuilder;
class ReportWindows;
class TDateSpan;
class TReportF;
}

// The report commands of the main window. Owns the report viewer and the date-span dialog
// (made once, reused by every report) and starts each generator over the report state.
class ReportCommands
{
public:
    ReportCommands(data::DataStore &store, reports::ReportState &state,
                   core::StatusSink &status, masters::Picker &picker, TEMailF &email,
                   TMultGroup &groups, QWidget *parent);
    ~ReportCommands();

    reports::TReportF &viewer() { return *m_viewer; }
    reports::ReportState &state() { return m_state; }
    reports::TDateSpan &dateSpan() { return *m_dateSpan; }
    // The date span, pick lists and viewer as a report generator reaches them.
    reports::ReportUi &windows();

    // Runs `generator` over the report state, with the real windows.
    void run(const std::function<void(reports::ReportRun &)> &generator);

    // The editors' document buttons: the invoice, its packing list or the estimate on screen,
    // as it stands (saved or not), shown in the viewer or e-mailed to its bill-to address. The
    // editor's tables stay open.
    void printInvoice(const invoicing::CurrentInvoice &invoice);
    void emailInvoice(const invoicing::CurrentInvoice &invoice);
    void packingList(const invoicing::CurrentInvoice &invoice);
    void printEstimate(const invoicing::CurrentEstimate &estimate);
    void emailEstimate(const invoicing::CurrentEstimate &estimate);

private:
    // Builds one document with the builder, then shows it or says what its e-mail did.
    void editorDocument(bool print, const std::function<void(reports::DocumentBuilder &)> &build);

    data::DataStore &m_store;
    reports::ReportState &m_state;
    core::StatusSink &m_status;
    reports::TReportF *m_viewer;
    reports::TDateSpan *m_dateSpan;
    std::unique_ptr<reports::ReportWindows> m_windows;
};
