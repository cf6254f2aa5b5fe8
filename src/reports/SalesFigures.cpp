/*
 * Computes the sales figures of stored invoices from their item rows, and looks up the names that
 * reports print beside them. Quantities and prices are parsed from the locale's texts, multiplied
 * and summed in long double, and rounded to double or to cents only where a value is returned.
 * Discounts are rounded to cents on the unrounded amount before they are subtracted. InvoiceLines
 * walks an invoice's ITM5 child records into rows, and the name lookups read the customer and
 * group tables.
 */
#include "SalesFigures.h"

#include "core/Cp1252.h"
#include "core/Keys.h"
#include "core/Locale.h"
#include "core/Numbers.h"
#include "data/DataStore.h"
#include "data/FieldValues.h"
#include "invoicing/Arithmetic.h"
#include "invoicing/ChildRecords.h"
#include "invoicing/InvoiceStore.h"
#include "invoicing/ItemRows.h"
#include "masters/AddressBlock.h"

namespace reports {

namespace {

long double number(const QString &text, const core::Locale &locale)
{
    // Item texts may carry padding, so they are trimmed before the locale parses them.
    return locale.parseNumber(text.trimmed());
}

double centsOfPercent(long double amount, double percent)
{
    // The percentage is taken in long double and only the result is rounded: 12.345 at 10% gives
    // 1.2345, kept as 1.23.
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
    // Two units at 9.99 less 5% give 19.98 - round(0.999) = 19.98 - 1.00 = 18.98.
    return static_cast<double>(product - centsOfPercent(product, discountPercent));
}

double DiscountedLineAmount(const invoicing::ItemRow &row, double discountPercent,
                            const core::Locale &locale)
{
    const long double amount = invoicing::LineAmount(row, locale);
    // The discount comes from the unrounded product, not from the rounded line amount it is
    // subtracted from.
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
    // The callback runs once per ITM5 child record of the invoice and loads and converts the item
    // buffer, so the rows keep their stored order.
    invoicing::ForEachChildRecord(store, data::TableId::ITM5, number, [&] {
        store.LoadITM5();
        rows.push_back(invoicing::RowFromItemBuffer(store.item, store.locale));
    });
    return rows;
}

QString CustomerNameOf(data::DataStore &store, int cuno, bool *found)
{
    const bool ok = invoicing::FindCustomer(store, cuno);
    // The flag is set before the early return, so callers also learn of a miss.
    if (found) *found = ok;
    if (!ok) return QStringLiteral("UNKNOWN");
    return masters::CustomerName(store.customer, store.settings.ByCust);
}

QString CustomerNames::name(int cuno)
{
    const auto known = m_names.find(cuno);
    // Cached names are decoded from the bytes they were stored as.
    if (known != m_names.end()) return core::fromCp1252(known->second.data(), qsizetype(known->second.size()));
    using data::TableId;
    DATA4 *customers = m_store.data(TableId::CUST6);
    d4tagSelectP(customers, d4tag(customers, "CCNO"));
    const QByteArray key = core::numberKey(cuno, 6).toLatin1();
    QString name = QStringLiteral("UNKNOWN");
    auto field = [this](const char *fieldName) {
        return m_store.field(TableId::CUST6, data::tableDef(TableId::CUST6).fieldIndex(fieldName));
    };
    // Number 0 is never sought, and the cuno comparison rejects a record that does not hold this
    // number; both cases leave UNKNOWN.
    if (cuno != 0 && d4seek(customers, key.constData()) == 0 &&
        f4long(field("cuno")) == cuno) {
        // Only the four name fields are filled into a local buffer, so store.customer keeps what
        // it held.
        data::CustomerBuffer c;
        c.title = data::getText(field("title"));
        c.first = data::getText(field("first"));
        c.last = data::getText(field("last"));
        c.addr1 = data::getText(field("addr1"));
        name = masters::CustomerName(c, m_store.settings.ByCust);
    }
    const QByteArray bytes = core::toCp1252(name);
    // Misses are cached as UNKNOWN too, so an unknown number is sought only once.
    m_names.emplace(cuno, std::string(bytes.constData(), size_t(bytes.size())));
    return name;
}

QString GroupNameOf(data::DataStore &store, int ngroup)
{
    // The group buffer is loaded only after a successful seek.
    if (!store.SeekGroup(ngroup)) return QStringLiteral("UNKNOWN");
    store.LoadGROUPS();
    return store.group.cGroup.trimmed();
}

} // namespace reports
