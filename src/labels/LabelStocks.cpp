/*
 * Lists the label stocks of LABELS for the print dialog, finds the default one, loads a chosen
 * stock into the label buffer, clamps the typed starting position and stores the chosen stock's
 * name as the default in the settings.
 */
#include "LabelStocks.h"

#include "data/DataStore.h"
#include "data/FieldValues.h"
#include "masters/RecordOps.h"

namespace labels {

using data::TableId;

std::vector<StockEntry> StockList(data::DataStore &store)
{
    std::vector<StockEntry> out;
    DATA4 *d = store.data(TableId::LABELS);
    if (!d)
        return out;
    // Selecting the Labels tag makes the loop below run in that tag's order.
    d4tagSelectP(d, d4tag(d, "Labels"));
    FIELD4 *name =
        store.field(TableId::LABELS, data::tableDef(TableId::LABELS).fieldIndex("Name"));
    // The loop runs while each move returns 0, stopping at the end of the table.
    for (int move = d4top(d); move == 0; move = d4skip(d, 1)) {
        if (d4deleted(d))
            continue;
        out.push_back({d4recNo(d), data::getText(name).trimmed()});
    }
    return out;
}

int DefaultStockIndex(const std::vector<StockEntry> &stocks, const QString &defaultName)
{
    const QString wanted = defaultName.trimmed();
    for (size_t i = 0; i < stocks.size(); ++i)
        if (stocks[i].name == wanted)
            return int(i);
    // No name match falls back to the first stock.
    return stocks.empty() ? -1 : 0;
}

bool LoadStock(data::DataStore &store, long record)
{
    if (!masters::GoRecord(store, TableId::LABELS, record))
        return false;
    store.LoadLABELS();
    return true;
}

int LimitColumn(const QString &typed, int across)
{
    // toInt gives 0 for empty or non-numeric text, which becomes 1; with 3 across, "5" gives 3,
    // and with 0 across any value gives 1.
    const int column = typed.trimmed().toInt();
    if (column > across)
        return qMax(1, across);
    return qMax(1, column);
}

int LimitRow(const QString &typed)
{
    return qMax(1, typed.trimmed().toInt());
}

bool RememberDefaultStock(data::DataStore &store, const QString &name)
{
    const QString chosen = name.trimmed();
    // Compared trimmed, so a difference only in spaces writes nothing.
    if (store.settings.LabID.trimmed() == chosen)
        return false;
    store.settings.LabID = chosen;
    store.writeSettings();
    return true;
}

} // namespace labels
