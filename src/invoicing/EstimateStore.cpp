/*
 * Loads, stores and deletes the current estimate against the Est header table and its EstItm item
 * records, reusing the invoice store's numbering, customer lookup, address lists and child-record
 * helpers. Loading resets the estimate, reads the header at a record, collects its items by EstNo,
 * looks up each product and fills the bill-to from CUST6. Storing writes the header first and then
 * synchronises the items keyed by EstNo inside a StoreGroup. Deletion removes the items before the
 * header and packs both tables afterwards.
 */
#include "EstimateStore.h"

#include "ChildRecords.h"
#include "InvoiceStore.h"
#include "ItemRows.h"
#include "core/Prompts.h"
#include "data/DataStore.h"
#include "masters/RecordOps.h"

namespace invoicing {

using data::TableId;

int NextEstimateNumber(data::DataStore &store)
{
    // Numbering runs on the Est table alone, so an estimate number says nothing about the invoice
    // numbers.
    return NextDocumentNumber(store, TableId::Est);
}

void StartNewEstimate(data::DataStore &store, CurrentEstimate &estimate, double today)
{
    // The reset makes sure nothing of an earlier estimate (record, items, addresses, e-mail)
    // carries into the new one.
    estimate = CurrentEstimate();
    estimate.header.EstNo = NextEstimateNumber(store);
    estimate.header.EstDate = today;
}

bool LoadEstimate(data::DataStore &store, CurrentEstimate &estimate, long record)
{
    // The reset comes before the record check, so a failed load leaves an empty estimate rather
    // than a mix of old and new.
    estimate = CurrentEstimate();
    if (!masters::GoRecord(store, TableId::Est, record)) return false;
    store.LoadEst();
    estimate.header = store.estimate;
    estimate.record = record;
    // Item rows are collected by the header's EstNo first; product lookups run only after the
    // EstItm walk has finished.
    ForEachChildRecord(store, TableId::EstItm, estimate.header.EstNo, [&] {
        store.LoadEstItm();
        estimate.items.push_back(RowFromItemBuffer(store.item, store.locale));
    });
    for (ItemRow &row : estimate.items)
        LookUpProduct(store, row);
    // A customer missing from CUST6 leaves billTo and billToEmail as the reset left them, and the
    // load still succeeds.
    if (FindCustomer(store, estimate.header.CuNo)) {
        estimate.billToEmail = store.customer.email.trimmed();
        estimate.billTo = AddressListOf(store.customer, store.settings.ByCust);
    }
    return true;
}

bool StoreEstimate(data::DataStore &store, CurrentEstimate &estimate)
{
    // The engine's error code is cleared so that the checks below judge only this store's own
    // errors.
    code4errorCode(store.engine(), 0);
    StoreGroup group(store);
    // A positive record means the estimate was stored before and is rewritten in place; 0 means it
    // is appended.
    if (estimate.record > 0) {
        if (!masters::GoRecord(store, TableId::Est, estimate.record)) {
            // An unreachable record is reported with the header message, after the engine code is
            // cleared again.
            code4errorCode(store.engine(), 0);
            store.prompts().information(kInvoiceAddFailed);
            return false;
        }
    } else {
        if (!masters::AppendRecord(store, TableId::Est, kInvoiceAddFailed)) return false;
        // Keeping the new record number means a second save rewrites this header instead of
        // appending another.
        estimate.record = masters::CurrentRecord(store, TableId::Est);
    }
    store.estimate = estimate.header;
    store.StoreEst();
    d4flush(store.data(TableId::Est));
    if (WriteFailed(store, kInvoiceAddFailed)) return false;

    const int number = estimate.header.EstNo;
    const SyncResult items = SyncChildRecords(
        store, TableId::EstItm, number, int(estimate.items.size()),
        [&](int i) {
            store.item = ItemBufferFromRow(estimate.items[size_t(i)], store.locale);
            store.itemOwners.EstNo = number;
            store.StoreEstItm();
        },
        kItemsAddFailed);
    // The store succeeds only when the item sync was ok and the group ended without trouble.
    const bool durable = group.end(items.ok ? kItemsAddFailed : QString());
    // Packing runs whether the sync succeeded or not, so EstItm records marked deleted are removed
    // either way.
    if (items.deleted) PackTable(store, TableId::EstItm);
    return items.ok && durable;
}

long DeleteEstimate(data::DataStore &store, CurrentEstimate &estimate)
{
    // Only a stored estimate whose record can be reached is removed; otherwise only the record
    // number is reset.
    if (estimate.record > 0 && masters::GoRecord(store, TableId::Est, estimate.record)) {
        const bool items = DeleteChildRecords(store, TableId::EstItm, estimate.header.EstNo);
        // Going to the header again before d4delete keeps the mark on this estimate, whatever the
        // item deletion left current.
        masters::GoRecord(store, TableId::Est, estimate.record);
        d4delete(store.data(TableId::Est));
        d4flush(store.data(TableId::Est));
        // EstItm is packed only when DeleteChildRecords reported removals; Est is always packed in
        // this branch.
        if (items) PackTable(store, TableId::EstItm);
        PackTable(store, TableId::Est);
    }
    estimate.record = 0;
    // The caller gets the last estimate in number order, 0 when Est is empty, for its selection
    // value.
    return LastRecordInNumberOrder(store, TableId::Est);
}

} // namespace invoicing
