#pragma once

#include "data/DataStore.h"
#include "invoicing/Documents.h"

// What the windows of one program run share: the data store (tables, buffers, settings,
// selection values, flags) and, beside it, the state of the subsystems that own it. Made in
// main() and handed by reference to the windows that need it; tests make one over a
// temporary data directory.
struct AppContext
{
    data::DataStore &store;
    invoicing::Documents &documents;
};
