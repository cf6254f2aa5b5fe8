#include "SalesFigures.h"

#include "core/Locale.h"
#include "core/Numbers.h"
#include "data/DataStore.h"
#include "invoicing/Arithmetic.h"
#include "invoicing/ChildRecords.h"
#include "invoicing/InvoiceStore.h"
#include "invoicing/ItemRows.h"
#include "masters/AddressBlock.h"

namespace reports {

namespace {

long double number(const QString &text, const core::Locale &locale)
{
    return locale.parseNumber(text.trimmed());
}

double centsOfPercent(long double amount, double percent)
{
    return core::roundCents(static_cast<double>(amount * percent / 100.0L));
}

} // namespace

long double LineProduct(const invoicing::ItemRow &row, const core::Locale &locale)
{
    return number(row[invoicing::kQuantity], locale) * number(row[invoicing::kUnitPrice], locale);
}

double UnroundedItems(const invoicing::ItemList &items, const core::Locale &locale)
{
    double sum = 0;
    for (const invoicing::ItemRow &row : items)
        sum = static_cast<double>(static_cast<long double>(sum) + LineProduct(row, locale));
    return sum;
}

double InvoiceDiscount(double unroundedItems, double discountPercent)
{
    return centsOfPercent(unroundedItems, discountPercent);
}

double NetLine(const invoicing::ItemRow &row, double discountPercent, const core::Locale &locale)
{
    const long double product = LineProduct(row, locale);
    return static_cast<double>(product - centsOfPercent(product, discountPercent));
}

double DiscountedLineAmount(const invoicing::ItemRow &row, double discountPercent,
                            const core::Locale &locale)
{
    const long double amount = invoicing::LineAmount(row, locale);
    return static_cast<double>(amount - centsOfPercent(LineProduct(row, locale), discountPercent));
}

double DiscountedPrice(double unitPrice, double discountPercent)
{
    return static_cast<double>(static_cast<long double>(unitPrice) -
                               centsOfPercent(unitPrice, discountPercent));
}

invoicing::ItemList InvoiceLines(data::DataStore &store, int number)
{
    invoicing::ItemList rows;
    invoicing::ForEachChildRecord(store, data::TableId::ITM5, number, [&] {
        store.LoadITM5();
        rows.push_back(invoicing::RowFromItemBuffer(store.item, store.locale));
    });
    return rows;
}

QString CustomerNameOf(data::DataStore &store, int cuno, bool *found)
{
    const bool ok = invoicing::FindCustomer(store, cuno);
    if (found) *found = ok;
    if (!ok) return QStringLiteral("UNKNOWN");
    return masters::CustomerName(store.customer, store.settings.ByCust);
}

QString GroupNameOf(data::DataStore &store, int ngroup)
{
    if (!store.SeekGroup(ngroup)) return QStringLiteral("UNKNOWN");
    store.LoadGROUPS();
    return store.group.cGroup.trimmed();
}

} // namespace reports
