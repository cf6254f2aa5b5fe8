#pragma once

#include "LabelGen.h"

#include <functional>

class QWidget;
class TInvLab;
class TLabPrint;
class TMultGroup;

namespace core {
class StatusSink;
}
namespace invoicing {
struct CurrentInvoice;
}
namespace reports {
class ReportUi;
struct ReportState;
}

// The label commands with the real windows: the print dialog and the invoice address label
// dialog (made once, reused), the date-span dialog and pick lists of the reports, and the
// group chooser. Every command of the menus and panels that prints labels comes here, and so
// does the invoice editor's "Labels" button.
class LabelWindows final : public labels::LabelUi
{
public:
    // `reportUi` answers the date span and the pick lists; `state` holds the current printer,
    // the report font and the date span. All outlive this object; the dialogs are parented to
    // `parent`.
    LabelWindows(data::DataStore &store, reports::ReportState &state, core::StatusSink &status,
                 reports::ReportUi &reportUi, TMultGroup &groups, QWidget *parent);

    TLabPrint &printDialog() { return *m_print; }
    TInvLab &invoiceDialog() { return *m_invoice; }

    // Reports, Mailing Labels: "Selected Customers", "Past Due Billing", "Balance Due
    // Statements", "Customer Groups"; Estimates "Mailing Labels".
    void run(labels::LabelKind kind);
    // Invoices "Labels", "Invoice\r\nLabels" and Reports, Mailing Labels, "Invoices Dated ?":
    // the invoice address label dialog, then the run of the kind its option chooses.
    void invoicesDated();
    // The invoice editor's "Labels": the dialog with the editor's caption, then labels of the
    // invoice's bill-to and ship-to lists as they stand. Opens and closes only LABELS.
    void invoiceOnScreen(const invoicing::CurrentInvoice &invoice);

    bool choosePrint(labels::PrintChoice &choice) override;
    bool chooseDateSpan(reports::ReportState &state) override;
    masters::GroupSelection chooseGroups() override;
    bool pick(masters::PickTable table) override;

private:
    labels::LabelRun runContext();

    data::DataStore &m_store;
    reports::ReportState &m_state;
    core::StatusSink &m_status;
    reports::ReportUi &m_reportUi;
    TMultGroup &m_groups;
    TLabPrint *m_print;
    TInvLab *m_invoice;
};
