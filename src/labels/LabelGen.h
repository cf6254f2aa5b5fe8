#pragma once

#include "data/Buffers.h"
#include "masters/Groups.h"
#include "masters/PickTable.h"

#include <QString>

namespace core {
class StatusSink;
}
namespace data {
class DataStore;
}
namespace invoicing {
struct CurrentInvoice;
}
namespace reports {
struct ReportState;
}

// The label generator: address labels printed straight onto the current printer (or, when the
// user asks, into a PDF file on the printer's pages), one label per selected address, laid out
// row by row on the label stock chosen in the print dialog.
namespace labels {

inline const QString kNoLabelStock = QStringLiteral(
    "Label Stock has not been defined. Choose Setup - Labels to define label stock.");
inline const QString kNoPrinterForLabels = QStringLiteral(
    "No printer is installed, so the labels cannot be printed. Print them to a PDF file "
    "instead.");

// The kinds of run, numbered as the commands know them.
enum class LabelKind {
    SelectedCustomers = 1,     // customers chosen one by one in the pick list
    PastDueBilling = 3,        // customers of the period's invoices with something due
    BalanceDueStatements = 4,  // customers with an invoice of the period with something due
    CustomerGroups = 5,        // the customers of the chosen groups
    InvoicesBoth = 7,          // the period's invoices: bill-to, and ship-to when another
    InvoicesBilling = 8,       // the period's invoices: bill-to
    InvoicesShipping = 9,      // the period's invoices: ship-to
    Estimates = 13,            // the customers of estimates chosen one by one
};

// The three options of the invoice address label dialog.
enum class InvoiceLabelOption { Both, BillingOnly, ShippingOnly };

// The kind of "Invoices Dated ?" (and Invoices "Labels") that an option chooses: 7, 8 or 9.
LabelKind InvoicesDatedKind(InvoiceLabelOption option);

// What the print dialog returns.
struct PrintChoice
{
    // The chosen stock as loaded from LABELS.
    data::LabelBuffer stock;
    int column = 1;
    int row = 1;
    // Empty: print on the current printer. Otherwise the PDF file to write instead, on the
    // current printer's pages (A4 when there is none).
    QString pdfFile;
};

// What a run asks of the windows. The program answers with the real dialogs; tests answer
// from a script.
class LabelUi
{
public:
    virtual ~LabelUi() = default;

    // The print dialog over the open LABELS table, which holds a stock. False when cancelled.
    virtual bool choosePrint(PrintChoice &choice) = 0;
    // The date-span dialog over state.startDate and state.endDate, preset by the caller.
    virtual bool chooseDateSpan(reports::ReportState &state) = 0;
    // The multi-group chooser over the open GROUPS table; empty when cancelled.
    virtual masters::GroupSelection chooseGroups() = 0;
    // A pick list without "New", opened on the record of the table's selection value. True
    // when a record was chosen: the table stands on it and the selection value holds it.
    virtual bool pick(masters::PickTable table) = 0;
};

// One run: the tables, the report state (the current printer, the report font and the date
// span), the status bar and the windows.
struct LabelRun
{
    data::DataStore &store;
    reports::ReportState &state;
    core::StatusSink &status;
    LabelUi &ui;
    // The name the print queue shows for the job.
    QString jobName = QStringLiteral("Quillory labels");
};

// A run started from the menus and panels. It opens the tables its kind needs and closes all
// tables at the end.
void RunLabels(LabelRun &run, LabelKind kind);

// A run of the invoice editor's "Labels" button (kinds 10 to 12): the bill-to and ship-to lists
// of `invoice` as the editor shows them, both (bill-to first), or one. It opens and closes only
// LABELS, so the editor's tables stay open.
void RunInvoiceLabels(LabelRun &run, InvoiceLabelOption option,
                      const invoicing::CurrentInvoice &invoice);

} // namespace labels
