/*
 * Supplies the format editor's slot captions, the slot count of each kind, and the reset of a
 * format buffer to a new, comma-delimited format of a kind.
 */
#include "ImportFormat.h"

#include <array>

namespace import {

QString SlotCaption(ImportKind kind, int slot)
{
    static const std::array<const char *, kSlotCount> customer = {
        "Title", "First Name", "Last Name", "Address 1", "Address 2", "City", "State",
        "Country", "Zip/Postal Code", "Phone", "Fax", "EMail", "Note"};
    static const std::array<const char *, kProductSlotCount> product = {
        "Product ID", "Description 1", "Description 2", "List Price"};
    // SlotCount bounds the slot: slot 5 of a product format is past its 4 slots and gets an empty
    // caption, and the array is never indexed out of range.
    if (slot < 1 || slot > SlotCount(kind))
        return {};
    return QString::fromLatin1(kind == ImportKind::Customers ? customer[size_t(slot - 1)]
                                                             : product[size_t(slot - 1)]);
}

int SlotCount(ImportKind kind)
{
    return kind == ImportKind::Customers ? kSlotCount : kProductSlotCount;
}

void ClearFormat(data::ImportFormatBuffer &f, int kind)
{
    f.FmtName.clear();
    // All places are zeroed first, including Fld14 and nFields, so nothing is left over from the
    // previous format before the type and delimiter are set.
    f.values.fill(0);
    f.values[kTypeIndex] = kind;
    f.values[kDelimiterIndex] = kCommaDelimiter;
}

} // namespace import
