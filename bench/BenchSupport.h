#pragma once
// What the benchmark programs share: a status sink that shows nothing, the process's CPU time
// and peak memory, days from the ISO dates of their command lines, and a data store started
// with its settings read.

#include "core/Dates.h"
#include "core/Status.h"
#include "data/DataStore.h"

#include <QDate>
#include <QString>

#include <sys/resource.h>
#include <time.h>

namespace bench {

class NoStatus final : public core::StatusSink
{
public:
    void showStatus(const QString &) override {}
    void showProgress(int) override {}
};

// User and system time of the process so far, in seconds.
inline double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The process's peak resident memory so far, in MB.
inline double peakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The day number of a YYYY-MM-DD text; 0 when it is not a date.
inline double isoDay(const char *text)
{
    return core::dayFromDate(QDate::fromString(QString::fromLatin1(text), Qt::ISODate));
}

// Starts the engine and reads the settings record, as the program does when it opens; false
// when the settings table cannot be read.
inline bool startWithSettings(data::DataStore &store)
{
    store.startEngine();
    if (!store.OpenQLR3A()) return false;
    d4top(store.data(data::TableId::QLR3A));
    store.LoadQLR3A();
    store.closeAll();
    return true;
}

} // namespace bench
