/*
 * Builds the report viewer and date-span dialog once, then wraps the picker and the e-mail dialog
 * in small callbacks that the report windows call, so report code never touches those widgets
 * directly. The callbacks hold references to the store, picker, e-mail dialog and group chooser,
 * so those must outlive this object. `run` gives each generator a fresh ReportRun over the shared
 * report state. The editor buttons all go through `editorDocument`, which builds one document,
 * then either shows it or reports its mail outcome, and finishes the report state in both cases.
 */
#include "ReportCommands.h"

#include "core/Status.h"
#include "data/DataStore.h"
#include "reports/DocumentBuilder.h"
#include "reports/ReportState.h"
#include "reports/RptUtil.h"
#include "mail/EMailU.h"
#include "masters/MultGroupU.h"
#include "masters/Picker.h"
#include "masters/PickTable.h"
#include "reports/DateSpanU.h"
#include "reports/ReportU.h"
#include "reports/ReportWindows.h"

#include <QApplication>

ReportCommands::ReportCommands(data::DataStore &store, reports::ReportState &state,
                               core::StatusSink &status, masters::Picker &picker,
                               TEMailF &email, TMultGroup &groups, QWidget *parent)
    : m_store(store), m_state(state), m_status(status),
      m_viewer(new reports::TReportF(state, store.prompts(), parent)),
      m_dateSpan(new reports::TDateSpan(state, store.prompts(), parent))
{
    // A pick list without "New", from the selection value the report has set; the product
    // list of the product buyers starts on the first product.
    auto pick = [&store, &picker](masters::PickTable table) {
        const data::TableId id = masters::tableOf(table);
        DATA4 *d = store.data(id);
        if (table == masters::PickTable::Products)
            store.selection.product = d4top(d) == 0 ? int(d4recNo(d)) : 0;
        // A cancelled pick returns false before the table is moved to any record.
        if (!picker.pickOrCreate(table, false)) return false;
        // The list leaves the table where its rows were read: go to the chosen record.
        return d4go(d, masters::selectionOf(store, table)) == 0;
    };
    // Sends the message straight away, with no compose step, and returns what send() reports.
    auto send = [&email](const mail::MailMessage &message) {
        email.setMessage(message);
        return email.send();
    };
    m_windows = std::make_unique<reports::ReportWindows>(*m_dateSpan, *m_viewer, pick, send);

    // The customer reports: the group chooser, and the e-mail dialog for the bulk e-mail.
    auto result = [&email] { return reports::MailResult{email.outcome(), email.delivered()}; };
    // The three callbacks are the group chooser, a compose path where the user edits the message,
    // and a direct send; both mail paths report the dialog's outcome and delivery rather than
    // send()'s return value.
    m_windows->setCustomerWindows(
        [&groups] { return groups.choose(); },
        [&email, result](mail::MailMessage &message) {
            email.setMessage(message);
            email.compose();
            // Copies the edited message back so the caller sees what the user changed in the
            // dialog.
            message = email.message();
            return result();
        },
        [&email, result](const mail::MailMessage &message) {
            email.setMessage(message);
            email.send();
            return result();
        });
}

ReportCommands::~ReportCommands() = default;

reports::ReportUi &ReportCommands::windows()
{
    return *m_windows;
}

void ReportCommands::run(const std::function<void(reports::ReportRun &)> &generator)
{
    // Nothing carries over from one run to the next except what the generator leaves in the shared
    // report state.
    reports::ReportRun run{m_store, m_state, m_status, *m_windows};
    generator(run);
}

void ReportCommands::editorDocument(bool print,
                                    const std::function<void(reports::DocumentBuilder &)> &build)
{
    reports::ReportRun run{m_store, m_state, m_status, *m_windows};
    reports::DocumentBuilder docs(run);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    build(docs);
    QApplication::restoreOverrideCursor();
    // Both paths build the document first; only afterwards does the print flag decide between the
    // viewer and a status line.
    if (print) {
        // An empty script means the builder produced nothing to show, so the viewer stays closed.
        if (!m_state.script.isEmpty()) m_windows->showViewer(m_state);
    } else {
        core::ShowStatus(m_status, docs.mail().statusText());
    }
    // This runs on both the print and the e-mail path, after the viewer or the status line.
    reports::FinishReport(m_state);
}

void ReportCommands::printInvoice(const invoicing::CurrentInvoice &invoice)
{
    editorDocument(true, [&](reports::DocumentBuilder &docs) {
        // The item table is started before the document that fills it; the packing list uses its
        // own table start below.
        docs.StartItemTable();
        docs.InvoiceDocument(invoice, reports::InvoiceMode::Invoice, reports::Delivery::Print);
    });
}

void ReportCommands::emailInvoice(const invoicing::CurrentInvoice &invoice)
{
    editorDocument(false, [&](reports::DocumentBuilder &docs) {
        docs.StartItemTable();
        docs.InvoiceDocument(invoice, reports::InvoiceMode::Invoice, reports::Delivery::EMail);
    });
}

void ReportCommands::packingList(const invoicing::CurrentInvoice &invoice)
{
    editorDocument(true, [&](reports::DocumentBuilder &docs) {
        docs.StartPackingTable();
        docs.PackingListDocument(invoice);
    });
}

void ReportCommands::printEstimate(const invoicing::CurrentEstimate &estimate)
{
    editorDocument(true, [&](reports::DocumentBuilder &docs) {
        docs.StartItemTable();
        docs.EstimateDocument(estimate, reports::Delivery::Print);
    });
}

void ReportCommands::emailEstimate(const invoicing::CurrentEstimate &estimate)
{
    editorDocument(false, [&](reports::DocumentBuilder &docs) {
        docs.StartItemTable();
        docs.EstimateDocument(estimate, reports::Delivery::EMail);
    });
}
