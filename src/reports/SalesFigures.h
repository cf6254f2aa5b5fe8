#pragma once

#include "invoicing/Documents.h"

#include <QString>

#include <functional>
#include <string>
#include <unordered_map>

namespace core {
class Locale;
}
namespace data {
class DataStore;
}

// The figures the sales reports take from stored invoices. Like the invoice's own amounts,
// every operation runs in 80-bit extended precision and is rounded to a double where it is
// kept (see invoicing/Arithmetic.h); quantities and prices are read from the item texts as
// the current invoice holds them.
namespace reports {

// Quantity times unit price of a row, exact to the extended precision, not yet a double.
long double LineProduct(const invoicing::ItemRow &row, const core::Locale &locale);
// The sum of quantity times unit price over the rows, without rounding per line.
double UnroundedItems(const invoicing::ItemList &items, const core::Locale &locale);
// Cent rounding of (unrounded items x discount / 100).
double InvoiceDiscount(double unroundedItems, double discountPercent);
// Quantity times unit price less the cent-rounded discount on it.
double NetLine(const invoicing::ItemRow &row, double discountPercent, const core::Locale &locale);
// The line amount (cent-rounded) less the cent-rounded discount on the unrounded product.
double DiscountedLineAmount(const invoicing::ItemRow &row, double discountPercent,
                            const core::Locale &locale);
// A unit price less the cent-rounded discount on it.
double DiscountedPrice(double unitPrice, double discountPercent);

// The item rows of invoice `number` (columns 0 to 6) in stored order; ITM5 must be open.
invoicing::ItemList InvoiceLines(data::DataStore &store, int number);

// Customers' names by number for a report that names many (CUST6 open): each customer is
// sought once through tag CCNO and only its name fields are read, not the rest of the record.
// The names are kept as their stored bytes, so even 100,000 of them take little room.
class CustomerNames
{
public:
    explicit CustomerNames(data::DataStore &store) : m_store(store) {}
    // As CustomerNameOf(), but the customer buffer is left alone.
    QString name(int cuno);

private:
    data::DataStore &m_store;
    std::unordered_map<int, std::string> m_names;
};

// The customer's name as reports show it, by the customer sort preference; "UNKNOWN" when the
// number is not in CUST6 (open). The customer buffer holds the customer when found.
QString CustomerNameOf(data::DataStore &store, int cuno, bool *found = nullptr);
// The trimmed name of the customer's group (GROUPS open), "UNKNOWN" when there is none.
QString GroupNameOf(data::DataStore &store, int ngroup);

} // namespace reports
