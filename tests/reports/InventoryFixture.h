#pragma once

// Real tables with products, purchases and invoice lines written record by record, as the
// editors store them, for the stock valuation and the inventory reports; and both valuations
// of a product: the program's (every table read once) and the literal one of the tests.

#include "LiteralValuation.h"
#include "SalesFixture.h"

#include "reports/StockValuation.h"

namespace testsupport {

class InventoryFixture : public SalesFixture
{
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        ASSERT_TRUE(store->OpenPur5());
        core::Clock::setCurrent(&clock);
        // Every store flushes; the tests need no wait for the disk.
        store->engine()->syncOnFlush = false;
    }

public:
    // The tables the helpers below write, opened again after a report closed them.
    void openTables()
    {
        if (!store->data(data::TableId::Prod5)) {
            ASSERT_TRUE(store->OpenProd5() && store->OpenPur5() && store->OpenINV7() &&
                        store->OpenITM5());
        }
    }
    // A product; `inventory` is its "Inventory Item" flag.
    long product(const QString &id, bool inventory = true, double reorder = 0,
                 const QString &description = {}, const QString &comment = {}, double price = 0)
    {
        openTables();
        const long recno = addProduct(*store, id, price);
        store->product.lInven = inventory;
        store->product.REORDER = reorder;
        store->product.PDesc = description;
        store->product.IComm = comment;
        store->StoreProd5();
        return recno;
    }
    void purchase(const QString &id, double date, double quantity, double cost)
    {
        openTables();
        addPurchase(*store, id, date, quantity);
        store->purchase.PURCost = cost;
        store->StorePur5();
    }
    // An invoice header alone, and a line of an invoice (which need not exist).
    void invoiceHeader(int number, double date)
    {
        openTables();
        d4appendBlank(store->data(data::TableId::INV7));
        store->invoice = {};
        store->invoice.IvNo = number;
        store->invoice.CuNo = 1;
        store->invoice.IDate = date;
        store->StoreINV7();
    }
    void line(int number, const QString &id, double quantity)
    {
        openTables();
        d4appendBlank(store->data(data::TableId::ITM5));
        store->item = {};
        store->itemOwners.IvNo = number;
        store->item.PrID = id;
        store->item.Qty = quantity;
        store->StoreITM5();
    }
    void sale(int number, double date, const QString &id, double quantity)
    {
        invoiceHeader(number, date);
        line(number, id, quantity);
    }

protected:
    // Goes to product `id` in Prod5 and loads it.
    void loadProduct(const QString &id)
    {
        DATA4 *products = store->data(data::TableId::Prod5);
        d4tagSelectP(products, d4tag(products, "Prod"));
        ASSERT_EQ(d4seek(products, core::toCp1252(id.toUpper()).constData()), 0) << id.toStdString();
        store->LoadProd5();
    }
    // Both valuations of product `id`; the test fails unless they agree.
    reports::Valuation value(const QString &id, double date, bool fifo)
    {
        std::optional<reports::StockBook> book = reports::StockBook::Read(*store);
        EXPECT_TRUE(book.has_value());
        if (!book) return {};
        loadProduct(id);
        const reports::Valuation fast = reports::ValueProduct(*book, store->product, date, fifo);
        const reports::Valuation literal = LiteralValueProduct(*store, store->product, date, fifo);
        EXPECT_EQ(fast.inventoryItem, literal.inventoryItem);
        EXPECT_EQ(fast.quantity, literal.quantity);
        EXPECT_EQ(fast.value, literal.value);
        EXPECT_EQ(fast.onOrder, literal.onOrder);
        EXPECT_EQ(fast.unmatched, literal.unmatched);
        return fast;
    }

    core::FixedClock clock{QDate(2026, 4, 20)};
};

} // namespace testsupport
