#pragma once
// The program on a fresh copy of the supplied tables, as the command tests drive it: the main
// window over a data store whose indexes are rebuilt, with the settings record read as
// start-up reads it.

#include "MainU.h"

#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "data/Maintenance.h"

#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <functional>
#include <memory>

namespace testsupport {

struct ProgramOnSuppliedData
{
    QTemporaryDir dir;
    core::ScriptedPrompts prompts;
    int exits = 0;
    std::unique_ptr<data::DataStore> store;
    std::unique_ptr<TMain> window;

    ProgramOnSuppliedData()
    {
        namespace stdfs = std::filesystem;
        for (auto &e : stdfs::directory_iterator(QUILLORY_SUPPLIED_DATA))
            stdfs::copy_file(e.path(), stdfs::path(dir.path().toStdString()) / e.path().filename());
        store = std::make_unique<data::DataStore>(dir.path(), prompts, [this] { ++exits; });
        window = std::make_unique<TMain>(*store, prompts, [this] { ++exits; });
        store->startEngine();
        core::RecordingStatus quiet;
        data::RebuildIndexes(*store, quiet, true);
    }

    // The settings record into the store, changed by `adjust` when given; the menus then
    // follow it.
    void readSettings(const std::function<void(data::Settings &)> &adjust = {})
    {
        QVERIFY(store->OpenQLR3A());
        d4top(store->data(data::TableId::QLR3A));
        store->LoadQLR3A();
        if (adjust) adjust(store->settings);
        store->closeAll();
        window->updateMenuActionState();
    }
};

} // namespace testsupport
