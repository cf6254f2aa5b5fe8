/*
 * Gives the label runs their windows. Each command builds a labels::LabelRun over the store, the
 * report state, the status sink and this object, then hands it to RunLabels or RunInvoiceLabels.
 * Those runs call back through the four LabelUi overrides to get the print choice, the date span,
 * the groups and the pick lists. The print dialog and the invoice dialog are made once in the
 * constructor and reused by every later run.
 */
#include "LabelWindows.h"

#include "InvLabU.h"
#include "LabPrintU.h"
#include "masters/MultGroupU.h"
#include "reports/PrintDevice.h"
#include "reports/ReportRun.h"
#include "reports/ReportState.h"

LabelWindows::LabelWindows(data::DataStore &store, reports::ReportState &state,
                           core::StatusSink &status, reports::ReportUi &reportUi,
                           TMultGroup &groups, QWidget *parent)
    : m_store(store), m_state(state), m_status(status), m_reportUi(reportUi), m_groups(groups),
      m_print(new TLabPrint(store, parent)), m_invoice(new TInvLab(parent))
{
}

labels::LabelRun LabelWindows::runContext()
{
    return labels::LabelRun{m_store, m_state, m_status, *this};
}

void LabelWindows::run(labels::LabelKind kind)
{
    labels::LabelRun run = runContext();
    labels::RunLabels(run, kind);
}

void LabelWindows::invoicesDated()
{
    const labels::InvoiceLabelOption option = m_invoice->choose();
    labels::LabelRun run = runContext();
    labels::RunLabels(run, labels::InvoicesDatedKind(option));
}

void LabelWindows::invoiceOnScreen(const invoicing::CurrentInvoice &invoice)
{
    // The editor's caption holds only for this one choose(). The after-editor caption is put back
    // at once, so the dialog leaves this call with that caption.
    m_invoice->setBothCaption(TInvLab::editorCaption());
    const labels::InvoiceLabelOption option = m_invoice->choose();
    m_invoice->setBothCaption(TInvLab::afterEditorCaption());
    labels::LabelRun run = runContext();
    labels::RunInvoiceLabels(run, option, invoice);
}

bool LabelWindows::choosePrint(labels::PrintChoice &choice)
{
    // The print dialog learns whether a current printer exists and reports itself available. A
    // null printer counts as not available and is never dereferenced.
    return m_print->run(choice, m_state.printer && m_state.printer->available());
}

bool LabelWindows::chooseDateSpan(reports::ReportState &state)
{
    return m_reportUi.chooseDateSpan(state);
}

masters::GroupSelection LabelWindows::chooseGroups()
{
    return m_groups.choose();
}

bool LabelWindows::pick(masters::PickTable table)
{
    return m_reportUi.pick(table);
}
