// The batches of customer documents: invoices and bills, packing lists and estimates. Every
// batch goes through one DocumentBuilder, as the editors' buttons do.

#include "DocumentBatches.h"

#include "PeriodReport.h"
#include "ReportState.h"
#include "RptUtil.h"
#include "core/Clock.h"
#include "core/Dates.h"
#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "data/FieldValues.h"
#include "invoicing/ChildRecords.h"
#include "invoicing/EstimateStore.h"
#include "invoicing/InvoiceStore.h"

#include <cstring>

namespace reports {

using data::TableId;

namespace {

// Today as a day number, read from the application clock, so the date follows whatever clock
// core::Clock currently supplies.
double today()
{
    return core::dayFromDate(core::Clock::current().today());
}

bool openInvoiceTables(data::DataStore &store)
{
    // The tables open in this order, and && stops at the first that fails. Callers then return at
    // once without building anything.
    return store.OpenCUST6() && store.OpenGROUPS() && store.OpenINV7() && store.OpenITM5() &&
           store.OpenPMT() && store.OpenProd5();
}

FIELD4 *invoiceField(data::DataStore &store, const char *name)
{
    // Looks up an INV7 field by its name through the table definition's field index.
    return store.field(TableId::INV7, data::tableDef(TableId::INV7).fieldIndex(name));
}

// Ends an e-mail batch: what was sent, skipped and failed, in the status text and a message.
void tellMail(ReportRun &run, const DocumentBuilder &docs)
{
    // The status text gives the counts; the message adds the names that were skipped or not sent.
    core::ShowStatus(run.status, docs.mail().statusText());
    run.prompts().information(docs.mail().summary());
}

} // namespace

void finishBatch(ReportRun &run, DocumentBuilder &docs, Delivery delivery, bool quiet)
{
    if (delivery == Delivery::Print) {
        core::ShowStatus(run.status, QString());
        // The viewer opens only when at least one document row was added, so an empty period shows
        // nothing.
        if (!run.state.script.isEmpty()) run.ui.showViewer(run.state);
    } else if (!quiet) {
        tellMail(run, docs);
    }
    // The report is finished before the tables close.
    FinishReport(run.state);
    run.store.closeAll();
}

void InvoiceBatch(ReportRun &run, BatchChoice choice, InvoiceMode mode, Delivery delivery)
{
    data::DataStore &store = run.store;
    ReportState &state = run.state;
    // The builder is created before the tables open. When opening fails, it is simply destroyed
    // and nothing has been shown.
    DocumentBuilder docs(run);
    if (!openInvoiceTables(store)) return;
    invoicing::CurrentInvoice invoice;
    bool quiet = false;
    if (choice == BatchChoice::ByDates) {
        if (mode == InvoiceMode::Invoice) {
            // Invoices default to today only, while bills default to the month from MonthSpan. The
            // user can change either in the dialog. Cancelling closes the tables and ends the
            // batch.
            state.startDate = state.endDate = today();
        } else {
            MonthSpan(state);
        }
        if (!run.ui.chooseDateSpan(state)) {
            store.closeAll();
            return;
        }
        docs.StartItemTable();
        FIELD4 *due = invoiceField(store, "Due");
        DATA4 *invoices = store.data(TableId::INV7);
        const PeriodCount period =
            CountPeriod(store, PeriodSource::Invoices, state.startDate, state.endDate);
        core::ShowStatus(run.status, mode == InvoiceMode::Invoice
                                         ? QStringLiteral("Processing Invoices")
                                         : QStringLiteral("Processing Bills"));
        ProgressSteps progress(run.status, period.count);
        // Loading an invoice moves the other tables, never INV7 or its tag.
        d4go(invoices, period.first);
        for (long i = 0; i < period.count; ++i) {
            // The first record is reached by d4go. After that each step moves one record, and a
            // failed skip ends the loop early, before the full count.
            if (i > 0 && d4skip(invoices, 1) != 0) break;
            // Bills and statements skip invoices with nothing due. In invoice mode every invoice
            // of the period is built.
            if (mode == InvoiceMode::Invoice || data::getDouble(due) > 0) {
                invoicing::LoadInvoice(store, invoice, d4recNo(invoices));
                docs.InvoiceDocument(invoice, mode, delivery);
            }
            progress.done(i);
        }
    } else {
        docs.StartItemTable();
        // Zero means INV7 holds no invoices. The message then stands alone, and quiet stops
        // finishBatch from adding an e-mail summary after it.
        const long last = invoicing::LastRecordInNumberOrder(store, TableId::INV7);
        if (last == 0) {
            run.prompts().information(kNoInvoicesToSelect);
            quiet = true;
        } else {
            // The pick list opens on the last invoice in number order.
            store.selection.invoice = int(last);
            // Each pick appends one more document until the user closes the list, so an invoice
            // picked twice appears twice.
            while (run.ui.pick(masters::PickTable::Invoices)) {
                invoicing::LoadInvoice(store, invoice, store.selection.invoice);
                docs.InvoiceDocument(invoice, mode, delivery);
            }
        }
    }
    finishBatch(run, docs, delivery, quiet);
}

void PackingListBatch(ReportRun &run)
{
    data::DataStore &store = run.store;
    ReportState &state = run.state;
    if (!openInvoiceTables(store)) return;
    // Packing lists are offered today's invoices. Cancelling the dialog closes the tables before
    // any builder exists.
    state.startDate = state.endDate = today();
    if (!run.ui.chooseDateSpan(state)) {
        store.closeAll();
        return;
    }
    DocumentBuilder docs(run);
    docs.StartPackingTable();
    DATA4 *invoices = store.data(TableId::INV7);
    const PeriodCount period =
        CountPeriod(store, PeriodSource::Invoices, state.startDate, state.endDate);
    core::ShowStatus(run.status, QStringLiteral("Processing Packing Lists"));
    ProgressSteps progress(run.status, period.count);
    invoicing::CurrentInvoice invoice;
    d4go(invoices, period.first);
    for (long i = 0; i < period.count; ++i) {
        if (i > 0 && d4skip(invoices, 1) != 0) break;
        invoicing::LoadInvoice(store, invoice, d4recNo(invoices));
        docs.PackingListDocument(invoice);
        progress.done(i);
    }
    // Packing lists are always printed, so the quiet flag has no effect here.
    finishBatch(run, docs, Delivery::Print, false);
}

void EstimateBatch(ReportRun &run, Delivery delivery)
{
    data::DataStore &store = run.store;
    DocumentBuilder docs(run);
    // Estimates need their own tables; if any fails to open, the batch returns at once.
    if (!store.OpenCUST6() || !store.OpenGROUPS() || !store.OpenEst() || !store.OpenEstItm() ||
        !store.OpenProd5())
        return;
    docs.StartItemTable();
    const long last = invoicing::LastRecordInNumberOrder(store, TableId::Est);
    // Quiet only when there were no estimates at all, for the same reason as in InvoiceBatch.
    const bool quiet = last == 0;
    if (last == 0) {
        run.prompts().information(kNoEstimatesToSelect);
    } else {
        store.selection.estimate = int(last);
        invoicing::CurrentEstimate estimate;
        while (run.ui.pick(masters::PickTable::Estimates)) {
            invoicing::LoadEstimate(store, estimate, store.selection.estimate);
            docs.EstimateDocument(estimate, delivery);
        }
    }
    finishBatch(run, docs, delivery, quiet);
}

} // namespace reports
