#pragma once

#include "masters/RecordEditor.h"

#include <functional>

class QWidget;
class TEstimate;
class TInvoice;
class TItemDef;
class TPickPmt;
class TPmtDef;

namespace core {
class StatusSink;
}
namespace data {
class DataStore;
}
namespace invoicing {
struct Documents;
}
namespace masters {
class Picker;
}

// The invoice and estimate windows, made once at start-up over the current invoice and
// estimate of the application context and registered with the pick lists ("New" in the invoice
// and estimate lists opens them); and the commands that run them. Each command opens its
// tables, loops on the pick list from the last document in number order, closes all and packs
// all when an editor reached from it marked a record deleted.
class DocumentWindows
{
public:
    DocumentWindows(data::DataStore &store, invoicing::Documents &documents,
                    masters::Picker &picker, core::StatusSink &status,
                    std::function<void(int topic)> showHelp, QWidget *parent);

    TInvoice &invoiceEditor() { return *m_invoice; }
    TEstimate &estimateEditor() { return *m_estimate; }
    TItemDef &itemDialog() { return *m_item; }
    TPmtDef &paymentDialog() { return *m_payment; }
    TPickPmt &paymentChooser() { return *m_paymentChooser; }

    // Invoices "Edit" (the panel's "Edit\r\nInvoices" and "EMail\r\nInvoices"); Estimates
    // "Edit" (the panel's "Edit\r\nQuotes").
    void editInvoices();
    void editEstimates();

private:
    data::DataStore &m_store;
    masters::Picker &m_picker;
    core::StatusSink &m_status;
    masters::EditorContext m_context;
    TItemDef *m_item;
    TPmtDef *m_payment;
    TPickPmt *m_paymentChooser;
    TInvoice *m_invoice;
    TEstimate *m_estimate;
};
