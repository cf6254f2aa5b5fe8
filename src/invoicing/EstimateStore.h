#pragma once

#include "invoicing/Documents.h"

namespace data {
class DataStore;
}

// The current estimate and the tables, as InvoiceStore.h for invoices; CUST6, Est, EstItm and
// Prod5 must be open. An estimate and an invoice may carry the same number: they are unrelated.
namespace invoicing {

int NextEstimateNumber(data::DataStore &store);
void StartNewEstimate(data::DataStore &store, CurrentEstimate &estimate, double today);
bool LoadEstimate(data::DataStore &store, CurrentEstimate &estimate, long record);

// Header, then the items by record synchronisation; a refused append shows its message
// (kInvoiceAddFailed for the header, kItemsAddFailed for an item) and stops. Packs EstItm when
// records of the estimate were removed, whatever the outcome. True when all was stored.
bool StoreEstimate(data::DataStore &store, CurrentEstimate &estimate);

// Removes the stored estimate with its items and packs both tables; an estimate never stored
// removes nothing. Returns the record of the last estimate in number order, 0 when none is left.
long DeleteEstimate(data::DataStore &store, CurrentEstimate &estimate);

} // namespace invoicing
