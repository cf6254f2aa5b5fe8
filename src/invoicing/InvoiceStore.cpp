/*
 * Reads and writes the current invoice across INV7 headers, ITM5 items and PMT payments, all
 * linked by IvNo, and finds customers in CUST6 through the CCNO tag for addresses, e-mail and
 * note. Loading resets the invoice and reads the header, items and payments, then the bill-to and
 * ship-to customers. Storing is split in two: StoreInvoice writes the header, items and payments
 * and records which child tables gained deleted records, and FinishInvoiceStore packs them.
 * Deleting removes the child records first, then the header, and packs.
 */
#include "InvoiceStore.h"

#include "ChildRecords.h"
#include "ItemRows.h"
#include "core/Keys.h"
#include "core/Prompts.h"
#include "data/DataStore.h"
#include "data/FieldValues.h"
#include "masters/AddressBlock.h"
#include "masters/RecordOps.h"

namespace invoicing {

using data::TableId;

int NextInvoiceNumber(data::DataStore &store)
{
    return NextDocumentNumber(store, TableId::INV7);
}

void StartNewInvoice(data::DataStore &store, CurrentInvoice &invoice, double today)
{
    // The reset drops any record number, lists and addresses of the previous invoice before the
    // new number and date are set.
    invoice = CurrentInvoice();
    invoice.header.IvNo = NextInvoiceNumber(store);
    invoice.header.IDate = today;
}

QStringList AddressListOf(const data::CustomerBuffer &customer, bool byName)
{
    const masters::AddressLines block = masters::BuildAddressBlock(customer, byName);
    QStringList lines(block.begin(), block.end());
    // Trailing blank lines are dropped, but one line always remains: for example, [name, street,
    // "", ""] becomes [name, street], and ["", ""] becomes [""].
    while (lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

bool FindCustomer(data::DataStore &store, int cuno)
{
    DATA4 *customers = store.data(TableId::CUST6);
    // Selecting CCNO changes the current tag of CUST6 for every later caller.
    d4tagSelectP(customers, d4tag(customers, "CCNO"));
    const QByteArray key = core::numberKey(cuno, 6).toLatin1();
    // Customer 0 never matches, and a nonzero d4seek result means there was no exact key match.
    if (cuno == 0 || d4seek(customers, key.constData()) != 0) return false;
    store.LoadCUST6();
    // The loaded number is compared once more, so only an exact customer match counts.
    return store.customer.cuno == cuno;
}

bool LoadInvoice(data::DataStore &store, CurrentInvoice &invoice, long record)
{
    invoice = CurrentInvoice();
    if (!masters::GoRecord(store, TableId::INV7, record)) return false;
    store.LoadINV7();
    invoice.header = store.invoice;
    invoice.record = record;
    const int number = invoice.header.IvNo;
    // Items and payments are both gathered by the header's IvNo; the product lookups run after the
    // item walk.
    ForEachChildRecord(store, TableId::ITM5, number, [&] {
        store.LoadITM5();
        invoice.items.push_back(RowFromItemBuffer(store.item, store.locale));
    });
    for (ItemRow &row : invoice.items)
        LookUpProduct(store, row);
    ForEachChildRecord(store, TableId::PMT, number, [&] {
        store.LoadPMT();
        invoice.payments.push_back(RowFromPaymentBuffer(store.payment, store.locale));
    });
    const bool byName = store.settings.ByCust;
    // When the bill-to customer is gone, e-mail, note and billTo stay as the reset left them.
    const bool billToFound = FindCustomer(store, invoice.header.CuNo);
    if (billToFound) {
        invoice.billToEmail = store.customer.email.trimmed();
        invoice.customerNote = store.customer.note.trimmed();
        invoice.billTo = AddressListOf(store.customer, byName);
    }
    // A ship-to equal to the bill-to reuses the bill-to list without a second seek. A ship-to of 0
    // with a nonzero bill-to finds nothing, so shipTo stays as reset.
    if (invoice.header.ShipTo == invoice.header.CuNo) {
        if (billToFound) invoice.shipTo = invoice.billTo;
    } else if (FindCustomer(store, invoice.header.ShipTo)) {
        invoice.shipTo = AddressListOf(store.customer, byName);
    }
    return true;
}

void ApplyDefaultShipTo(CurrentInvoice &invoice)
{
    // Runs only with a bill-to customer and no ship-to, so a chosen ship-to is never overwritten;
    // for example, CuNo 42 and ShipTo 0 give ShipTo 42 with the billTo lines.
    if (invoice.header.CuNo == 0 || invoice.header.ShipTo != 0) return;
    invoice.header.ShipTo = invoice.header.CuNo;
    invoice.shipTo = invoice.billTo;
}

StoreOutcome StoreInvoice(data::DataStore &store, CurrentInvoice &invoice)
{
    StoreOutcome outcome;
    // Only this store's own errors count.
    code4errorCode(store.engine(), 0);
    if (invoice.record > 0) {
        if (!masters::GoRecord(store, TableId::INV7, invoice.record)) {
            code4errorCode(store.engine(), 0);
            store.prompts().information(kInvoiceAddFailed);
            return outcome;
        }
    } else {
        if (!masters::AppendRecord(store, TableId::INV7, kInvoiceAddFailed)) return outcome;
        // Keeping the appended record number means a repeated store rewrites the same header
        // instead of appending again.
        invoice.record = masters::CurrentRecord(store, TableId::INV7);
    }
    store.invoice = invoice.header;
    store.StoreINV7();
    d4flush(store.data(TableId::INV7));
    // REM is read back from the buffer after StoreINV7, so the invoice holds the remarks as they
    // were stored.
    invoice.header.REM = store.invoice.REM;
    if (WriteFailed(store, kInvoiceAddFailed)) return outcome;

    // Items and payments are keyed by the header's number, which is fixed by the time the header
    // is written.
    const int number = invoice.header.IvNo;
    const core::Locale &locale = store.locale;
    const SyncResult items = SyncChildRecords(
        store, TableId::ITM5, number, int(invoice.items.size()),
        [&](int i) {
            store.item = ItemBufferFromRow(invoice.items[size_t(i)], locale);
            store.itemOwners.IvNo = number;
            store.StoreITM5();
        },
        kItemsAddFailed);
    // packItems is set before the ok check, so even a failed item sync tells FinishInvoiceStore to
    // pack.
    outcome.packItems = items.deleted;
    // A failed item sync skips the payments entirely, and ok stays false.
    if (!items.ok) return outcome;
    const SyncResult payments = SyncChildRecords(
        store, TableId::PMT, number, int(invoice.payments.size()),
        [&](int i) {
            store.payment = PaymentBufferFromRow(invoice.payments[size_t(i)], locale);
            store.payment.IvNo = number;
            store.StorePMT();
        },
        kPaymentsAddFailed);
    outcome.packPayments = payments.deleted;
    outcome.ok = payments.ok;
    return outcome;
}

void FinishInvoiceStore(data::DataStore &store, const StoreOutcome &outcome)
{
    // The records are flushed already (on the disk once the save's flush group ended); a pack
    // flushes what it wrote.
    if (outcome.packItems) PackTable(store, TableId::ITM5);
    // Each child table is packed only when its sync marked records of this invoice deleted.
    if (outcome.packPayments) PackTable(store, TableId::PMT);
}

void StoreCustomerNote(data::DataStore &store, int cuno, const QString &note)
{
    // Nothing is written for customer 0 or for a customer that is not found.
    if (!FindCustomer(store, cuno)) return;
    // The note field alone: storing the whole record would write the comments memo again, and
    // every memo write takes new blocks of CUST6.dbt.
    store.customer.note = note.trimmed();
    data::putText(d4field(store.data(TableId::CUST6), "note"), store.customer.note);
    d4flush(store.data(TableId::CUST6));
}

long DeleteInvoice(data::DataStore &store, CurrentInvoice &invoice)
{
    if (invoice.record > 0 && masters::GoRecord(store, TableId::INV7, invoice.record)) {
        const int number = invoice.header.IvNo;
        const bool items = DeleteChildRecords(store, TableId::ITM5, number);
        const bool payments = DeleteChildRecords(store, TableId::PMT, number);
        // The header is reached again after the child deletions, so d4delete marks this invoice.
        masters::GoRecord(store, TableId::INV7, invoice.record);
        d4delete(store.data(TableId::INV7));
        d4flush(store.data(TableId::INV7));
        if (items) PackTable(store, TableId::ITM5);
        if (payments) PackTable(store, TableId::PMT);
        // INV7 is always packed in this branch; the child tables are packed only when
        // DeleteChildRecords reported removals.
        PackTable(store, TableId::INV7);
    }
    invoice.record = 0;
    // The record of the last invoice in number order, 0 when INV7 is empty, goes back to the
    // caller for its selection.
    return LastRecordInNumberOrder(store, TableId::INV7);
}

} // namespace invoicing
