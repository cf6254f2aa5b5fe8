/*
 * Builds the invoice and estimate editor windows and runs the commands that open them. The
 * constructor creates the item and payment dialogs and the payment chooser before the invoice and
 * estimate editors, since both editors are given those dialogs. It then registers the editors with
 * the picker. Each command opens its tables, starts the selection at the last document in number
 * order, and loops in the pick list. When the loop ends it closes every table and packs if a
 * deletion is pending.
 */
#include "DocumentWindows.h"

#include "data/DataStore.h"
#include "data/Maintenance.h"
#include "invoicing/ChildRecords.h"
#include "invoicing/EstimateU.h"
#include "invoicing/InvoiceU.h"
#include "invoicing/ItemDefU.h"
#include "invoicing/PickPmtU.h"
#include "invoicing/PmtDefU.h"
#include "masters/Picker.h"

using data::TableId;
using masters::PickTable;

DocumentWindows::DocumentWindows(data::DataStore &store, invoicing::Documents &documents,
                                 masters::Picker &picker, core::StatusSink &status,
                                 std::function<void(int topic)> showHelp, QWidget *parent)
    : m_store(store), m_picker(picker), m_status(status),
      m_context{store, picker, std::move(showHelp)},
      m_item(new TItemDef(m_context, parent)), m_payment(new TPmtDef(m_context, parent)),
      m_paymentChooser(new TPickPmt(parent)),
      m_invoice(new TInvoice(m_context, documents.invoice, *m_item, *m_payment,
                             *m_paymentChooser, parent)),
      m_estimate(new TEstimate(m_context, documents.estimate, *m_item, parent))
{
    // From here on, the picker runs these editors whenever the invoice or estimate pick list asks
    // for one.
    m_picker.setEditor(PickTable::Invoices, [this] { m_invoice->run(); });
    m_picker.setEditor(PickTable::Estimates, [this] { m_estimate->run(); });
}

void DocumentWindows::editInvoices()
{
    // The || stops at the first table that fails to open, so the later tables are not tried.
    if (!m_store.OpenCUST6() || !m_store.OpenGROUPS() || !m_store.OpenINV7()
        || !m_store.OpenITM5() || !m_store.OpenPMT() || !m_store.OpenProd5())
        return;
    // The pick list opens on the highest-numbered document.
    m_store.selection.invoice = int(invoicing::LastRecordInNumberOrder(m_store, TableId::INV7));
    m_picker.editLoop(PickTable::Invoices);
    m_store.closeAll();
    // packPending is checked after closeAll, so the pack runs on closed tables.
    if (m_store.packPending) data::PackAll(m_store, m_status);
}

void DocumentWindows::editEstimates()
{
    if (!m_store.OpenCUST6() || !m_store.OpenGROUPS() || !m_store.OpenEst()
        || !m_store.OpenEstItm() || !m_store.OpenProd5())
        return;
    m_store.selection.estimate = int(invoicing::LastRecordInNumberOrder(m_store, TableId::Est));
    m_picker.editLoop(PickTable::Estimates);
    m_store.closeAll();
    if (m_store.packPending) data::PackAll(m_store, m_status);
}
