#pragma once

#include <QString>

#include <vector>

namespace data {
class DataStore;
}

// The label stocks as the print dialog offers them, and the limits of its starting position.
namespace labels {

struct StockEntry
{
    long record = 0;
    QString name;  // trimmed
};

// Every stock of LABELS (open) in name order (tag Labels), records marked deleted left out.
std::vector<StockEntry> StockList(data::DataStore &store);

// The entry whose name equals the default stock `defaultName` (both trimmed), or the first;
// -1 for an empty list.
int DefaultStockIndex(const std::vector<StockEntry> &stocks, const QString &defaultName);

// Loads stock `record` of LABELS into the label buffer; false when it cannot be reached.
bool LoadStock(data::DataStore &store, long record);

// The starting column as typed, made 1 when empty or less than 1 and `across` when more.
int LimitColumn(const QString &typed, int across);
// The starting row as typed, made 1 when empty or less than 1.
int LimitRow(const QString &typed);

// Makes `name` the default label stock and writes the settings when it is not already;
// true when it changed.
bool RememberDefaultStock(data::DataStore &store, const QString &name);

} // namespace labels
