/*
 * Converts between record buffers and the text rows the editors keep, and between item rows and
 * the line-item dialog's fields. Numbers become fixed-width locale texts (quantity 9.2, price 8.2,
 * payment 10.2) and come back by parsing the trimmed text. The two flags travel as "t" or "f".
 * Columns 7 and 8 never come from the item buffer: LookUpProduct() or NewRow() fills them from a
 * product.
 */
#include "ItemRows.h"

#include "core/Locale.h"
#include "data/DataStore.h"
#include "masters/Products.h"

namespace invoicing {

namespace {
// On the way back only "t" counts as set, so "f", "" or "T" all read as false.
QString flag(bool on) { return on ? QStringLiteral("t") : QStringLiteral("f"); }
} // namespace

ItemRow RowFromItemBuffer(const data::ItemBuffer &item, const core::Locale &locale)
{
    ItemRow row;
    row[kProductId] = item.PrID;
    // A quantity of 3 becomes "3.00" padded on the left to 9 characters.
    row[kQuantity] = locale.formatNumber(item.Qty, 9, 2);
    row[kUnitPrice] = locale.formatNumber(item.UPR, 8, 2);
    row[kLine1Flag] = flag(item.LTax1);
    row[kLine2Flag] = flag(item.LTax2);
    row[kDescription] = item.PDesc;
    // Only the second line is trimmed; the description keeps its padding, and both are written
    // back as they stand.
    row[kSecondLine] = item.IComm.trimmed();
    return row;
}

data::ItemBuffer ItemBufferFromRow(const ItemRow &row, const core::Locale &locale)
{
    data::ItemBuffer item;
    item.PrID = row[kProductId];
    // The padding is trimmed before parsing.
    item.Qty = locale.parseNumber(row[kQuantity].trimmed());
    item.UPR = locale.parseNumber(row[kUnitPrice].trimmed());
    item.LTax1 = row[kLine1Flag] == QLatin1String("t");
    item.LTax2 = row[kLine2Flag] == QLatin1String("t");
    item.PDesc = row[kDescription];
    item.IComm = row[kSecondLine];
    return item;
}

void LookUpProduct(data::DataStore &store, ItemRow &row)
{
    // The columns are cleared first, so every early return leaves them empty rather than holding
    // the previous product's values.
    row[kLicenceCode].clear();
    row[kPrintedText].clear();
    DATA4 *products = store.data(data::TableId::Prod5);
    // The Prod tag must be selected before the seek so that it searches by product key.
    d4tagSelectP(products, d4tag(products, "Prod"));
    const QString id = masters::ProductIdOf(row[kProductId]);
    if (id.isEmpty()) return;
    // The seek finds a key that merely starts with the ID as well; only the same ID counts.
    if (d4seek(products, id.toLatin1().constData()) != 0) return;
    store.LoadProd5();
    // The check uses the record actually loaded. Seeking "AB" can land on "ABC", whose ID differs,
    // so the columns stay empty.
    if (masters::ProductIdOf(store.product.PrID) != id) return;
    row[kLicenceCode] = store.product.RCode.trimmed();
    row[kPrintedText] = store.product.PMemo.trimmed();
}

ItemFields FieldsOfProduct(const data::ProductBuffer &product, const core::Locale &locale)
{
    ItemFields f;
    f.product = product.PrID;
    f.description = product.PDesc;
    f.secondLine = product.IComm;
    f.line1 = product.LTax1;
    f.line2 = product.LTax2;
    f.unitPrice = locale.formatNumber(product.UPrice, 8, 2);
    // The quantity starts at 1, shown as "1.00" padded to 9 characters.
    f.quantity = locale.formatNumber(1, 9, 2);
    return f;
}

ItemFields FieldsOfRow(const ItemRow &row)
{
    ItemFields f;
    f.product = row[kProductId];
    f.description = row[kDescription];
    f.secondLine = row[kSecondLine];
    f.unitPrice = row[kUnitPrice];
    f.quantity = row[kQuantity];
    f.line1 = row[kLine1Flag] == QLatin1String("t");
    f.line2 = row[kLine2Flag] == QLatin1String("t");
    return f;
}

void ApplyFields(ItemRow &row, const ItemFields &fields)
{
    row[kProductId] = fields.product;
    row[kQuantity] = fields.quantity;
    row[kUnitPrice] = fields.unitPrice;
    row[kLine1Flag] = flag(fields.line1);
    row[kLine2Flag] = flag(fields.line2);
    row[kDescription] = fields.description;
    row[kSecondLine] = fields.secondLine;
}

ItemRow NewRow(const ItemFields &fields, const data::ProductBuffer &product)
{
    ItemRow row;
    ApplyFields(row, fields);
    // These two columns are trimmed the same way as in LookUpProduct(), so a new row and a
    // looked-up row agree.
    row[kLicenceCode] = product.RCode.trimmed();
    row[kPrintedText] = product.PMemo.trimmed();
    return row;
}

PaymentRow RowFromPaymentBuffer(const data::PaymentBuffer &payment, const core::Locale &locale)
{
    // The date is shown in the locale's format and the amount is padded to 10 characters.
    return {locale.formatDate(payment.PDate), locale.formatNumber(payment.PAmt, 10, 2)};
}

data::PaymentBuffer PaymentBufferFromRow(const PaymentRow &row, const core::Locale &locale)
{
    data::PaymentBuffer p;
    p.PDate = locale.parseDate(row.date);
    // The date text is parsed as it stands, but the padded amount is trimmed first.
    p.PAmt = locale.parseNumber(row.amount.trimmed());
    return p;
}

} // namespace invoicing
