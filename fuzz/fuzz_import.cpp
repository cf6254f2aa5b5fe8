// libFuzzer target: the input is an import file. The first two bytes choose the delimiter and
// the field count of the formats; the rest is split line by line, and every line is imported
// into real customer and product tables with a format mapping every item.
// The tables come from the directory named by QUILLORY_FUZZ_DATA (scripts/fuzz sets it to the
// supplied empty tables of the normal build); they are copied into a fresh directory and
// emptied again every few thousand inputs so that they stay small.

#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "data/Maintenance.h"
#include "import/ImportEngine.h"
#include "import/SplitLine.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct World
{
    QTemporaryDir dir;
    core::ScriptedPrompts prompts;
    core::RecordingStatus status;
    std::unique_ptr<data::DataStore> store;
    long runs = 0;
};

World *world = nullptr;

void setUp()
{
    const char *source = std::getenv("QUILLORY_FUZZ_DATA");
    if (!source) {
        std::fprintf(stderr, "fuzz_import: set QUILLORY_FUZZ_DATA to the supplied tables\n");
        std::abort();
    }
    world = new World;
    const QDir from(QString::fromLocal8Bit(source));
    for (const QString &name : from.entryList(QDir::Files))
        QFile::copy(from.filePath(name), world->dir.filePath(name));
    world->store = std::make_unique<data::DataStore>(world->dir.path(), world->prompts,
                                                     [] { std::abort(); });
    world->store->startEngine();
    // Thousands of records a second: durability is tested elsewhere.
    world->store->engine()->syncOnFlush = false;
    world->store->setReportEngineErrors(false);
    data::RebuildIndexes(*world->store, world->status, true);
    world->store->OpenCUST6();
    world->store->OpenProd5();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (!world)
        setUp();
    if (size < 2)
        return 0;
    data::DataStore &store = *world->store;
    const int delimiter = bytes[0];
    const int fieldCount = bytes[1] % 16;
    const QByteArray text(reinterpret_cast<const char *>(bytes) + 2, qsizetype(size - 2));
    if (++world->runs % 2000 == 0) {
        d4zap(store.data(data::TableId::CUST6), 1, 1L << 30);
        d4zap(store.data(data::TableId::Prod5), 1, 1L << 30);
    }
    for (int kind : {1, 2}) {
        data::ImportFormatBuffer format;
        import::ClearFormat(format, kind);
        // Slot n reads field (n * 5) % 17: some slots share a field, some lie beyond the line.
        for (int slot = 1; slot <= 13; ++slot)
            format.values[size_t(slot)] = (slot * 5) % 17;
        format.values[import::kDelimiterIndex] = delimiter;
        format.values[import::kFieldCountIndex] = fieldCount;
        import::LineImporter importer(store, format, 1, world->status);
        qsizetype start = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != '\n' && text[i] != '\r')
                continue;
            const QString line = QString::fromUtf8(text.mid(start, i - start));
            start = i + 1;
            const QStringList fields = import::SplitLine(line, QChar(char16_t(delimiter)));
            // Splitting never makes text: the fields hold at most the line's characters.
            qsizetype length = 0;
            for (const QString &f : fields)
                length += f.size();
            if (length > line.size())
                std::abort();
            if (!line.isEmpty())
                importer.importLine(line);
        }
    }
    return 0;
}
