#pragma once

#include "reports/ReportState.h"

namespace data {
class DataStore;
}

// The program's shared state beside the data store: what the subsystems above the store own.
// Created in main() over the store; windows and generators take what they need from it.
struct AppContext
{
    explicit AppContext(data::DataStore &dataStore) : store(dataStore) {}

    data::DataStore &store;
    // The one report being built, shown or printed.
    reports::ReportState report;
};
