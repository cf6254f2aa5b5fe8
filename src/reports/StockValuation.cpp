#include "StockValuation.h"

#include "core/Cp1252.h"
#include "core/Dates.h"
#include "core/Keys.h"
#include "data/DataStore.h"
#include "data/TableScan.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace reports {

namespace {

using data::TableId;

// Quantities and values are doubles; each step is computed in extended precision and rounded
// to a double where it is kept, the same way for every lot and sale.
double minus(double a, double b)
{
    return static_cast<double>(static_cast<long double>(a) - static_cast<long double>(b));
}

double plus(double a, double b)
{
    return static_cast<double>(static_cast<long double>(a) + static_cast<long double>(b));
}

struct Lot
{
    double remaining;
    double unitCost;
    double date;
};

// Consumes q from one lot: what the lot does not cover stays in q.
void consume(Lot &lot, double &q)
{
    if (lot.remaining < q) {
        q = minus(q, lot.remaining);
        lot.remaining = 0;
    } else {
        lot.remaining = minus(lot.remaining, q);
        q = 0;
    }
}

// The lots of one valuation and the matching of sales against them.
//
// The matching takes lot after lot from the oldest (first-in first-out, and the second pass
// of last-in first-out) or from the newest (the first pass of last-in first-out). A lot that
// is used up stays in the list, and taking from it changes nothing while a positive quantity
// is still to be matched; so instead of passing over it again for every sale, the matcher
// remembers where the lots that still hold something begin (`m_firstHeld`) and, for the
// first pass of last-in first-out, links each used-up lot to the next older lot
// (`m_olderHeld`). The results are those of taking every lot in turn.
class Matcher
{
public:
    explicit Matcher(std::vector<Lot> &lots) : m_lots(lots)
    {
        m_olderHeld.resize(lots.size());
        for (size_t i = 0; i < lots.size(); ++i) m_olderHeld[i] = long(i);
        m_datesInOrder = std::is_sorted(lots.begin(), lots.end(),
                                        [](const Lot &a, const Lot &b) { return a.date < b.date; });
    }

    // First-in first-out: from the oldest lot, consume until q <= 0 or the lots are done.
    // A lot's remaining quantity may rise again only here, through a quantity of 0 or less,
    // which always starts at the oldest lot.
    void fifo(double &q)
    {
        const size_t start = q > 0 ? m_firstHeld : 0;
        for (size_t i = start; i < m_lots.size(); ++i) {
            consume(m_lots[i], q);
            if (q <= 0) break;
        }
        m_firstHeld = std::min(m_firstHeld, start);
        skipUsedUp();
    }

    // Last-in first-out: from the newest lot back, while q > 0, each lot dated on or before
    // the sale that still holds more than 0; then, if q is left, from the oldest regardless of
    // date and quantity until q <= 0. Here no remaining quantity ever rises (q is positive
    // whenever a lot is taken), so used-up lots stay used up.
    void lifo(double &q, double saleDate)
    {
        long i = long(m_lots.size()) - 1;
        if (m_datesInOrder) {
            // Lots dated after the sale are the newest: start below them.
            const auto after = std::upper_bound(
                m_lots.begin(), m_lots.end(), saleDate,
                [](double d, const Lot &lot) { return d < lot.date; });
            i = long(after - m_lots.begin()) - 1;
        }
        for (i = olderHeld(i); i >= 0 && q > 0; i = olderHeld(i - 1)) {
            Lot &lot = m_lots[size_t(i)];
            if (lot.date > saleDate) continue;
            consume(lot, q);
        }
        if (q > 0) {
            for (size_t k = m_firstHeld; k < m_lots.size(); ++k) {
                consume(m_lots[k], q);
                if (q <= 0) break;
            }
            skipUsedUp();
        }
    }

private:
    void skipUsedUp()
    {
        while (m_firstHeld < m_lots.size() && m_lots[m_firstHeld].remaining == 0) ++m_firstHeld;
    }

    // The newest lot at or before index i that holds more than 0 (-1 when none), shortening
    // the links it follows.
    long olderHeld(long i)
    {
        long root = i;
        while (root >= 0 && m_olderHeld[size_t(root)] != root) root = m_olderHeld[size_t(root)];
        while (root >= 0 && m_lots[size_t(root)].remaining <= 0) {
            m_olderHeld[size_t(root)] = root - 1;
            root = root - 1;
            while (root >= 0 && m_olderHeld[size_t(root)] != root) root = m_olderHeld[size_t(root)];
        }
        for (long k = i; k > root;) {
            const long next = m_olderHeld[size_t(k)];
            m_olderHeld[size_t(k)] = root;
            k = next;
        }
        return root;
    }

    std::vector<Lot> &m_lots;
    size_t m_firstHeld = 0;
    std::vector<long> m_olderHeld;
    bool m_datesInOrder = true;
};

// The day of a date field's text, as the record buffers read it; dates repeat, so each text
// is converted once.
class DateTexts
{
public:
    double day(const char *text)
    {
        uint64_t key = 0;
        std::memcpy(&key, text, sizeof key);
        const auto known = m_days.find(key);
        if (known != m_days.end()) return known->second;
        const double d = core::KeyToDate(QString::fromLatin1(text, 8));
        m_days.emplace(key, d);
        return d;
    }

private:
    std::unordered_map<uint64_t, double> m_days;
};

// The date of each invoice number key, as a seek on tag Inv finds it: the first invoice of
// that key in tag order.
class InvoiceDates
{
public:
    bool read(data::DataStore &store)
    {
        const data::FieldSlice date = data::fieldSlice(store, TableId::INV7, "IDate");
        std::vector<double> byRecord(size_t(d4recCountDo(store.data(TableId::INV7))) + 1);
        DateTexts texts;
        if (!data::ScanRecords(store, TableId::INV7, [&](long recno, const unsigned char *r) {
                byRecord[size_t(recno)] = texts.day(date.in(r));
                return true;
            }))
            return false;
        m_keyLength = data::TagKeyLength(store, TableId::INV7, "Inv");
        return data::ScanTag(store, TableId::INV7, "Inv", [&](const char *key, long recno) {
            const double d = byRecord[size_t(recno)];
            const long n = number(key);
            if (n < 0) {
                m_others.emplace(std::string(key, size_t(m_keyLength)), d);
            } else {
                if (size_t(n) >= m_byNumber.size()) m_byNumber.resize(size_t(n) + 1, kNone);
                if (std::isnan(m_byNumber[size_t(n)])) m_byNumber[size_t(n)] = d;
            }
            return true;
        });
    }

    // The date of the invoice that a seek of invoice number n finds (by its number key), or
    // NaN when there is none.
    double find(long n) const
    {
        if (n >= 0) return size_t(n) < m_byNumber.size() ? m_byNumber[size_t(n)] : kNone;
        const auto found = m_others.find(core::numberKey(n, m_keyLength).toStdString());
        return found == m_others.end() ? kNone : found->second;
    }

private:
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

    // The number whose number key `key` is (blanks, then digits without a leading 0), else -1:
    // such keys are kept by their text.
    long number(const char *key) const
    {
        int i = 0;
        while (i < m_keyLength && key[i] == ' ') ++i;
        if (i == m_keyLength || (key[i] == '0' && i + 1 < m_keyLength)) return -1;
        long n = 0;
        for (; i < m_keyLength; ++i) {
            if (key[i] < '0' || key[i] > '9') return -1;
            n = n * 10 + (key[i] - '0');
        }
        return n;
    }

    int m_keyLength = 6;
    std::vector<double> m_byNumber;
    std::unordered_map<std::string, double> m_others;
};

} // namespace

Valuation ValueHistory(const ProductHistory &history, double date, bool fifo)
{
    Valuation v;
    v.inventoryItem = true;
    std::vector<Lot> lots;
    lots.reserve(history.purchases.size());
    for (const StockPurchase &p : history.purchases) {
        if (p.quantity == 0) continue;
        if (p.date <= date) {
            const double unit = static_cast<double>(static_cast<long double>(p.cost) /
                                                    static_cast<long double>(p.quantity));
            lots.push_back({p.quantity, unit, p.date});
        } else {
            v.onOrder = plus(v.onOrder, p.quantity);
        }
    }
    Matcher matcher(lots);
    for (const StockSale &s : history.sales) {
        double q = s.quantity;
        if (s.date <= date && !lots.empty()) {
            if (fifo) matcher.fifo(q);
            else matcher.lifo(q, s.date);
        }
        v.unmatched = plus(v.unmatched, q);
    }
    for (const Lot &lot : lots) {
        v.quantity = plus(v.quantity, lot.remaining);
        v.value = static_cast<double>(static_cast<long double>(v.value) +
                                      static_cast<long double>(lot.remaining) * lot.unitCost);
    }
    return v;
}

std::optional<StockBook> StockBook::Read(data::DataStore &store)
{
    StockBook book;
    InvoiceDates invoices;
    if (!invoices.read(store)) return std::nullopt;

    // Sales: every line's invoice date and quantity by record number, read in record order
    // (in which the invoice numbers mostly rise, so their dates are looked up in order too);
    // then the lines in tag order, each taking its own from there.
    {
        const data::FieldSlice number = data::fieldSlice(store, TableId::ITM5, "IvNo");
        const data::FieldSlice qty = data::fieldSlice(store, TableId::ITM5, "Qty");
        std::vector<StockSale> lines(size_t(d4recCountDo(store.data(TableId::ITM5))) + 1);
        if (!data::ScanRecords(store, TableId::ITM5, [&](long recno, const unsigned char *r) {
                const long n = long(data::NumericValue(number.in(r), number.length));
                lines[size_t(recno)] = {invoices.find(n),
                                        data::NumericValue(qty.in(r), qty.length)};
                return true;
            }))
            return std::nullopt;
        // The record numbers in tag order, in runs of one product (the key begins with the
        // product ID).
        const size_t idWidth = size_t(data::fieldSlice(store, TableId::ITM5, "PrID").length);
        book.m_idWidth = int(idWidth);
        std::vector<uint32_t> order;
        order.reserve(lines.size());
        std::vector<SaleRun> runs;
        if (!data::ScanTag(store, TableId::ITM5, "ItmP", [&](const char *key, long recno) {
                if (runs.empty() || runs.back().product.compare(0, idWidth, key, idWidth) != 0) {
                    if (!runs.empty()) runs.back().end = order.size();
                    runs.push_back({std::string(key, idWidth), order.size(), 0});
                }
                order.push_back(uint32_t(recno));
                return true;
            }))
            return std::nullopt;
        if (!runs.empty()) runs.back().end = order.size();
        // Each line in tag order from its record's place; the places ahead are asked for early,
        // since they lie all over the table.
        book.m_sales.reserve(order.size());
        constexpr size_t kAhead = 16;
        for (const SaleRun &run : runs) {
            const size_t begin = book.m_sales.size();
            for (size_t i = run.begin; i < run.end; ++i) {
                if (i + kAhead < order.size()) __builtin_prefetch(&lines[order[i + kAhead]]);
                const StockSale &sale = lines[order[i]];
                if (!std::isnan(sale.date))  // else the invoice is gone: the line is ignored
                    book.m_sales.push_back(sale);
            }
            if (book.m_sales.size() > begin)
                book.m_runs.push_back({run.product, begin, book.m_sales.size()});
        }
    }

    // Purchases: every record's fields by record number, then the records in tag order.
    {
        const data::FieldSlice product = data::fieldSlice(store, TableId::Pur5, "PURProd");
        const data::FieldSlice date = data::fieldSlice(store, TableId::Pur5, "PURDate");
        const data::FieldSlice qty = data::fieldSlice(store, TableId::Pur5, "PURQty");
        const data::FieldSlice cost = data::fieldSlice(store, TableId::Pur5, "PURCost");
        const size_t count = size_t(d4recCountDo(store.data(TableId::Pur5)));
        std::vector<StockPurchase> records(count + 1);
        std::vector<std::string> products(count + 1);
        DateTexts texts;
        if (!data::ScanRecords(store, TableId::Pur5, [&](long recno, const unsigned char *r) {
                records[size_t(recno)] = {texts.day(date.in(r)),
                                          data::NumericValue(qty.in(r), qty.length),
                                          data::NumericValue(cost.in(r), cost.length)};
                products[size_t(recno)].assign(product.in(r), size_t(product.length));
                return true;
            }))
            return std::nullopt;
        const size_t prefix = size_t(product.length);
        book.m_purchases.reserve(count);
        book.m_purchaseKeys.reserve(count);
        book.m_purchaseProducts.reserve(count);
        if (!data::ScanTag(store, TableId::Pur5, "Pur", [&](const char *key, long recno) {
                book.m_purchases.push_back(records[size_t(recno)]);
                book.m_purchaseKeys.emplace_back(key, prefix);
                book.m_purchaseProducts.push_back(std::move(products[size_t(recno)]));
                return true;
            }))
            return std::nullopt;
    }
    return book;
}

ProductHistory StockBook::history(const QByteArray &productId) const
{
    ProductHistory h;
    const std::string id(productId.constData(), size_t(productId.size()));

    // Purchases: from the first key not below the ID; the ID must begin it.
    const auto key = std::lower_bound(m_purchaseKeys.begin(), m_purchaseKeys.end(), id,
                                      [](const std::string &k, const std::string &wanted) {
                                          return k.compare(0, wanted.size(), wanted) < 0;
                                      });
    if (key != m_purchaseKeys.end() && key->compare(0, id.size(), id) == 0) {
        const size_t first = size_t(key - m_purchaseKeys.begin());
        size_t last = first;
        while (last < m_purchaseProducts.size() && m_purchaseProducts[last] == id) ++last;
        h.purchases = std::span(m_purchases).subspan(first, last - first);
    }

    // Sales: the run of lines of exactly this product.
    const auto run = std::lower_bound(m_runs.begin(), m_runs.end(), id,
                                      [](const SaleRun &r, const std::string &wanted) {
                                          return r.product < wanted;
                                      });
    if (run != m_runs.end() && run->product == id)
        h.sales = std::span(m_sales).subspan(run->begin, run->end - run->begin);
    return h;
}

QByteArray StoredId(const QString &id, int width)
{
    QByteArray bytes = core::toCp1252(id).left(width);
    if (bytes.size() < width) bytes.append(width - bytes.size(), ' ');
    return bytes;
}

Valuation ValueProduct(const StockBook &book, const data::ProductBuffer &product, double date,
                       bool fifo)
{
    if (!product.lInven) return {};
    return ValueHistory(book.history(StoredId(product.PrID, book.idWidth())), date, fifo);
}

} // namespace reports
