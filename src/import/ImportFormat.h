#pragma once

#include "data/Buffers.h"

#include <QString>

// Import formats (table ImportF): which field of a line holds which item of a customer or a
// product, the delimiter and the least number of fields a line must have. The buffer holds
// FmtType, Fld1 to Fld14, DELIM and nFields in one array; these name the places.
namespace import {

enum class ImportKind { Customers = 1, Products = 2 };

constexpr int kSlotCount = 13;        // Fld1 to Fld13 name items; Fld14 is not used
constexpr int kProductSlotCount = 4;  // products use Fld1 to Fld4
constexpr int kTypeIndex = 0;
constexpr int kDelimiterIndex = 15;
constexpr int kFieldCountIndex = 16;
constexpr int kCommaDelimiter = 44;

// Customer slots, in Fld order.
enum CustomerSlot {
    kTitle = 1, kFirst, kLast, kAddress1, kAddress2, kCity, kState, kCountry, kZip, kPhone, kFax,
    kEmail, kNote
};
// Product slots.
enum ProductSlot { kProductId = 1, kDescription1, kDescription2, kListPrice };

// The editor's caption of slot `slot` (1..13) for the kind; empty for a slot products do
// not use.
QString SlotCaption(ImportKind kind, int slot);
// How many slots the kind uses: 13 for customers, 4 for products.
int SlotCount(ImportKind kind);

// Readers and writers of the buffer's places.
inline int FormatKind(const data::ImportFormatBuffer &f) { return f.values[kTypeIndex]; }
inline int Slot(const data::ImportFormatBuffer &f, int slot) { return f.values[size_t(slot)]; }
inline int Delimiter(const data::ImportFormatBuffer &f) { return f.values[kDelimiterIndex]; }
inline int FieldCount(const data::ImportFormatBuffer &f) { return f.values[kFieldCountIndex]; }

// A new format of `kind`: empty name, every slot 0, delimiter 44, field count 0.
void ClearFormat(data::ImportFormatBuffer &f, int kind);

} // namespace import
