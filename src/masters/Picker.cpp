/*
 * Creates each table's pick window on first use and reuses it, keeping it in arrays indexed by
 * PickTable. Short lists serve groups and labels, and paged lists serve the other tables.
 * pickOrCreate() shows the list and, when "New" leaves the selection value at 0, runs the editor
 * registered for that table. The result is read back from the store's selection value. editLoop()
 * repeats this for the Edit commands until a pick gives no positive record.
 */
#include "Picker.h"

#include "PagedPickU.h"
#include "ShortPickU.h"
#include "core/Prompts.h"
#include "data/DataStore.h"

namespace masters {

namespace {

QString emptyMessage(PickTable table)
{
    switch (table) {
    case PickTable::Customers: return QStringLiteral("Customer Database is Empty");
    case PickTable::Groups: return QStringLiteral("Group Database is Empty");
    case PickTable::Products: return QStringLiteral("Product Database is Empty");
    case PickTable::Invoices: return QStringLiteral("Invoice Database is Empty");
    case PickTable::Estimates: return QStringLiteral("Estimate Database is Empty");
    case PickTable::Purchases: return QStringLiteral("Purchase Database is Empty");
    case PickTable::Labels: return QStringLiteral("Label Database is Empty");
    }
    return {};
}

PagedKind pagedKindOf(PickTable table)
{
    switch (table) {
    case PickTable::Products: return PagedKind::Products;
    case PickTable::Invoices: return PagedKind::Invoices;
    case PickTable::Estimates: return PagedKind::Estimates;
    case PickTable::Purchases: return PagedKind::Purchases;
    // Any table without a paged kind of its own maps to the customer list.
    default: return PagedKind::Customers;
    }
}

} // namespace

Picker::Picker(data::DataStore &store, QWidget *parent) : m_store(store), m_parent(parent) {}

Picker::~Picker()
{
    // A QPointer is null when the parent has already deleted its window, so each window is deleted
    // once.
    for (auto &w : m_paged) delete w.data();
    for (auto &w : m_short) delete w.data();
}

bool Picker::isShort(PickTable table)
{
    return table == PickTable::Groups || table == PickTable::Labels;
}

void Picker::setEditor(PickTable table, std::function<void()> editor)
{
    m_editors[size_t(table)] = std::move(editor);
}

TPagedPick &Picker::pagedList(PickTable table)
{
    Q_ASSERT(!isShort(table));
    QPointer<TPagedPick> &w = m_paged[size_t(table)];
    if (!w) w = new TPagedPick(m_store, pagedKindOf(table), m_parent);
    return *w;
}

TShortPick &Picker::shortList(PickTable table)
{
    Q_ASSERT(isShort(table));
    QPointer<TShortPick> &w = m_short[size_t(table)];
    if (!w)
        w = new TShortPick(m_store,
                           table == PickTable::Groups ? ShortKind::Groups : ShortKind::Labels,
                           m_parent);
    return *w;
}

bool Picker::pickOrCreate(PickTable table, bool allowNew, bool *created)
{
    if (created) *created = false;
    int &selection = selectionOf(m_store, table);
    DATA4 *d = m_store.data(tableOf(table));
    // A table that is missing or empty: without "New" the user is told, the selection value
    // becomes -1 and the call fails. With "New" the value becomes 0 and the list is still shown,
    // so New can be pressed.
    if (!d || d4recCountDo(d) == 0) {
        if (!allowNew) {
            m_store.prompts().information(emptyMessage(table));
            selection = -1;
            return false;
        }
        selection = 0;
    }
    if (isShort(table)) {
        TShortPick &w = shortList(table);
        w.setNewAllowed(allowNew);
        // The dialog's return value is not used. The outcome is read from the selection value.
        w.pick();
    } else {
        TPagedPick &w = pagedList(table);
        w.setNewAllowed(allowNew);
        w.pick();
    }
    // A table without an editor yet creates nothing: 0 stays and the operation gives false.
    if (selection == 0 && m_editors[size_t(table)]) {
        m_editors[size_t(table)]();
        // created is true only when the editor left a positive record number. -1 after cancelling
        // a new record leaves it false.
        if (created) *created = selection > 0;
    }
    // For example, Cancel (-1) gives false, a chosen record 5 gives true, and 0 with no editor
    // gives false.
    return selection > 0;
}

void Picker::runEditor(PickTable table)
{
    if (m_editors[size_t(table)]) m_editors[size_t(table)]();
}

// The loop ends when pickOrCreate gives false. A record created in this round is not opened again.
// A chosen existing record is edited, and the list is then shown from the selection value the
// editor left.
void Picker::editLoop(PickTable table)
{
    bool created = false;
    while (pickOrCreate(table, true, &created)) {
        if (!created && m_editors[size_t(table)]) m_editors[size_t(table)]();
    }
}

} // namespace masters
