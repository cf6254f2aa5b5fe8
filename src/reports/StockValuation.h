#pragma once

#include <QByteArray>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace data {
class DataStore;
struct ProductBuffer;
}

// Stock is never stored: the inventory reports work it out whenever they run, by matching the
// sales of each product (its invoice lines) against its purchases, first-in first-out or
// last-in first-out. See docs/formats.md, "Stock valuation".
namespace reports {

// One purchase (Pur5 record) of a product.
struct StockPurchase
{
    double date = 0;      // PURDate
    double quantity = 0;  // PURQty
    double cost = 0;      // PURCost, the total cost of the quantity
};

// One sale (ITM5 line) of a product whose invoice exists: the invoice's date and the line's
// quantity.
struct StockSale
{
    double date = 0;
    double quantity = 0;
};

// Everything the valuation reads of one product: its purchases in the order of tag Pur (by
// date) and its sales in the order of tag ItmP (by invoice number).
struct ProductHistory
{
    std::span<const StockPurchase> purchases;
    std::span<const StockSale> sales;
};

// What the valuation of one product at one date gives. All figures are 0 for a product that
// is not an inventory item.
struct Valuation
{
    bool inventoryItem = false;
    double quantity = 0;   // what the purchased lots still hold
    double value = 0;      // that quantity at each lot's unit cost
    double onOrder = 0;    // bought after the valuation date
    double unmatched = 0;  // sold but covered by no lot, and sold after the valuation date
};

// The valuation at `date` (a day count) of the history of an inventory item: `fifo` true for
// first-in first-out, false for last-in first-out. Exactly the matching described in
// docs/formats.md, computed without going over used-up lots again for every sale.
Valuation ValueHistory(const ProductHistory &history, double date, bool fifo);

// The purchases and sales of every product, read once for a report that values many products:
// the invoice dates by invoice number from INV7, the lines of ITM5 in tag ItmP order and the
// purchases of Pur5 in tag Pur order, each table read once from start to end (see
// data/TableScan.h), never an invoice sought per line. The tables must be open.
class StockBook
{
public:
    // Nothing when a table could not be read (the engine has reported why).
    static std::optional<StockBook> Read(data::DataStore &store);

    // The history of the product with ID `productId` (as stored, blank-padded to the field's
    // width), found as the valuation's seeks would find it: the purchases from the first whose
    // key (the upper-cased ID) starts with the ID, while their product equals the ID exactly;
    // the lines whose product equals it, of invoices that exist.
    ProductHistory history(const QByteArray &productId) const;

    // The width of the product ID in the tables.
    int idWidth() const { return m_idWidth; }
    // Every purchase in tag Pur order, of any product.
    std::span<const StockPurchase> allPurchases() const { return m_purchases; }

private:
    StockBook() = default;

    struct SaleRun
    {
        std::string product;
        size_t begin = 0, end = 0;
    };

    // Pur5 in tag order, with each purchase's key prefix (the upper-cased product) and the
    // product as stored.
    std::vector<StockPurchase> m_purchases;
    std::vector<std::string> m_purchaseKeys;
    std::vector<std::string> m_purchaseProducts;
    // The lines of invoices that exist, in tag ItmP order, and one run per product.
    std::vector<StockSale> m_sales;
    std::vector<SaleRun> m_runs;
    int m_idWidth = 10;
};

// The valuation of the product in `product` (its PrID and lInven) at `date` by the costing
// method `fifo`, from the purchases and sales in `book`.
Valuation ValueProduct(const StockBook &book, const data::ProductBuffer &product, double date,
                       bool fifo);

// The product's ID as the tables store it: Windows-1252, blank-padded or cut to `width`.
QByteArray StoredId(const QString &id, int width);

} // namespace reports
