#pragma once

#include <QString>

namespace data {
class DataStore;
}

// Photographs the report viewer with the sales summary and the receivables into OUT.
void photographSalesReports(data::DataStore &store, const QString &out);
