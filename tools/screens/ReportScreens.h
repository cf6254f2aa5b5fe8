#pragma once

#include <QString>

namespace data {
class DataStore;
}

// Photographs the report viewer with the sales summary, the receivables, the stock on hand and
// the cost of goods sold into OUT.
void photographSalesReports(data::DataStore &store, const QString &out);
