// invoice_bench --dir DIR [--repeat N] [--pack-repeat M] [--no-sync]: times loading, storing and deleting
// invoices through the invoice model (src/invoicing) on a directory filled by gendata, with the
// tables the invoice command opens (see docs/benchmarks.md, "Invoices"). The directory is
// changed: run it on a copy.
//
// Prints one line per operation:
//   <operation> median <ms> p99 <ms> max <ms> cpu-median <ms> runs <n>
// (wall clock; cpu-median is the median CPU time of the process in one run, which the machine's
// other work does not lengthen), and at the end the peak resident memory:
//   maxrss <MB>
// The operations, each on a different invoice every run:
//   load-10       LoadInvoice of an invoice with 10 items: header, items (each product looked
//                 up), payments, bill-to and ship-to customers
//   store-new     SaveInvoice of a new invoice with 20 items and 2 payments (numbering, header,
//                 items and payments appended, customer note, flushes)
//   store-3-rows  SaveInvoice of a loaded 10-item invoice with 3 rows changed (overwrites)
//   store-remove  SaveInvoice of a loaded invoice with one row removed (ITM5 is packed)
//   delete        DeleteInvoice of a loaded invoice (ITM5, PMT and INV7 are packed)
// N (default 200) runs of the first three, M (default 5) of the two that pack. Each SaveInvoice
// and DeleteInvoice flushes every record it writes, as the editor does; each flush waits for the
// disk (fdatasync) unless --no-sync is given, which shows what the work costs apart from that
// wait.

#include "core/Keys.h"
#include "core/Locale.h"
#include "core/Prompts.h"
#include "data/DataStore.h"
#include "invoicing/DocumentSave.h"
#include "invoicing/InvoiceStore.h"
#include "invoicing/ItemRows.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

using data::TableId;
using Clock = std::chrono::steady_clock;

// CPU time of the process (all its threads: an index build after a pack uses two).
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

std::vector<double> g_cpu;

void report(const char *name, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::sort(g_cpu.begin(), g_cpu.end());
    std::printf("%-14s median %9.3f p99 %9.3f max %9.3f cpu-median %9.3f runs %zu\n", name,
                ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back(),
                g_cpu[g_cpu.size() / 2], ms.size());
    std::fflush(stdout);
    g_cpu.clear();
}

double timeMs(const std::function<void()> &op)
{
    const double cpu = cpuMs();
    const auto start = Clock::now();
    op();
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    g_cpu.push_back(cpuMs() - cpu);
    return wall;
}

// The invoice numbers with exactly `items` items, from one walk of ITM5 in number order.
std::vector<int> invoicesWithItems(data::DataStore &store, int items)
{
    std::vector<int> found;
    DATA4 *itm = store.data(TableId::ITM5);
    FIELD4 *owner = d4field(itm, "IvNo");
    int current = -1, count = 0;
    for (int rc = d4top(itm); rc == 0; rc = d4skip(itm, 1)) {
        const int n = int(f4long(owner));
        if (n != current) {
            if (count == items) found.push_back(current);
            current = n;
            count = 0;
        }
        ++count;
    }
    if (count == items) found.push_back(current);
    return found;
}

long recordOf(data::DataStore &store, int number)
{
    DATA4 *inv = store.data(TableId::INV7);
    d4tagSelectP(inv, d4tag(inv, "Inv"));
    if (d4seek(inv, core::numberKey(number, 6).toLatin1().constData()) != 0) return 0;
    return d4recNo(inv);
}

} // namespace

int main(int argc, char **argv)
{
    const char *dir = nullptr;
    int repeat = 200, packRepeat = 5;
    bool sync = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-sync") == 0) {
            sync = false;
            continue;
        }
        if (i + 1 >= argc) break;
        if (std::strcmp(argv[i], "--dir") == 0) dir = argv[i + 1];
        else if (std::strcmp(argv[i], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--pack-repeat") == 0)
            packRepeat = std::max(1, std::atoi(argv[i + 1]));
        ++i;
    }
    if (!dir) {
        std::fprintf(stderr, "usage: invoice_bench --dir DIR [--repeat N] [--pack-repeat M] [--no-sync]\n");
        return 2;
    }
    core::ScriptedPrompts prompts;
    data::DataStore store(QString::fromLocal8Bit(dir), prompts, [] { std::exit(1); });
    store.locale = core::Locale::pinned(QStringLiteral("M/d/yy"), u'.');
    store.setReportEngineErrors(false);
    store.startEngine();
    store.engine()->syncOnFlush = sync;
    store.OpenQLR3A();
    store.LoadQLR3A();
    store.closeAll();
    if (!store.OpenCUST6() || !store.OpenGROUPS() || !store.OpenINV7() || !store.OpenITM5()
        || !store.OpenPMT() || !store.OpenProd5())
        return 1;

    std::mt19937 rng(20260314);
    std::vector<int> tenItems = invoicesWithItems(store, 10);
    std::shuffle(tenItems.begin(), tenItems.end(), rng);
    std::printf("invoices %ld items %ld payments %ld with-10-items %zu\n",
                d4recCountDo(store.data(TableId::INV7)), d4recCountDo(store.data(TableId::ITM5)),
                d4recCountDo(store.data(TableId::PMT)), tenItems.size());
    // The invoices that pack are each used once, from the end of the list; the others take
    // the rest in turn (a small set repeats them).
    const size_t packed = size_t(2 * packRepeat);
    if (tenItems.size() < packed + 1) {
        std::fprintf(stderr, "invoice_bench: %zu invoices with 10 items, more than %zu needed\n",
                     tenItems.size(), packed);
        return 1;
    }
    size_t next = 0;
    auto nextInvoice = [&] { return tenItems[next++ % (tenItems.size() - packed)]; };
    size_t nextPacked = tenItems.size() - packed;
    auto packedInvoice = [&] { return tenItems[nextPacked++]; };
    auto fail = [&](const char *what) {
        std::fprintf(stderr, "invoice_bench: %s failed: %s\n", what,
                     prompts.shown().join(QStringLiteral(" | ")).toLocal8Bit().constData());
        std::exit(1);
    };

    invoicing::CurrentInvoice invoice;
    std::vector<double> ms;
    for (int i = 0; i < repeat; ++i) {
        const long record = recordOf(store, nextInvoice());
        ms.push_back(timeMs([&] {
            if (!invoicing::LoadInvoice(store, invoice, record)) fail("load");
        }));
        if (invoice.items.size() != 10) fail("load: not 10 items");
    }
    report("load-10", ms);

    // Products and customers for the new invoices: the first ones of their tables.
    const long customers = d4recCountDo(store.data(TableId::CUST6));
    const long products = d4recCountDo(store.data(TableId::Prod5));
    ms.clear();
    for (int i = 0; i < repeat; ++i) {
        invoicing::StartNewInvoice(store, invoice, 46000);
        d4go(store.data(TableId::CUST6), 1 + long(rng() % customers));
        store.LoadCUST6();
        invoice.header.CuNo = store.customer.cuno;
        invoice.customerNote = store.customer.note.trimmed();
        for (int k = 0; k < 20; ++k) {
            d4go(store.data(TableId::Prod5), 1 + long(rng() % products));
            store.LoadProd5();
            invoicing::ItemFields f = invoicing::FieldsOfProduct(store.product, store.locale);
            f.quantity = store.locale.formatNumber(1 + int(rng() % 9), 9, 2);
            invoice.items.push_back(invoicing::NewRow(f, store.product));
        }
        invoice.payments = {{QStringLiteral("3/14/26"), QStringLiteral("10.00")},
                            {QStringLiteral("3/15/26"), QStringLiteral("20.00")}};
        ms.push_back(timeMs([&] {
            if (!invoicing::SaveInvoice(store, invoice)) fail("store-new");
        }));
    }
    report("store-new", ms);

    ms.clear();
    for (int i = 0; i < repeat; ++i) {
        invoicing::LoadInvoice(store, invoice, recordOf(store, nextInvoice()));
        for (int r : {1, 4, 8})
            invoice.items[size_t(r)][invoicing::kQuantity] =
                store.locale.formatNumber(double(1 + rng() % 50), 9, 2);
        ms.push_back(timeMs([&] {
            if (!invoicing::SaveInvoice(store, invoice)) fail("store-3-rows");
        }));
    }
    report("store-3-rows", ms);

    ms.clear();
    for (int i = 0; i < packRepeat; ++i) {
        invoicing::LoadInvoice(store, invoice, recordOf(store, packedInvoice()));
        invoice.items.erase(invoice.items.begin() + 3);
        ms.push_back(timeMs([&] {
            if (!invoicing::SaveInvoice(store, invoice)) fail("store-remove");
        }));
    }
    report("store-remove", ms);

    ms.clear();
    for (int i = 0; i < packRepeat; ++i) {
        invoicing::LoadInvoice(store, invoice, recordOf(store, packedInvoice()));
        ms.push_back(timeMs([&] { invoicing::DeleteInvoice(store, invoice); }));
    }
    report("delete", ms);

    store.closeAll();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("maxrss %.1f\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
