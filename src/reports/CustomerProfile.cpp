// The customer profile: each chosen customer's address beside everything it bought.

#include "CustomerReports.h"

#include "PeriodReport.h"
#include "ReportState.h"
#include "RptUtil.h"
#include "core/Keys.h"
#include "data/DataStore.h"
#include "data/FieldValues.h"
#include "invoicing/ChildRecords.h"
#include "masters/AddressBlock.h"

#include <algorithm>
#include <vector>

namespace reports {

using data::TableId;

namespace {

// One line bought: the invoice date, the product and the quantity and unit price "%8.2f".
struct Purchase
{
    QString date, product, quantity, price;
};

FIELD4 *field(data::DataStore &store, TableId table, const char *name)
{
    return store.field(table, data::tableDef(table).fieldIndex(name));
}

// Every line the customer bought: its invoices in the order of tag InvC (by customer, then as
// stored), each invoice's lines in stored order. Only the fields shown are read, never an
// invoice's remarks.
std::vector<Purchase> purchasesOf(data::DataStore &store, int cuno)
{
    std::vector<Purchase> purchases;
    DATA4 *invoices = store.data(TableId::INV7);
    d4tagSelectP(invoices, d4tag(invoices, "InvC"));
    FIELD4 *owner = field(store, TableId::INV7, "CuNo");
    FIELD4 *number = field(store, TableId::INV7, "IvNo");
    FIELD4 *date = field(store, TableId::INV7, "IDate");
    FIELD4 *product = field(store, TableId::ITM5, "PrID");
    FIELD4 *quantity = field(store, TableId::ITM5, "Qty");
    FIELD4 *price = field(store, TableId::ITM5, "UPR");
    const core::Locale &locale = store.locale;
    const QByteArray key = core::numberKey(cuno, 6).toLatin1();
    if (d4seek(invoices, key.constData()) != 0) return purchases;
    for (int move = 0; move == 0 && data::getInt(owner) == cuno; move = d4skip(invoices, 1)) {
        const QString day = locale.formatDate(data::getDate(date));
        invoicing::ForEachChildRecord(store, TableId::ITM5, data::getInt(number), [&] {
            purchases.push_back({day, data::withoutTrailingBlanks(data::getText(product)),
                                 locale.formatNumber(data::getDouble(quantity), 8, 2),
                                 locale.formatNumber(data::getDouble(price), 8, 2)});
        });
    }
    return purchases;
}

// The profile block of the customer that is the current CUST6 record: its customer lines and
// its purchases side by side, one row each, the page checked before the block (for four rows)
// and before every row, the block's last row ruled.
void addProfileBlock(ReportRun &run)
{
    data::DataStore &store = run.store;
    ReportState &state = run.state;
    store.LoadCUST6();
    const QStringList lines = ProfileCustomerLines(store);
    const std::vector<Purchase> purchases = purchasesOf(store, store.customer.cuno);
    NewPageIfNeeded(state, state.rowsOnPage + 4, true);
    const int rows = std::max(int(lines.size()), int(purchases.size()));
    for (int i = 0; i < rows; ++i) {
        NewPageIfNeeded(state, state.rowsOnPage + 1, true);
        QList<QPair<int, QString>> cells{{0, QStringLiteral("V00")}, {2, QStringLiteral("V35")},
                                         {4, QStringLiteral("V45")}, {6, QStringLiteral("V57")},
                                         {8, QStringLiteral("V66")}, {10, QStringLiteral("V75")}};
        if (i < lines.size()) cells.append({1, QStringLiteral("L01") + lines.at(i)});
        if (i < int(purchases.size())) {
            const Purchase &p = purchases[size_t(i)];
            cells.append({3, QStringLiteral("R43") + p.date});
            cells.append({5, QStringLiteral("L46") + p.product});
            cells.append({7, QStringLiteral("R65") + p.quantity});
            cells.append({9, QStringLiteral("R74") + p.price});
        }
        AddCellsRow(state, cells);
    }
    SetLastRowAttribute(state, QStringLiteral("U"));
}

} // namespace

QStringList ProfileCustomerLines(data::DataStore &store)
{
    const masters::AddressLines block =
        masters::BuildAddressBlock(store.customer, store.settings.ByCust);
    QStringList lines(block.begin(), block.end());
    if ((lines.at(3) + lines.at(4)).trimmed().isEmpty()) lines.removeLast();
    if (!lines.last().trimmed().isEmpty()) lines.append(QString());
    store.LoadCustomerGroup();
    lines.last() = QStringLiteral("Cust#: ") + QString::number(store.customer.cuno) +
                   QStringLiteral("  Group: ") + store.group.cGroup.trimmed();
    return lines;
}

void CustomerProfileReport(ReportRun &run, ProfileChoice choice)
{
    data::DataStore &store = run.store;
    ReportState &state = run.state;
    if (!store.OpenCUST6() || !store.OpenGROUPS() || !store.OpenINV7() || !store.OpenITM5() ||
        !store.OpenPMT() || !store.OpenProd5())
        return;
    const TableLayout layout{75,
                             12,
                             {"V00", "L01", "V35", "R43", "V45", "L46", "V57", "R65", "V66",
                              "R74", "V75"},
                             {{}, "Customer", {}, "Date", {}, "Product", {}, "Qty", {},
                              "U-Price", {}}};
    StartTableReport(run, layout, {QStringLiteral("Customer Profile")});
    DATA4 *customers = store.data(TableId::CUST6);
    TAG4 *byName = d4tag(customers, "cname");
    d4tagSelectP(customers, byName);

    if (choice == ProfileChoice::Groups) {
        DATA4 *groupTable = store.data(TableId::GROUPS);
        d4tagSelectP(groupTable, d4tag(groupTable, "nGroup"));
        const masters::GroupSelection groups = run.ui.chooseGroups();
        if (groups.isEmpty()) {
            store.closeAll();
            FinishReport(state);
            return;
        }
        // The group is read from its field: only the customers of the chosen groups are
        // loaded whole.
        FIELD4 *group = field(store, TableId::CUST6, "ngroup");
        for (int move = d4top(customers); move == 0; move = d4skip(customers, 1)) {
            if (masters::GroupMembership(groups, data::getInt(group)) >= 0) addProfileBlock(run);
        }
    } else {
        store.selection.customer = d4top(customers) == 0 ? int(d4recNo(customers)) : 0;
        while (run.ui.pick(masters::PickTable::Customers)) {
            // The list leaves the chosen customer current, and the selection value on it, so
            // that the next list opens there.
            addProfileBlock(run);
            d4tagSelectP(customers, byName);
        }
    }
    store.closeAll();
    if (!state.script.isEmpty()) run.ui.showViewer(state);
    FinishReport(state);
}

} // namespace reports
