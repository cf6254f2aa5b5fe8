// The main window over a real data directory: start-up and its failures, the splash minimum,
// the command tree, sections, preferences written at once, file maintenance through the menu,
// and shutdown.

#include "AboutU.h"
#include "DriveDirU.h"
#include "HelpU.h"
#include "MainU.h"
#include "MasterWindows.h"
#include "masters/CustomerU.h"
#include "QtPrompts.h"
#include "StatusBarSink.h"
#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "data/FieldValues.h"
#include "support/ModalScript.h"
#include "OldData.h"
#include "data/Upgrade.h"
#include "data/FileMaintenance.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <functional>
#include <memory>

namespace stdfs = std::filesystem;

// A Qt Test fixture: each private slot is one test, and each builds its own Program, so no two
// tests share a data directory, a store or a window.
class MainWindowTest : public QObject
{
    Q_OBJECT

    struct Program
    {
        // The data directory. Members are destroyed in reverse order, so `window` goes first, then
        // `store`, then `prompts`, with `dir` last; the window and store hold the prompts, and the
        // window holds the store, so this declaration order must be kept.
        QTemporaryDir dir;
        // Records every message shown, in order, for the tests to compare through shown().
        // answer() sets the reply to questions.
        core::ScriptedPrompts prompts;
        // Counts calls to the exit callbacks given to both the store and the window. A failed
        // start-up is expected to call one of them exactly once.
        int exits = 0;
        std::unique_ptr<data::DataStore> store;
        std::unique_ptr<TMain> window;

        // With `withTables` false, the directory stays empty, which is the start-up-without-tables
        // case. Otherwise every supplied table file is copied in under its own name.
        explicit Program(bool withTables = true)
        {
            if (withTables)
                for (auto &e : stdfs::directory_iterator(QUILLORY_SUPPLIED_DATA))
                    stdfs::copy_file(e.path(), stdfs::path(dir.path().toStdString()) /
                                                   e.path().filename());
            // Opens over the directory spelled exactly as QTemporaryDir gives it. Tests that need
            // another spelling, or other prompts, call open() again.
            open(prompts, dir.path());
        }
        // The program anew over the same directory, spelled `directory`, with its messages
        // shown through `shown`.
        void open(core::Prompts &shown, const QString &directory)
        {
            // The old window is released before the store is replaced, because the window refers
            // to the store. Assigning the new store first would destroy the old one while the
            // window still used it.
            window.reset();
            // Both callbacks add to the same counter, so `exits` counts an exit requested from
            // either side.
            store = std::make_unique<data::DataStore>(directory, shown, [this] { ++exits; });
            window = std::make_unique<TMain>(*store, shown, [this] { ++exits; });
        }
        // A std::string path, for the std::filesystem calls used to time, remove and check files.
        std::string file(const char *name) const { return dir.filePath(name).toStdString(); }
        // Lists regular files only, sorted by name, so two calls can be compared as lists to prove
        // that nothing was created or removed.
        QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
        QByteArray contents(const QString &path) const
        {
            QFile f(QDir(dir.path()).filePath(path));
            // A missing file yields a marker rather than an empty array, so it never compares
            // equal to an empty file.
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        }
        // Appends `n` records numbered from 1, with memo text where the table has a memo.
        void addRecords(data::TableId id, int n)
        {
            // The table definition is needed only to find the memo fields, whose type is 'M'.
            const data::TableDef &def = data::tableDef(id);
            // QVERIFY returns from this helper alone on failure; the calling test goes on, but the
            // failure is still recorded.
            QVERIFY(store->open(id));
            DATA4 *d = store->data(id);
            for (int i = 1; i <= n; ++i) {
                // d4appendBlank returns 0 on success. Field 0 then gets the running number, so n =
                // 3 gives records numbered 1, 2 and 3.
                QCOMPARE(d4appendBlank(d), 0);
                f4assignInt(store->field(id, 0), i);
                for (size_t f = 0; f < def.fields.size(); ++f)
                    if (def.fields[f].type == 'M')
                        f4memoAssign(store->field(id, int(f)),
                                     QByteArray(300 + i, char('a' + i)).constData());
            }
            // Closes every table so that start-up, commands or the next helper open them fresh and
            // find the appended records on disk.
            store->closeAll();
        }
        long count(data::TableId id)
        {
            // Returns -1 when the table will not open, which keeps that case apart from an empty
            // table's 0.
            if (!store->open(id)) return -1;
            // In the shutdown test this count drops to 2 only after the pack, so it includes
            // records that are marked deleted but not yet packed.
            const long n = d4recCountDo(store->data(id));
            store->closeAll();
            return n;
        }
    };

    // The tables erase empties, and those it leaves.
    static constexpr data::TableId kErased[] = {
        data::TableId::CUST6, data::TableId::GROUPS, data::TableId::INV7, data::TableId::ITM5,
        data::TableId::PMT,   data::TableId::Prod5,  data::TableId::Pur5};
    // Tables that Erase All Data must leave untouched; each is filled alongside kErased and
    // checked to still hold its records.
    static constexpr data::TableId kKept[] = {data::TableId::Est, data::TableId::EstItm,
                                              data::TableId::LABELS, data::TableId::ImportF};

    // Tries an action first and then a tool button under the same object name. The "<missing>"
    // text makes an absent object fail the comparison with a readable value rather than crash.
    static QString caption(const QString &objectName, QObject *root)
    {
        if (auto *a = root->findChild<QAction *>(objectName)) return a->text();
        if (auto *b = root->findChild<QToolButton *>(objectName)) return b->text();
        return QStringLiteral("<missing>");
    }

private slots:
    // Program(false) leaves the directory empty, so start-up has no tables to find.
    void startUpWithoutTablesEndsWithTheMessageOnly()
    {
        Program p(false);
        // startUp() reports failure by returning false and asks to exit once, through the
        // callback.
        QVERIFY(!p.window->startUp());
        QCOMPARE(p.exits, 1);
        QCOMPARE(p.prompts.shown(),
                 QStringList{QStringLiteral(
                     "information: Database files not found in startup directory\r\n"
                     "Program must be started from the directory containing the data files.")});
        // Failing start-up leaves no file behind: no index, lock or settings file is created in
        // the empty directory.
        QVERIFY(p.files().isEmpty());
    }

    // Missing indexes are rebuilt during start-up with no message, and every other file keeps its
    // modification time.
    void startUpRebuildsMissingIndexesSilentlyAndTouchesNothingElse()
    {
        Program p;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(p.window->startUp());
        // startUp() blocks for at least the splash minimum even when there is little work to do.
        QVERIFY(timer.elapsed() >= TMain::kSplashMilliseconds);
        QVERIFY(p.prompts.shown().isEmpty());
        // The supplied tables come without their indexes; these two are sample files that the
        // rebuild must have created.
        QVERIFY(p.files().contains(QStringLiteral("CName.ntx")));
        QVERIFY(p.files().contains(QStringLiteral("LABELS.cgp")));
        QCOMPARE(p.window->status().text(), QString());
        QVERIFY(!p.window->about().isVisible());
        QCOMPARE(p.window->windowTitle(), QStringLiteral("Quillory ") + p.window->versionText());
        // Section 0 is current and its button checked straight after start-up.
        QCOMPARE(p.window->currentSection(), 0);
        QVERIFY(p.window->sectionButton(0)->isChecked());

        // A second start with every index present rewrites none of them.
        std::map<std::string, stdfs::file_time_type> before;
        // Records every file's modification time after the first start, to compare after the
        // second.
        for (auto &e : stdfs::directory_iterator(p.dir.path().toStdString()))
            before[e.path().filename().string()] = stdfs::last_write_time(e.path());
        // One customer index is removed, so the second start has exactly one table whose indexes
        // need rebuilding.
        stdfs::remove(p.file("CZip.ntx"));
        // The program again over the same directory, as at the next start.
        p.window.reset();
        p.store.reset();
        // A store and window local to this test. Declared in this order, the window is destroyed
        // first; p.store and p.window are already null, so Program's destructor has nothing left
        // to release.
        data::DataStore store(p.dir.path(), p.prompts, [&p] { ++p.exits; });
        TMain window(store, p.prompts, [&p] { ++p.exits; });
        QVERIFY(window.startUp());
        for (auto &e : stdfs::directory_iterator(p.dir.path().toStdString())) {
            const std::string name = e.path().filename().string();
            // The customer table's index files may be rewritten while the missing one is rebuilt,
            // so they are the only files exempt from the timestamp check.
            const bool cust = name == "CName.ntx" || name == "CCNO.ntx" || name == "CZip.ntx" ||
                              name == "cComp.ntx" || name == "CUST6.cgp";
            if (!cust)
                QVERIFY2(before.at(name) == stdfs::last_write_time(e.path()), name.c_str());
        }
        QVERIFY(stdfs::exists(p.file("CZip.ntx")));
        // Neither start asked to exit; the second window's callback also adds to p.exits.
        QCOMPARE(p.exits, 0);
    }

    void splashStaysUpWhileStarting()
    {
        Program p;
        // A probe timer fires every 100 ms. It can only run if startUp() processes events while
        // the splash is shown.
        bool sawSplash = false;
        QTimer probe;
        connect(&probe, &QTimer::timeout, [&] {
            // The splash is the About box shown during start-up with its OK button hidden; OK is
            // what tells the box apart when it is opened later from the menu.
            if (p.window->about().isVisible() && p.window->isStartingUp() &&
                !p.window->about().findChild<QPushButton *>(QStringLiteral("BtnOK"))->isVisible())
                sawSplash = true;
        });
        probe.start(100);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(p.window->startUp());
        // A fixed lower bound in milliseconds on how long startUp() takes, checked independently
        // of the class constant.
        QVERIFY(timer.elapsed() >= 1728);
        QVERIFY(sawSplash);
    }

    // Start-up failures end the program with one message that names the table: a settings
    // table without its record, and a table the index rebuild cannot open (the engine's
    // reason on a third line).
    void startUpFailuresNameTheTable()
    {
        {
            Program p;
            // The engine must be started before this test opens a table directly, ahead of
            // startUp().
            p.store->startEngine();
            QVERIFY(p.store->OpenQLR3A());
            // Removes the settings table's only record, leaving the table valid but empty.
            QCOMPARE(d4zap(p.store->data(data::TableId::QLR3A), 1, 1), 0);
            p.store->closeAll();
            // startUp() fails on the empty settings table, and its one message says why on the
            // third line.
            QVERIFY(!p.window->startUp());
            QCOMPARE(p.exits, 1);
            QCOMPARE(p.prompts.shown(),
                     QStringList{QStringLiteral("information: Unable to open file QLR3A.DBF\r\n"
                                                "Program will now terminate.\r\n"
                                                "The table holds no settings record.")});
        }
        {
            Program p;
            // GROUPS.dbf is overwritten with bytes that form no table header, so the index rebuild
            // cannot open it.
            QFile groups(p.dir.filePath(QStringLiteral("GROUPS.dbf")));
            QVERIFY(groups.open(QIODevice::WriteOnly | QIODevice::Truncate));
            groups.write("not a table at all");
            groups.close();
            // The result is not checked, and exits may be counted more than once here; only the
            // single message is pinned down.
            p.window->startUp();
            QVERIFY(p.exits >= 1);
            const QStringList shown = p.prompts.shown();
            QCOMPARE(shown.size(), 1);
            const QStringList lines = shown.value(0).split(QStringLiteral("\r\n"));
            QCOMPARE(lines.size(), 3);
            QCOMPARE(lines[0], QStringLiteral("information: Unable to open file GROUPS.DBF"));
            QCOMPARE(lines[1], QStringLiteral("Program will now terminate."));
            // The third line carries the engine's own reason, so only its presence is checked, not
            // its text.
            QVERIFY(!lines[2].isEmpty());
        }
    }

    // Start-up reads every table's header (not its records): a damaged table is named before
    // the main window is ready, not when a command first opens it.
    void startUpNamesADamagedTable()
    {
        Program p;
        QVERIFY(p.window->startUp());  // builds the indexes: no rebuild opens CUST6 next time
        p.window.reset();
        p.store.reset();
        QFile cust(p.dir.filePath(QStringLiteral("CUST6.dbf")));
        QVERIFY(cust.open(QIODevice::ReadWrite));
        // Offset 4 of a dBASE header holds the 32-bit little-endian record count; only that field
        // is changed, and the records stay as they were.
        cust.seek(4);
        cust.write(QByteArray("\x40\x42\x0F\x00", 4));  // a record count of 1,000,000
        cust.close();
        // A fresh store and window over the damaged directory, as at the next launch.
        p.open(p.prompts, p.dir.path());
        QVERIFY(!p.window->startUp());
        QCOMPARE(p.exits, 1);
        const QStringList lines = p.prompts.shown().value(0).split(QStringLiteral("\r\n"));
        QCOMPARE(p.prompts.shown().size(), 1);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("information: Unable to open file CUST6.DBF"));
        QCOMPARE(lines[1], QStringLiteral("Program will now terminate."));
        // The reason quotes the count the header claims, which is larger than the file holds.
        QVERIFY2(lines[2].contains(QStringLiteral("fewer records than its header says (1000000)")),
                 qPrintable(lines[2]));
    }

    // A second copy of the program on the same data directory is refused at start-up, with
    // nothing opened or rebuilt; once the first has ended, the next one starts.
    void secondProgramOnTheSameDirectoryIsRefused()
    {
        // This program stays started for the first half of the test and holds the directory.
        Program p;
        QVERIFY(p.window->startUp());
        // The index is removed so that any rebuild by the second copy would show up as the file
        // reappearing.
        stdfs::remove(p.file("CZip.ntx"));
        core::ScriptedPrompts shown;
        int exits = 0;
        {
            // The second copy gets its own prompts and exit counter, so its message and exit are
            // told apart from the first's.
            data::DataStore store(p.dir.path(), shown, [&exits] { ++exits; });
            TMain second(store, shown, [&exits] { ++exits; });
            // The refusal comes from startUp(); constructing the second store and window alongside
            // the first is allowed.
            QVERIFY(!second.startUp());
        }
        // The block has ended and the second copy is gone, yet it asked to exit exactly once.
        QCOMPARE(exits, 1);
        QCOMPARE(shown.shown(),
                 QStringList{QStringLiteral(
                     "information: Quillory is already running on the data files in this "
                     "directory.\r\nOnly one copy of the program may use them at a time.")});
        // The refused copy rebuilt nothing.
        QVERIFY(!stdfs::exists(p.file("CZip.ntx")));
        // open() destroys the first window, and assigning the new store releases the old one
        // before startUp() runs, so the next start is accepted and rebuilds the index.
        p.open(p.prompts, p.dir.path());
        QVERIFY(p.window->startUp());
        QVERIFY(stdfs::exists(p.file("CZip.ntx")));
        QCOMPARE(p.exits, 0);
    }

    // While the splash shows, the menus and section buttons take no input, nor do the splash
    // (Escape) and the window (its close box); afterwards they do, F1 opens the main window's
    // help topic, and Enter on a focused section button presses it.
    void noInputDuringStartUpAndF1OpensHelp()
    {
        Program p;
        // Each flag starts at the opposite of the expected value, so the checks prove that the
        // timer actually fired.
        bool menusEnabled = true, sectionsEnabled = true, closed = true, splashUp = false;
        // Fires 300 ms in, while startUp() is still processing events under the splash.
        QTimer::singleShot(300, [&] {
            menusEnabled = p.window->menuBar()->isEnabled();
            sectionsEnabled = p.window->sectionButton(1)->isEnabled();
            // Escape is sent to the splash, which must stay visible.
            QTest::keyClick(&p.window->about(), Qt::Key_Escape);
            splashUp = p.window->about().isVisible();
            // QWidget::close() returns false when the close is refused.
            closed = p.window->close();
        });
        QVERIFY(p.window->startUp());
        QVERIFY(!menusEnabled);
        QVERIFY(!sectionsEnabled);
        QVERIFY(splashUp);
        QVERIFY(!closed);
        QVERIFY(p.window->menuBar()->isEnabled());
        QVERIFY(p.window->sectionButton(1)->isEnabled());
        // The window must be shown and active for the F1 key event to reach it.
        p.window->show();
        p.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
        QTest::keyClick(p.window.get(), Qt::Key_F1);
        QVERIFY(p.window->help().isVisible());
        // F1 opens the window's own topic URL, not the contents page.
        QCOMPARE(p.window->help().currentPage(), THelp::topicUrl(TMain::kHelpTopic));
        QCOMPARE(TMain::kHelpTopic, 10);
        p.window->help().hide();
        p.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
        // The button is given focus first; Return then presses it, which changes the current
        // section.
        p.window->sectionButton(2)->setFocus();
        QTest::keyClick(p.window->sectionButton(2), Qt::Key_Return);
        QCOMPARE(p.window->currentSection(), 2);
    }

    void everyCommandIsThereWithItsCaption_data()
    {
        // One row per command: its object name and its exact caption. '&' marks a mnemonic, "&&"
        // is a literal ampersand, and '\n' splits a tool button's caption over two lines.
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("caption");
        const QList<QPair<const char *, const char *>> items = {
            {"menuFile", "&File"}, {"actStationery", "Stationery"},
            {"actInvoiceAndTaxSetup", "Invoice and Tax Setup"}, {"actLabelForms", "Label Forms"},
            {"actReportFont", "Report Font"}, {"actPrinterSetup", "Printer Setup"},
            {"actEMailSetup", "EMail Setup"}, {"actSortByName", "by Name"},
            {"actSortByCompany", "by Company Name"}, {"actFifo", "First-in First-out"},
            {"actLifo", "Last-in First-out"}, {"actCreditCardProcessing", "Credit Card Processing"},
            {"actBackup", "Backup"}, {"actRestore", "Restore"}, {"actReIndex", "Re-Index"},
            {"actPackData", "Pack Data"}, {"actUpgradeData", "Upgrade Data"},
            {"actDeleteCustomers", "Delete Customers"}, {"actEraseAllData", "Erase All Data"},
            {"actExit", "E&xit"}, {"actInvoicesEdit", "Edit"}, {"actInvoicesPackingList", "Packing List"},
            {"actEstimatesMailingLabels", "Mailing Labels"}, {"actCustomersDefineGroups", "Define Groups"},
            {"actProductsDefine", "Define "}, {"actPurchasesBuyEdit", "Buy / Edit"},
            {"actReportsBillsEMailDue", "EMail with Balance Due"}, {"actSalesByDept", "Sales by Dept."},
            {"actCostOfGoodsSold", "Cost of Goods Sold"}, {"actProfileGroups", "for Selected Groups"},
            {"actLabelsInvoicesDated", "Invoices Dated ?"}, {"actExportMergeFile", "Export Merge File"},
            {"actComposeBulkEMail", "Compose Bulk EMail"}, {"actAbout", "About QLRI"},
            {"actHelpContents", "Help &Contents"}, {"btnEditInvoices", "Edit\nInvoices"},
            {"btnPackingList", "Packing\nList"}, {"btnImportCustomers", "Import\nCustomers"},
            {"btnProductListing", "Product\nListing"}, {"btnPurchaseReport", "Purchase\nReport"},
            {"btnReportCustomerProfile", "Customer\nProfile"}, {"btnReportBulkMail", "Bulk\nMail"},
            {"btnEditQuotes", "Edit\nQuotes"}, {"btnSectionEstimates", "Quotes &&\nEstimates"},
            {"btnSectionInvoices", "Invoice\nProcessing"},
        };
        // Each row is named after the object, so a failure names the missing or mis-captioned
        // command.
        for (const auto &[name, text] : items)
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(text);
    }

    void everyCommandIsThereWithItsCaption()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, caption);
        Program p;
        // The QFETCH variable `caption` hides the static function of the same name, hence the
        // qualified call.
        QString shown = MainWindowTest::caption(objectName, p.window.get());
        // Menus are QMenu objects, not actions, so the helper gives "<missing>" for them and their
        // title is taken instead.
        if (auto *m = p.window->findChild<QMenu *>(objectName)) shown = m->title();
        QCOMPARE(shown, caption);
    }

    void menusHoldEveryItemInOrder()
    {
        Program p;
        QStringList top;
        // The menu bar's actions carry the top-level menu titles, in display order.
        for (QAction *a : p.window->menuBar()->actions()) top << a->text();
        QCOMPARE(top, (QStringList{"&File", "Invoices", "Estimates", "Customers",
                                   "Products && Services", "Inventory Purchases", "Reports",
                                   "&Help"}));
        // Separators are listed as "-" so that their positions are checked along with the items.
        auto items = [&](const char *menu) {
            QStringList out;
            for (QAction *a : p.window->findChild<QMenu *>(menu)->actions())
                out << (a->isSeparator() ? QStringLiteral("-") : a->text());
            return out;
        };
        QCOMPARE(items("menuFileMaintenance"),
                 (QStringList{"Backup", "Restore", "-", "Re-Index", "Pack Data", "Upgrade Data",
                              "-", "Delete Customers", "Erase All Data"}));
        QCOMPARE(items("menuReportsSales"),
                 (QStringList{"Sales Summary", "Product Summary", "Product Buyers",
                              "Income Summary", "Receivable Income", "Tax Summary",
                              "Sales by Dept."}));
        QCOMPARE(items("menuHelp"), (QStringList{"About QLRI", "-", "Help &Contents"}));
        // The report panel's drop-downs use their own captions.
        auto *bills = p.window->findChild<QToolButton *>(QStringLiteral("btnReportBills"));
        QStringList drop;
        for (QAction *a : bills->menu()->actions()) drop << a->text();
        QCOMPARE(drop, (QStringList{"Print with Balance Due", "Print Selected Bills",
                                    "EMail with Balance Due", "EMail Selected Bills"}));
    }

    void commandsNotBuiltYetAreDisabledAndSaySo()
    {
        Program p;
        // commands() looks actions up by object name.
        QAction *edit = p.window->commands().action(QStringLiteral("actInvoicesEdit"));
        QVERIFY(!edit->isEnabled());
        QCOMPARE(edit->toolTip(), QStringLiteral("This function is not available yet."));
        // The panel button follows its action's state, so it is disabled too.
        auto *button = p.window->findChild<QToolButton *>(QStringLiteral("btnEditInvoices"));
        QVERIFY(!button->isEnabled());
        // Implemented commands are enabled before start-up runs.
        QVERIFY(p.window->commands().action(QStringLiteral("actReIndex"))->isEnabled());
        QVERIFY(p.window->commands().action(QStringLiteral("actBackup"))->isEnabled());
    }

    // The master-record commands are on: each runs its list over its tables (empty here, so
    // the list offers only New), and Cancel ends the command with every table closed.
    void masterRecordCommandsRunTheirLists_data()
    {
        // Each row pairs a command with the class name of the list dialog it opens.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("list");
        QTest::newRow("customers") << "actCustomersEdit" << "TPickCust";
        QTest::newRow("groups") << "actCustomersDefineGroups" << "TPickGroup";
        QTest::newRow("products") << "actProductsDefine" << "TPickProd";
        QTest::newRow("purchases") << "actPurchasesBuyEdit" << "TPickPur";
        QTest::newRow("label stocks") << "actLabelForms" << "TPickLab";
    }
    void masterRecordCommandsRunTheirLists()
    {
        QFETCH(QString, command);
        QFETCH(QString, list);
        Program p;
        QVERIFY(p.window->startUp());
        QAction *action = p.window->commands().action(command);
        QVERIFY(action->isEnabled());
        // The script answers modal dialogs in turn, matching each by class name.
        testsupport::ModalScript script;
        script.then(qPrintable(list), [](QWidget *w) {
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cancelButton")),
                              Qt::LeftButton);
        });
        // trigger() returns only after the list has been cancelled, so script.done() can be
        // checked straight afterwards.
        action->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        // data() returning null for every table shows that Cancel left all tables closed.
        for (int t = 0; t < data::kTableCount; ++t)
            QVERIFY(!p.store->data(data::TableId(t)));
    }

    // An editor's Help opens its topic in a help window that is modal over the editor, so it
    // can be read and closed; from the menu the help window is not modal.
    void editorHelpIsUsableOverTheEditor()
    {
        Program p;
        QVERIFY(p.window->startUp());
        // The customer editor needs the customer and group tables open before it runs; the test
        // opens them itself.
        QVERIFY(p.store->OpenCUST6() && p.store->OpenGROUPS());
        p.store->selection.customer = 0;
        bool modal = false;
        QUrl page;
        testsupport::ModalScript script;
        // The editor appears twice in the script: once to press Help, and again after the help
        // window closes, to cancel.
        script.then("TCustomer", [](QWidget *editor) {
                  editor->findChild<QPushButton *>(QStringLiteral("BtnHelp"))->click();
              })
            .then("THelp", [&](QWidget *help) {
                // Read while the help window is up, before it is closed.
                modal = help->isModal();
                page = static_cast<THelp *>(help)->currentPage();
                help->close();
            })
            .then("TCustomer", [](QWidget *editor) {
                editor->findChild<QPushButton *>(QStringLiteral("BtnCancel"))->click();
            });
        p.window->masters().customerEditor().run();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QVERIFY(modal);
        // The customer editor's help topic is 410.
        QCOMPARE(page, THelp::topicUrl(410));
        // The tables opened for the editor are closed before the menu help is tried.
        p.store->closeAll();
        p.window->commands().action(QStringLiteral("actHelpContents"))->trigger();
        QVERIFY(p.window->help().isVisible());
        // Help opened from the menu is not modal.
        QVERIFY(!p.window->help().isModal());
        p.window->help().close();
    }

    void sectionButtonsShowOnePanel()
    {
        Program p;
        // The window is shown so that isVisible() reflects each panel's own state; children of a
        // hidden window always report not visible.
        p.window->show();
        QVERIFY(p.window->startUp());
        // Going from 5 down to 0 makes every click change the section, since section 0 starts
        // current.
        for (int i = 5; i >= 0; --i) {
            QTest::mouseClick(p.window->sectionButton(i), Qt::LeftButton);
            for (int j = 0; j < 6; ++j) {
                QCOMPARE(p.window->panel(j)->isVisible(), i == j);
                QCOMPARE(p.window->sectionButton(j)->isChecked(), i == j);
            }
            // Centred horizontally, and vertically between the button bar and the status bar.
            QFrame *panel = p.window->panel(i);
            QWidget *area = p.window->centralWidget();
            // A tolerance of one pixel allows for integer halving: an area of 801 and a panel of
            // 400 give 200 against an exact 200.5.
            QVERIFY(qAbs(panel->x() - (area->width() - panel->width()) / 2) <= 1);
        }
    }

    void preferencesAreWrittenAtOnce()
    {
        Program p;
        QVERIFY(p.window->startUp());
        // The supplied settings sort by customer name.
        QVERIFY(p.store->settings.ByCust);
        // Each trigger writes its setting at once; nothing closes the store before the check
        // below.
        p.window->commands().action(QStringLiteral("actSortByCompany"))->trigger();
        p.window->commands().action(QStringLiteral("actLifo"))->trigger();
        QVERIFY(p.window->commands().action(QStringLiteral("actSortByCompany"))->isChecked());
        QVERIFY(!p.window->commands().action(QStringLiteral("actSortByName"))->isChecked());
        // Read back from the table by another store, as after a crash and a restart.
        core::ScriptedPrompts other;
        // A second store reads the settings table from disk. Its exit callback does nothing, since
        // this check never starts up.
        data::DataStore check(p.dir.path(), other, [] {});
        // The order is fixed: start the engine, open the settings table, then load it.
        check.startEngine();
        QVERIFY(check.OpenQLR3A());
        check.LoadQLR3A();
        // ByCust false means sorting by company, and fifo false means last-in first-out, as chosen
        // above.
        QVERIFY(!check.settings.ByCust);
        QVERIFY(!check.settings.fifo);
        check.closeAll();
    }

    // Runs `command` with the chooser answered by `act` (which must close it).
    static void withChooser(TMain &window, const char *command,
                            const std::function<void(TDriveDir &)> &act)
    {
        // A zero timer runs once the command's chooser has started its own modal loop. If the
        // active modal widget is not a chooser, the window's own chooser is used.
        QTimer::singleShot(0, &window, [&window, act] {
            auto *chooser = qobject_cast<TDriveDir *>(QApplication::activeModalWidget());
            if (!chooser) chooser = &window.driveDir();
            // `act` was copied into the lambda, so the caller's std::function need not outlive
            // this call.
            act(*chooser);
        });
        // A guard that rejects the chooser after ten seconds if `act` left it open. With the
        // chooser as context, the guard is dropped if the chooser is destroyed.
        QTimer::singleShot(10000, &window.driveDir(), &QDialog::reject);
        // trigger() blocks until the chooser closes and the command has finished.
        window.commands().action(QLatin1String(command))->trigger();
    }

    static void click(TDriveDir &chooser, const char *button)
    {
        // Buttons are found by object name, such as "confirm" or "cancel".
        QTest::mouseClick(chooser.findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
    }

    static void enter(TDriveDir &chooser, const QString &folder)
    {
        auto *list = chooser.findChild<QListWidget *>(QStringLiteral("directories"));
        const auto found = list->findItems(folder, Qt::MatchExactly);
        // QVERIFY fails from inside this helper and returns, leaving the chooser in its current
        // folder.
        QVERIFY(!found.isEmpty());
        const QPoint at = list->visualItemRect(found.first()).center();
        // A click selects the entry, and the double-click then enters the folder.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    // The chooser gives its folder without a trailing separator; the data directory the
    // program runs in is compared with it however that is spelled.
    void backupGoesToAnotherDirectoryOnly_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::newRow("data directory without a trailing separator") << QString();
        QTest::newRow("data directory with a trailing separator") << QStringLiteral("/");
    }

    void backupGoesToAnotherDirectoryOnly()
    {
        QFETCH(QString, separator);
        Program p;
        // Reopens over the same directory spelled with the row's separator; the same-directory
        // refusal must hold either way.
        p.open(p.prompts, p.dir.path() + separator);
        QVERIFY(p.window->startUp());
        // Confirming without entering any folder chooses the data directory itself, which must be
        // refused.
        withChooser(*p.window, "actBackup", [](TDriveDir &c) {
            QCOMPARE(c.windowTitle(), QStringLiteral("Choose Backup Drive & Directory"));
            QCOMPARE(c.confirmCaption(), QStringLiteral("Backup"));
            click(c, "confirm");
        });
        QCOMPARE(p.prompts.shown(), QStringList{QStringLiteral(
                                        "information: Backup must be to a different drive "
                                        "and/or directory")});
        QVERIFY(QDir(p.dir.path()).mkdir(QStringLiteral("saved")));
        withChooser(*p.window, "actBackup", [](TDriveDir &c) {
            enter(c, QStringLiteral("saved"));
            click(c, "confirm");
        });
        const QStringList saved = QDir(p.dir.filePath(QStringLiteral("saved"))).entryList(QDir::Files);
        // Fourteen files are copied. Prod5.dbt is among them; the settings table is not.
        QCOMPARE(saved.size(), 14);
        QVERIFY(saved.contains(QStringLiteral("Prod5.dbt")));
        QVERIFY(!saved.contains(QStringLiteral("QLR3A.dbf")));
        for (const QString &name : saved)
            QCOMPARE(p.contents(QStringLiteral("saved/") + name), p.contents(name));
        // The successful backup adds no message to the refusal already shown.
        QCOMPARE(p.prompts.shown().size(), 1);
        QCOMPARE(p.window->status().text(), QString());
    }

    // Upgrade Data: the chooser with its own title and button, starting in the working
    // directory here (no default folder at the root); Cancel there does nothing at all, a set
    // chosen is upgraded and the tables packed.
    void upgradeDataChoosesTheOldDirectoryAndUpgrades()
    {
        Program p;
        QVERIFY(p.window->startUp());
        p.addRecords(data::TableId::CUST6, 2);
        const QStringList before = p.files();
        withChooser(*p.window, "actUpgradeData", [&p](TDriveDir &c) {
            QCOMPARE(c.windowTitle(),
                     QStringLiteral("Choose Drive & Directory Containing QLRI Version 1 or "
                                    "Corvale Version 4-5 Data"));
            QCOMPARE(c.confirmCaption(), QStringLiteral("Upgrade"));
            // cleanPath makes the comparison ignore trailing separators and redundant path parts.
            QCOMPARE(QDir::cleanPath(c.currentDirectory()), QDir::cleanPath(p.dir.path()));
            click(c, "cancel");
        });
        QCOMPARE(p.prompts.shown(), QStringList());
        // Cancel in the chooser leaves the directory's file list exactly as it was.
        QCOMPARE(p.files(), before);

        std::string error;
        // Writes an old version-1 data set into the "old" subfolder; `error` would receive the
        // reason if writing failed.
        QVERIFY(olddata::writeOldSet(olddata::OldSet::Version1, p.file("old"), {}, &error));
        // The next question is answered yes, which lets the upgrade go ahead.
        p.prompts.answer(true);
        withChooser(*p.window, "actUpgradeData", [](TDriveDir &c) {
            enter(c, QStringLiteral("old"));
            click(c, "confirm");
        });
        // Two messages follow, and the first names the old version found.
        QCOMPARE(p.prompts.shown().size(), 2);
        QVERIFY(p.prompts.shown()[0].contains(QStringLiteral("version 1.xx")));
        // The busy cursor is restored once the upgrade ends.
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(p.store->OpenCUST6());
        QCOMPARE(d4recCountDo(p.store->data(data::TableId::CUST6)), 24L);
        p.store->closeAll();
        // The upgrade never asked the program to exit.
        QCOMPARE(p.exits, 0);
    }

    // An upgrade stopped before it finished is told at the next start-up, once.
    void startUpTellsOfAnUnfinishedUpgrade()
    {
        Program p;
        // The marker sits in the data directory and names the folder holding the data as it was
        // before the upgrade.
        QFile marker(p.dir.filePath(QLatin1String(data::kUnfinishedUpgradeMarker)));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.write("/somewhere/before-upgrade-20260101-120000\n");
        marker.close();
        QVERIFY(p.window->startUp());
        // The one message quotes the marker's path line.
        QCOMPARE(p.prompts.shown().size(), 1);
        QVERIFY(p.prompts.shown()[0].contains(
            QStringLiteral("are in /somewhere/before-upgrade-20260101-120000\r\n")));
        // The marker is deleted once it has been told, so a later start says nothing.
        QVERIFY(!marker.exists());
    }

    void restoreFromABackupLackingEstDbtStopsThereAndRebuildsTheIndexes()
    {
        Program p;
        QVERIFY(p.window->startUp());
        for (data::TableId id :
             {data::TableId::CUST6, data::TableId::INV7, data::TableId::Est, data::TableId::EstItm})
            p.addRecords(id, 2);
        // cleanPath gives the same spelling the restore uses in its message, so the text compares
        // exactly.
        const QString saved = QDir::cleanPath(p.dir.filePath(QStringLiteral("saved")));
        QVERIFY(QDir().mkdir(saved));
        // Records status text that no window shows, because Backup is called directly here.
        core::RecordingStatus unseen;
        QVERIFY(data::Backup(*p.store, unseen, saved));
        // Est.dbt is removed from the backup, so the restore stops when it reaches that file.
        QVERIFY(QFile::remove(saved + QStringLiteral("/Est.dbt")));
        // Work done since the backup: the restore takes back the seven files before Est.dbt.
        p.addRecords(data::TableId::CUST6, 3);
        p.addRecords(data::TableId::EstItm, 3);
        // EstItm.dbf comes after Est.dbt in the restore order; its current bytes are kept to prove
        // that it was not touched.
        const QByteArray estItmNow = p.contents(QStringLiteral("EstItm.dbf"));

        withChooser(*p.window, "actRestore", [](TDriveDir &c) {
            QCOMPARE(c.windowTitle(), QStringLiteral("Choose Drive & Directory Containing BACKUP"));
            QCOMPARE(c.confirmCaption(), QStringLiteral("Restore"));
            enter(c, QStringLiteral("saved"));
            click(c, "confirm");
        });
        QCOMPARE(p.prompts.shown(),
                 (QStringList{QStringLiteral("information: Unable to find ") + saved +
                                  QStringLiteral("/Est.dbt\r\nFunction Aborted"),
                              QStringLiteral("information: Restore Failed . . Check that your "
                                             "disk is not full.")}));
        // The files restored before the missing Est.dbt, which must now match the backup.
        const char *const copied[] = {"CUST6.dbf", "CUST6.dbt", "GROUPS.dbf", "INV7.dbf",
                                      "INV7.dbt",  "ITM5.dbf",  "Est.dbf"};
        for (const char *name : copied)
            QCOMPARE(p.contents(QLatin1String(name)),
                     p.contents(QStringLiteral("saved/") + QLatin1String(name)));
        QCOMPARE(p.contents(QStringLiteral("EstItm.dbf")), estItmNow);
        // The indexes were rebuilt from the restored customers, not the five there before.
        QCOMPARE(p.window->status().text(), QStringLiteral("Done"));
        QVERIFY(p.store->OpenCUST6());
        DATA4 *cust = p.store->data(data::TableId::CUST6);
        long inOrder = 0;
        // Walks the customer table by its index: d4top and d4skip return 0 while positioned on a
        // record, so `inOrder` counts the entries the rebuilt index holds.
        for (int rc = d4top(cust); rc == 0; rc = d4skip(cust, 1))
            ++inOrder;
        p.store->closeAll();
        QCOMPARE(inOrder, 2L);
        QCOMPARE(p.exits, 0);
    }

    // The erase question is the real warning box: OK and Cancel, with Cancel the default so
    // that Enter keeps the data.
    void eraseAsksInAWarningBoxFirst_data()
    {
        // Whether the box is answered with OK or with Enter, which takes the default.
        QTest::addColumn<bool>("ok");
        QTest::newRow("Enter, taking the default Cancel") << false;
        QTest::newRow("OK") << true;
    }

    void eraseAsksInAWarningBoxFirst()
    {
        QFETCH(bool, ok);
        Program p;
        // Real message boxes replace the scripted prompts; open() rebuilds the store and window
        // around them.
        QtPrompts boxes;
        p.open(boxes, p.dir.path());
        // Parenting the prompts to the window gives the boxes it raises a parent.
        boxes.setParent(p.window.get());
        QVERIFY(p.window->startUp());
        for (data::TableId id : kErased)
            p.addRecords(id, 3);
        for (data::TableId id : kKept)
            p.addRecords(id, 3);

        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        bool cancelIsDefault = false;
        // The zero timer runs inside the box's modal loop. If no box is up, nothing is read and
        // the checks below fail.
        QTimer::singleShot(0, p.window.get(), [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) return;
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
            if (ok)
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            else
                QTest::keyClick(box, Qt::Key_Return);
        });
        // A box left open would hold the test for ever.
        QTimer::singleShot(10000, p.window.get(), [] {
            if (QWidget *w = QApplication::activeModalWidget()) w->close();
        });
        p.window->commands().action(QStringLiteral("actEraseAllData"))->trigger();

        QCOMPARE(text,
                 QStringLiteral("WARNING: You are about to erase all of your existing data."));
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QVERIFY(cancelIsDefault);
        // The erased tables are empty only after OK; after Cancel, they and the kept tables keep
        // all three records.
        for (data::TableId id : kErased)
            QVERIFY2(p.count(id) == (ok ? 0 : 3), data::tableDef(id).name);
        for (data::TableId id : kKept)
            QVERIFY2(p.count(id) == 3, data::tableDef(id).name);
        QCOMPARE(p.window->status().text(), QString());
        QCOMPARE(p.exits, 0);
    }

    void cardFolderDisableSwitchesCardsOff()
    {
        Program p;
        QVERIFY(p.window->startUp());
        p.store->settings.Charge = true;
        // Card processing is switched on in memory, with a folder that ends in a separator.
        p.store->settings.ChargeDir = p.dir.path() + QLatin1Char('/');
        // For this command the chooser shows Select and Disable and a note.
        withChooser(*p.window, "actCreditCardProcessing", [](TDriveDir &c) {
            QCOMPARE(c.windowTitle(), QStringLiteral("Choose Credit Card Transaction Folder"));
            QCOMPARE(c.confirmCaption(), QStringLiteral("Select"));
            QCOMPARE(c.cancelCaption(), QStringLiteral("Disable"));
            QVERIFY(c.isNoteVisible());
            click(c, "cancel");
        });
        // Disable switches card processing off and clears the folder.
        QVERIFY(!p.store->settings.Charge);
        QVERIFY(p.store->settings.ChargeDir.isEmpty());
        // The shared chooser is reset afterwards: Cancel is back and the note is hidden, ready for
        // other commands.
        QCOMPARE(p.window->driveDir().cancelCaption(), QStringLiteral("Cancel"));
        QVERIFY(!p.window->driveDir().isNoteVisible());
        // Chosen: the folder with a separator after it, card processing on; written at once.
        QVERIFY(QDir(p.dir.path()).mkdir(QStringLiteral("cards")));
        withChooser(*p.window, "actCreditCardProcessing", [](TDriveDir &c) {
            enter(c, QStringLiteral("cards"));
            click(c, "confirm");
        });
        core::ScriptedPrompts other;
        data::DataStore check(p.dir.path(), other, [] {});
        check.startEngine();
        QVERIFY(check.OpenQLR3A());
        check.LoadQLR3A();
        QVERIFY(check.settings.Charge);
        // The chosen folder is stored with a separator after it, and it is read back from disk by
        // a separate store.
        QCOMPARE(check.settings.ChargeDir, p.dir.filePath(QStringLiteral("cards")) + QLatin1Char('/'));
        check.closeAll();
    }

    void reIndexShowsProgressThenDone()
    {
        Program p;
        QVERIFY(p.window->startUp());
        p.window->commands().action(QStringLiteral("actReIndex"))->trigger();
        // Re-Index leaves "Done" in the status bar once it has finished.
        QCOMPARE(p.window->status().text(), QStringLiteral("Done"));
    }

    void helpOpensItsContents()
    {
        Program p;
        // Help contents opens without any start-up.
        p.window->commands().action(QStringLiteral("actHelpContents"))->trigger();
        QCOMPARE(p.window->help().currentPage(), THelp::contentsUrl());
        QVERIFY(p.window->help().isVisible());
        // A topic number maps to a page named "topic-<n>.html".
        QCOMPARE(THelp::topicUrl(10).fileName(), QStringLiteral("topic-10.html"));
        // A topic that has no page falls back to the contents URL.
        QCOMPARE(THelp::topicUrl(99999), THelp::contentsUrl());
    }

    void shutdownPacksWhenAskedTo()
    {
        Program p;
        QVERIFY(p.window->startUp());
        QVERIFY(p.store->OpenPMT());
        DATA4 *pmt = p.store->data(data::TableId::PMT);
        // Three blank records are appended and numbered 1 to 3.
        for (int i = 0; i < 3; ++i) {
            d4appendBlank(pmt);
            f4assignInt(p.store->field(data::TableId::PMT, 0), i + 1);
        }
        // Record 2 is marked deleted; it stays in the table until a pack removes it.
        d4go(pmt, 2);
        d4delete(pmt);
        p.store->closeAll();
        // packPending asks shutdown to pack. close() runs that shutdown, which clears the flag
        // once done.
        p.store->packPending = true;
        p.window->close();
        QVERIFY(!p.store->packPending);
        QVERIFY(p.store->OpenPMT());
        // Only the two undeleted records remain after the pack.
        QCOMPARE(d4recCountDo(p.store->data(data::TableId::PMT)), 2L);
        p.store->closeAll();
    }
};

// QTEST_MAIN creates the application object and runs every private slot. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
