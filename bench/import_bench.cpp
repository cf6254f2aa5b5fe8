// import_bench --dir DIR --kind customers|products --lines N: times an import on a directory
// filled by gendata (see docs/benchmarks.md, "Import"). Changes the directory: run it on a
// fresh copy.
//
// Writes DIR/bench-import.csv (outside the clock) of N comma-separated lines, every other one
// an existing record of the table (so it is updated) and the others new ones, then imports it
// with a format mapping every item and prints:
//   lines <N> added <n> updated <n> seconds <wall> peak-rss-kb <ru_maxrss of the process>
// Flushes wait for the disk at the end of the import, as they do for a user.

#include "BenchSupport.h"
#include "core/Cp1252.h"
#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "import/ImportEngine.h"

#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>

using data::TableId;

namespace {

QString text(DATA4 *d, const char *field)
{
    return core::fromCp1252(QByteArray(f4str(d4field(d, field)))).trimmed();
}

} // namespace

int main(int argc, char **argv)
{
    std::string dir, kind = "customers";
    long lines = 100000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--dir") dir = argv[i + 1];
        else if (a == "--kind") kind = argv[i + 1];
        else if (a == "--lines") lines = std::atol(argv[i + 1]);
    }
    if (dir.empty() || (kind != "customers" && kind != "products") || lines <= 0) {
        std::fprintf(stderr, "usage: import_bench --dir DIR --kind customers|products --lines N\n");
        return 2;
    }
    core::ScriptedPrompts prompts;
    data::DataStore store(QString::fromStdString(dir), prompts, [] { std::exit(1); });
    store.startEngine();
    const bool customers = kind == "customers";
    const TableId id = customers ? TableId::CUST6 : TableId::Prod5;
    if (!store.open(id))
        return 1;
    DATA4 *d = store.data(id);
    const long count = d4recCountDo(d);
    if (count == 0) {
        std::fprintf(stderr, "import_bench: the table is empty\n");
        return 1;
    }
    const QString path = QString::fromStdString(dir) + QStringLiteral("/bench-import.csv");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    for (long i = 0; i < lines; ++i) {
        QString line;
        if (i % 2 == 0) {
            d4go(d, (i / 2) % count + 1);
            line = customers ? QStringLiteral("Mr,%1,%2,1 New Street,,%3,ST,,%4,555-0101,,,n")
                                   .arg(text(d, "first"), text(d, "last"), QStringLiteral("Town"),
                                        text(d, "zip"))
                             : QStringLiteral("%1,Updated,Line two,12.50").arg(text(d, "PrID"));
        } else {
            line = customers ? QStringLiteral("Ms,Ann,Newcomer%1,2 Other Road,,City,ST,,%2,,,,")
                                   .arg(i)
                                   .arg(i % 99999)
                             : QStringLiteral("NEW%1,New product,,3.25").arg(i);
        }
        out.write(core::toCp1252(line) + "\r\n");
    }
    out.close();
    store.closeAll();

    import::ClearFormat(store.importFormat, customers ? 1 : 2);
    for (int slot = 1; slot <= (customers ? 13 : 4); ++slot)
        store.importFormat.values[size_t(slot)] = slot;
    bench::NoStatus status;
    const auto start = std::chrono::steady_clock::now();
    const import::ImportResult r = import::RunImport(
        store, customers ? import::ImportKind::Customers : import::ImportKind::Products, path, 1,
        status);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("lines %ld added %ld updated %ld seconds %.2f peak-rss-kb %ld\n", lines, r.added,
                r.updated, seconds, usage.ru_maxrss);
    QFile::remove(path);
    return 0;
}
