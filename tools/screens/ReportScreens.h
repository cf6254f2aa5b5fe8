#pragma once

#include <QString>

namespace data {
class DataStore;
}

// Photographs the report viewer with the sales summary, the receivables, the stock on hand and
// the cost of goods sold into OUT.
void photographSalesReports(data::DataStore &store, const QString &out);

// Photographs an invoice (with a logo and letterhead), a bill, a statement and a packing list
// in the viewer, and page 1 of the invoice's PDF, into OUT. Changes the settings in memory.
void photographDocuments(data::DataStore &store, const QString &out);
