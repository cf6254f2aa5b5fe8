#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace core {
class StatusSink;
}

namespace data {

class DataStore;

// The upgrade of data kept by earlier versions: version 1 and version 2 of this program and
// versions 4 and 5 of the earlier product. The old tables are read through the engine and
// never changed; the tables whose layout is the same are copied into the working directory,
// the others are converted record by record into the current tables, replacing what those
// held. The old file sets, and what the upgrade leaves behind when it stops, are described in
// docs/formats.md ("Upgrade of earlier data").
//
// Nothing is lost. Once the user has accepted the warning and before the first file is
// changed, every table file of the working directory is copied into a folder of its own in
// the working directory (safetyCopyPrefix plus the date and time), and a marker file
// (kUnfinishedUpgradeMarker) naming that folder is written beside the tables. The marker goes
// when the upgrade has finished with its indexes rebuilt; a program stopped before that finds
// it at start-up and tells the user where the data of before the upgrade are
// (ReportUnfinishedUpgrade).

// Written into the working directory for as long as an upgrade has changed the tables and not
// finished; its one line is the path of the safety copy.
inline constexpr const char *kUnfinishedUpgradeMarker = "UPGRADE.UNFINISHED";
// The safety copy's folder in the working directory is this, then yyyyMMdd-hhmmss.
inline constexpr const char *kSafetyCopyPrefix = "before-upgrade-";

// One upgrade run: what it works on, and what it has done so far.
struct UpgradeRun
{
    DataStore &store;
    core::StatusSink &status;
    // Set once the safety copy has been taken: its folder.
    QString safetyCopy;
    // Called with true when the long work starts (the window shows the busy cursor from there
    // on) and with false when it is over, before anything more is said to the user.
    std::function<void(bool)> busy;
};

// The three upgrades. Each takes the directory chosen by the user and returns false only when
// a conversion that had started was cut short (a copy, an old table that cannot be opened, a
// current table that cannot be emptied, a record that cannot be appended); true when it
// completed, when the user cancelled at the warning, when the file set was incomplete, or when
// the safety copy could not be taken (after its message; nothing was changed then). Messages
// go to the store's prompts, progress to run.status. No table is open before or after.
bool UpgradeVersion2(UpgradeRun &run, const QString &directory);
bool UpgradeVersion1(UpgradeRun &run, const QString &directory);
bool UpgradeCorvale(UpgradeRun &run, const QString &directory);

// The "Upgrade Data" command once the directory has been chosen (empty: nothing happens).
// Picks the file set by the files present, runs its upgrade, and after a failure rebuilds all
// indexes and says so, with where the safety copy is and how to get the data back. Packs all
// tables in every case. `busy` (see UpgradeRun) is switched off again as soon as the upgrade
// itself has ended, so the failure message and the pack meet the normal cursor.
void UpgradeData(DataStore &store, core::StatusSink &status, const QString &directory,
                 const std::function<void(bool)> &busy = {});

// Where the chooser starts: the first of the default folders under `root` that holds its
// tested file, otherwise `working`.
QString UpgradeStartDirectory(const QString &root, const QString &working);

// At start-up: when an upgrade was stopped before it finished, tells the user, names the
// safety copy and how to restore it, and removes the marker (the user has been told; the
// safety copy stays). True when there was such a marker.
bool ReportUnfinishedUpgrade(DataStore &store);

} // namespace data
