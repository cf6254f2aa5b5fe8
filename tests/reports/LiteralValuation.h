#pragma once

// The valuation of one product done the slow, literal way, step by step as the stock
// valuation is described (docs/formats.md, "Stock valuation"): the product's purchases sought
// in Pur5, its lines sought in ITM5 (tag ItmP), and for every line its invoice sought in INV7
// and the header loaded. It shares nothing with the program's valuation but the record
// buffers, so that tests and the benchmark can hold the fast valuation against it.
// Pur5, ITM5 and INV7 must be open.

#include "core/Cp1252.h"
#include "core/Keys.h"
#include "data/DataStore.h"
#include "reports/StockValuation.h"

#include <vector>

namespace testsupport {

inline reports::Valuation LiteralValueProduct(data::DataStore &s,
                                              const data::ProductBuffer &product, double date,
                                              bool fifo)
{
    using data::TableId;
    // Each step in extended precision, kept as a double.
    auto sub = [](double a, double b) {
        return double(static_cast<long double>(a) - static_cast<long double>(b));
    };
    auto add = [](double a, double b) {
        return double(static_cast<long double>(a) + static_cast<long double>(b));
    };
    reports::Valuation out;
    if (!product.lInven) return out;

    struct Lot
    {
        double remaining, unitCost, lotDate;
    };
    std::vector<Lot> lots;
    const QByteArray id = core::toCp1252(product.PrID);

    DATA4 *pur = s.data(TableId::Pur5);
    d4tagSelectP(pur, d4tag(pur, "Pur"));
    if (d4seek(pur, id.constData()) == 0) {
        do {
            s.LoadPur5();
            if (s.purchase.PURProd != product.PrID) break;
            const data::PurchaseBuffer &p = s.purchase;
            if (p.PURQty != 0 && p.PURDate <= date)
                lots.push_back(
                    {p.PURQty,
                     double(static_cast<long double>(p.PURCost) / static_cast<long double>(p.PURQty)),
                     p.PURDate});
            if (p.PURQty != 0 && p.PURDate > date) out.onOrder = add(out.onOrder, p.PURQty);
        } while (d4skip(pur, 1) == 0);
    }

    auto consume = [&](Lot &lot, double &q) {
        if (lot.remaining < q) {
            q = sub(q, lot.remaining);
            lot.remaining = 0;
        } else {
            lot.remaining = sub(lot.remaining, q);
            q = 0;
        }
    };

    DATA4 *itm = s.data(TableId::ITM5);
    DATA4 *inv = s.data(TableId::INV7);
    d4tagSelectP(itm, d4tag(itm, "ItmP"));
    d4tagSelectP(inv, d4tag(inv, "Inv"));
    for (int rc = d4seek(itm, id.constData()); rc == 0 || rc == 2; rc = d4skip(itm, 1)) {
        s.LoadITM5();
        if (s.item.PrID != product.PrID) break;
        const QByteArray key = core::numberKey(s.itemOwners.IvNo, 6).toLatin1();
        if (d4seek(inv, key.constData()) != 0) continue;  // the invoice is gone
        s.LoadINV7();
        double q = s.item.Qty;
        if (s.invoice.IDate <= date && !lots.empty()) {
            const int n = int(lots.size());
            if (fifo) {
                for (int i = 0; i < n; ++i) {
                    consume(lots[size_t(i)], q);
                    if (q <= 0) break;
                }
            } else {
                for (int i = n - 1; i >= 0 && q > 0; --i)
                    if (lots[size_t(i)].lotDate <= s.invoice.IDate &&
                        lots[size_t(i)].remaining > 0)
                        consume(lots[size_t(i)], q);
                if (q > 0)
                    for (int i = 0; i < n; ++i) {
                        consume(lots[size_t(i)], q);
                        if (q <= 0) break;
                    }
            }
        }
        out.unmatched = add(out.unmatched, q);
    }

    for (const Lot &lot : lots) {
        out.quantity = add(out.quantity, lot.remaining);
        out.value = double(static_cast<long double>(out.value) +
                           static_cast<long double>(lot.remaining) * lot.unitCost);
    }
    out.inventoryItem = true;
    return out;
}

} // namespace testsupport
