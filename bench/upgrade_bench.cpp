// upgrade_bench --old DIR --data DIR: times the "Upgrade Data" command (after the chooser) on
// an earlier file set written by mkolddata into --old, converting into the supplied tables in
// --data (a directory made by mkdata). Answers OK at the warning. Prints "<phase> <seconds>"
// for the safety copy, the copies and conversions, the index rebuild, the item descriptions
// and the final pack (each from the status text that starts it), then "total <seconds>" and
// the messages shown. --data is changed.

#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "data/Maintenance.h"
#include "data/Upgrade.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Notes the time at which each status text appears.
class TimedStatus final : public core::StatusSink
{
public:
    struct Mark
    {
        std::string text;
        Clock::time_point at;
    };
    std::vector<Mark> marks;

    void showStatus(const QString &text) override
    {
        if (text.isEmpty() || text.startsWith(QStringLiteral("Writing Customer Record"))) return;
        marks.push_back({text.toStdString(), Clock::now()});
    }
    void showProgress(int) override {}
};

} // namespace

int main(int argc, char **argv)
{
    std::string old, dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--old"))
            old = argv[i + 1];
        else if (!std::strcmp(argv[i], "--data"))
            dir = argv[i + 1];
    }
    if (old.empty() || dir.empty()) {
        std::fprintf(stderr, "usage: upgrade_bench --old DIR --data DIR\n");
        return 2;
    }
    core::ScriptedPrompts prompts;
    prompts.answer(true);
    bool exited = false;
    data::DataStore store(QString::fromStdString(dir), prompts, [&exited] { exited = true; });
    store.startEngine();
    core::RecordingStatus quiet;
    data::RebuildIndexes(store, quiet, true);
    TimedStatus status;
    const auto start = Clock::now();
    data::UpgradeData(store, status, QString::fromStdString(old));
    const auto end = Clock::now();
    auto seconds = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    };
    for (size_t i = 0; i < status.marks.size(); ++i)
        std::printf("%-32s %.2f\n", status.marks[i].text.c_str(),
                    seconds(status.marks[i].at,
                            i + 1 < status.marks.size() ? status.marks[i + 1].at : end));
    std::printf("total %.2f\n", seconds(start, end));
    for (const QString &s : prompts.shown())
        std::printf("shown: %s\n", qPrintable(s));
    return exited ? 1 : 0;
}
