#pragma once

#include "invoicing/Documents.h"
#include "reports/ReportState.h"

namespace data {
class DataStore;
}

// What the windows of one program run share: the data store (tables, buffers, settings,
// selection values, flags) and, beside it, the state of the subsystems above the store.
// Made in main() over the store and handed by reference to the windows and generators that
// need it; tests make one over a temporary data directory.
struct AppContext
{
    explicit AppContext(data::DataStore &dataStore) : store(dataStore) {}

    data::DataStore &store;
    // The current invoice and the current estimate, filled by their editors or by loading a
    // stored one for a document.
    invoicing::Documents documents;
    // The one report being built, shown or printed.
    reports::ReportState report;
};
