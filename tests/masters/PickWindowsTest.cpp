// The pick list windows and the pick-or-create operation driven through their widgets while
// the modal windows run: the empty table, the close button, the keys, the "Edit" loop and the
// short list's "Item Not Selected".

#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "data/Maintenance.h"
#include "masters/PagedPickU.h"
#include "masters/Picker.h"
#include "masters/MoneyText.h"
#include "core/Dates.h"
#include "core/Numbers.h"
#include "masters/ShortPickU.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <memory>

using data::TableId;
using masters::PickTable;

// A Qt Test object whose private slots QTest runs as test functions; init builds fresh state
// before each slot and cleanup tears it down after. A slot named X_data supplies the rows that X
// reads with QFETCH. Each test queues its steps with onNextModal before calling the picker. The
// steps run from a zero-delay timer inside the event loop of the window that the call opens. They
// record what they see into locals, and the test checks those locals after the call returns.
class PickWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void captionsPerTable_data();
    void captionsPerTable();
    void emptyTableWithNewShowsTheListAndCloseOpensTheEditor();
    void emptyTableWithoutNewSaysSo();
    void closeButtonLeavesTheValueOrMinusOne_data();
    void closeButtonLeavesTheValueOrMinusOne();
    void keysMoveThePageAndEnterChooses();
    void scrollBarMovesThePage();
    void editLoopEndsOnCancelInTheList();
    void editLoopEndsWhenANewRecordsEditorIsCancelled();
    void shortListWithNothingHighlightedSaysSo();
    void newWithoutAnEditorCreatesNothing();
    void everyEmptyTableSaysSoWithoutNew_data();
    void everyEmptyTableSaysSoWithoutNew();
    void seekBoxKeysActOnTheList();
    void groupSeekBoxEnterChooses();
    void enterOnAFocusedButtonPressesIt_data();
    void enterOnAFocusedButtonPressesIt();
    void columnsHoldTheirTexts_data();
    void columnsHoldTheirTexts();
    void laterPagesWidenTheirColumns();

private:
    // Runs `act` on the modal window that is active when the next event loop starts.
    void onNextModal(const std::function<void(QWidget *)> &act);
    void addCustomers(int count);
    // Finds a named descendant of the window. A null window gives null, and a missing child logs a
    // warning with its name, so a failing test's log says which widget was absent.
    template <class T> T *child(QWidget *w, const char *name)
    {
        T *c = w ? w->findChild<T *>(name) : nullptr;
        if (!c) qWarning("no %s in the window", name);
        return c;
    }

    // Owns the temporary directory that holds this test's copy of the data files. It is reset last
    // in cleanup, after the store has closed them.
    std::unique_ptr<testsupport::TempDir> m_dir;
    // Records each prompt the store shows, which tests read back with shown(). It is cleared in
    // init so messages never carry over between tests.
    core::ScriptedPrompts m_prompts;
    std::unique_ptr<data::DataStore> m_store;
    // Constructed from *m_store, so cleanup destroys it before the store.
    std::unique_ptr<masters::Picker> m_picker;
    // Counts calls of the store's exit callback; cleanup fails the test if there was any.
    int m_exits = 0;
};

void PickWindowsTest::init()
{
    m_dir = std::make_unique<testsupport::TempDir>();
    // Each test works on a fresh copy of every supplied file, so no test sees another's records
    // and the originals are never written.
    for (auto &e : std::filesystem::directory_iterator(QUILLORY_SUPPLIED_DATA))
        std::filesystem::copy_file(e.path(), std::filesystem::path(m_dir->path()) /
                                                 e.path().filename());
    m_prompts.clear();
    // The third argument is the store's exit callback. Here it only counts, so a path that would
    // end the program makes cleanup fail instead.
    m_store = std::make_unique<data::DataStore>(QString::fromStdString(m_dir->path()), m_prompts,
                                                [this] { ++m_exits; });
    m_store->startEngine();
    core::RecordingStatus quiet;
    // Status output goes to a recording sink that nothing reads, so rebuilding the indexes on the
    // copied files stays silent.
    data::RebuildIndexes(*m_store, quiet, true);
    QVERIFY(m_store->OpenCUST6());
    QVERIFY(m_store->OpenGROUPS());
    m_store->settings.ByCust = true;
    m_picker = std::make_unique<masters::Picker>(*m_store, nullptr);
}

void PickWindowsTest::cleanup()
{
    // Teardown runs in dependency order: picker, the store's open tables, the store, then the
    // directory holding the files.
    m_picker.reset();
    m_store->closeAll();
    m_store.reset();
    m_dir.reset();
    // Checked last, so a test that triggered the exit callback fails even when its own checks
    // passed.
    QCOMPARE(m_exits, 0);
}

void PickWindowsTest::onNextModal(const std::function<void(QWidget *)> &act)
{
    // The zero delay runs the lambda on the first pass of the next event loop, which is the modal
    // loop started by the picker call that follows. act gets null when no modal window is active,
    // which the empty-table tests rely on. act is captured by value because onNextModal returns
    // long before the timer fires.
    QTimer::singleShot(0, this, [act] {
        QWidget *w = QApplication::activeModalWidget();
        act(w);
        // A step that went wrong must not leave the test waiting on the window.
        if (w && w->isVisible())
            QTimer::singleShot(5000, w, [w] {
                // Only dialogs can be rejected; any other window is left open.
                if (auto *d = qobject_cast<QDialog *>(w)) d->reject();
            });
    });
}

// Appends count customers, each numbered by its own record number, with last names zero-padded to
// three digits (i = 7 gives "Name007"). On an empty table, record n therefore holds Name(n-1) and
// number n, which the paged tests' expected numbers assume.
void PickWindowsTest::addCustomers(int count)
{
    DATA4 *d = m_store->data(TableId::CUST6);
    for (int i = 0; i < count; ++i) {
        // QVERIFY in a void helper returns from the helper only; the calling test carries on but
        // is already marked failed.
        QVERIFY(d4appendBlank(d) == 0);
        // Clears the shared customer buffer so no field from the previous record or an earlier
        // test is stored again.
        m_store->customer = {};
        m_store->customer.cuno = int(d4recNo(d));
        m_store->customer.last = QStringLiteral("Name%1").arg(i, 3, 10, QLatin1Char('0'));
        m_store->customer.first = QStringLiteral("First");
        m_store->customer.ngroup = 1;
        m_store->StoreCUST6();
    }
}

// One row per pick table: expected window title, the New and Select captions, and the seek
// caption. An empty seek caption means the label is hidden, since the check compares a hidden
// label as an empty string. The estimates title expects the padded EstTitle " Quotation   " to
// appear trimmed, as "Pick Quotation".
void PickWindowsTest::captionsPerTable_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("newCaption");
    QTest::addColumn<QString>("selectCaption");
    QTest::addColumn<QString>("seekCaption");
    QTest::newRow("customers") << int(PickTable::Customers) << "Select Customer" << "New"
                               << "Select" << "Seek:";
    QTest::newRow("products") << int(PickTable::Products) << "PickProd" << "New" << "Select"
                              << "Seek:";
    QTest::newRow("invoices") << int(PickTable::Invoices) << "Select Invoice" << "New"
                              << "Select" << "Seek Invoice No:";
    QTest::newRow("estimates") << int(PickTable::Estimates) << "Pick Quotation" << "New"
                               << "Select" << "Seek Estimate No:";
    QTest::newRow("purchases") << int(PickTable::Purchases) << "PickPur" << "Add New Purchase"
                               << "Edit Selected" << "Seek:";
    QTest::newRow("groups") << int(PickTable::Groups) << "PickGroup" << "New" << "Select"
                            << "Seek:";
    QTest::newRow("labels") << int(PickTable::Labels) << "PickLab" << "New" << "Select" << "";
}

// Each list's window as pick-or-create shows it on an empty table with "New" allowed; Cancel
// leaves -1 and nothing is created.
void PickWindowsTest::captionsPerTable()
{
    QFETCH(int, table);
    QFETCH(QString, title);
    QFETCH(QString, newCaption);
    QFETCH(QString, selectCaption);
    QFETCH(QString, seekCaption);
    // Customers and groups are opened in init; the other tables the rows name are opened here.
    for (TableId id : {TableId::Prod5, TableId::INV7, TableId::Est, TableId::Pur5, TableId::LABELS})
        QVERIFY(m_store->open(id));
    m_store->settings.EstTitle = QStringLiteral(" Quotation   ");
    QString seen;
    // The locals captured by reference stay alive because the timer fires inside the pickOrCreate
    // call below.
    onNextModal([&](QWidget *w) {
        QVERIFY(w);
        seen = w->windowTitle();
        QCOMPARE(child<QPushButton>(w, "newButton")->text(), newCaption);
        QCOMPARE(child<QPushButton>(w, "selectButton")->text(), selectCaption);
        auto *caption = child<QLabel>(w, "seekCaption");
        QCOMPARE(caption->isVisibleTo(w) ? caption->text() : QString(), seekCaption);
        QTest::mouseClick(child<QPushButton>(w, "cancelButton"), Qt::LeftButton);
    });
    bool created = true;
    // created starts true so that its false value afterwards proves the call cleared it.
    QVERIFY(!m_picker->pickOrCreate(PickTable(table), true, &created));
    QCOMPARE(seen, title);
    QVERIFY(!created);
    // selectionOf gives the store's selection for that table; Cancel must leave it at -1.
    QCOMPARE(masters::selectionOf(*m_store, PickTable(table)), -1);
}

void PickWindowsTest::emptyTableWithNewShowsTheListAndCloseOpensTheEditor()
{
    int editorRuns = 0;
    int seenByEditor = -2;
    m_picker->setEditor(PickTable::Customers, [&] {
        ++editorRuns;
        seenByEditor = m_store->selection.customer;
        addCustomers(1);  // the editor saves a new customer
        m_store->selection.customer = int(d4recNo(m_store->data(TableId::CUST6)));
    });
    // A nonzero caller's value, so seenByEditor being 0 shows the selection was reset for a new
    // record before the editor ran. The -2 start proves the editor ran at all.
    m_store->selection.customer = 7;
    bool selectEnabled = true, rowsEnabled = true;
    onNextModal([&](QWidget *w) {
        QVERIFY(w);
        selectEnabled = child<QPushButton>(w, "selectButton")->isEnabled();
        rowsEnabled = child<QTableWidget>(w, "rows")->isEnabled();
        QVERIFY(child<QPushButton>(w, "newButton")->isEnabled());
        // QWidget::close sends a close event, as the title bar's close button does.
        w->close();  // the window's close button
    });
    bool created = false;
    QVERIFY(m_picker->pickOrCreate(PickTable::Customers, true, &created));
    QVERIFY(!selectEnabled);
    QVERIFY(!rowsEnabled);
    QCOMPARE(editorRuns, 1);
    // Closing the window on an empty table with New allowed goes straight to the editor with
    // selection 0. The record the editor saved becomes the result, with created set.
    QCOMPARE(seenByEditor, 0);
    QVERIFY(created);
    QCOMPARE(m_store->selection.customer, 1);
}

void PickWindowsTest::emptyTableWithoutNewSaysSo()
{
    m_store->selection.customer = 3;
    bool shown = false;
    onNextModal([&](QWidget *w) {
        shown = w != nullptr;
        if (w) w->close();
    });
    // Without New, an empty table gives an information prompt instead of a window.
    QVERIFY(!m_picker->pickOrCreate(PickTable::Customers, false));
    // No window ran an event loop, so the queued timer has not fired yet. Processing events lets
    // it run now and find no modal window.
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    QCOMPARE(m_prompts.shown(), QStringList{"information: Customer Database is Empty"});
    QCOMPARE(m_store->selection.customer, -1);
}

void PickWindowsTest::closeButtonLeavesTheValueOrMinusOne_data()
{
    // Ten customers fill one page, and the scroll bar appears only with more. Closing the window
    // keeps the caller's 3 on one page, but gives -1 with eleven records.
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("expected");
    QTest::newRow("ten records: the caller's value") << 10 << 3;
    QTest::newRow("eleven records: -1") << 11 << -1;
}

void PickWindowsTest::closeButtonLeavesTheValueOrMinusOne()
{
    QFETCH(int, records);
    QFETCH(int, expected);
    addCustomers(records);
    int editorRuns = 0;
    m_picker->setEditor(PickTable::Customers, [&] { ++editorRuns; });
    m_store->selection.customer = 3;
    bool barVisible = false;
    onNextModal([&](QWidget *w) {
        QVERIFY(w);
        barVisible = child<QScrollBar>(w, "scrollBar")->isVisible();
        w->close();
    });
    // expected > 0 turns the expected selection into the expected return value: 3 gives true, -1
    // gives false.
    QCOMPARE(m_picker->pickOrCreate(PickTable::Customers, true), expected > 0);
    QCOMPARE(m_store->selection.customer, expected);
    QCOMPARE(barVisible, records > 10);
    // Closing a list that has records never runs the editor.
    QCOMPARE(editorRuns, 0);
}

// Page keys from the seek box, Down into the list, End, Up on the first row, Home, Down among
// rows moving the current customer, and Enter choosing.
void PickWindowsTest::keysMoveThePageAndEnterChooses()
{
    addCustomers(45);  // Name000 .. Name044 in record order 1 .. 45
    m_store->selection.customer = 20;
    // One note per step: the record number shown on the first row (column 3) and the highlighted
    // row.
    struct Seen
    {
        long firstRecord;
        int row;
    };
    QList<Seen> seen;
    bool seekFocused = false, rowsFocused = false;
    long current = 0;
    onNextModal([&](QWidget *w) {
        QVERIFY(w);
        auto *pick = qobject_cast<TPagedPick *>(w);
        auto *rows = child<QTableWidget>(w, "rows");
        auto *seek = child<QLineEdit>(w, "seek");
        auto note = [&] {
            seen.append({rows->item(0, 3)->text().toLong(), rows->currentRow()});
        };
        // Focus checks and key clicks need an active window, so the window is activated and the
        // test waits before reading the seek box's initial focus.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        seekFocused = seek->hasFocus();
        note();                                  // opened on record 20: offset 19
        QTest::keyClick(seek, Qt::Key_PageDown);  // 29
        note();
        QTest::keyClick(seek, Qt::Key_PageUp);  // 19
        note();
        QTest::keyClick(seek, Qt::Key_Down);
        rowsFocused = rows->hasFocus();
        QTest::keyClick(rows, Qt::Key_End);  // 35
        note();
        QTest::keyClick(rows, Qt::Key_Up);  // on row 1: 34, row 1 kept
        note();
        QTest::keyClick(rows, Qt::Key_Home);
        note();
        QTest::keyClick(rows, Qt::Key_Down);
        QTest::keyClick(rows, Qt::Key_Down);
        note();
        // Read while row 2 of the first page is highlighted: record 3. Moving the highlight moves
        // the table's current record.
        current = d4recNo(m_store->data(TableId::CUST6));
        // Seven Downs take row 2 to row 9, the last row of a page of ten. The eighth Down scrolls
        // the page by one instead.
        for (int i = 0; i < 7; ++i) QTest::keyClick(rows, Qt::Key_Down);
        QTest::keyClick(rows, Qt::Key_Down);  // on row 10: scrolls one, row 10 kept
        note();
        // viewOffset is zero-based, so first record 2 is offset 1.
        QCOMPARE(pick->list().viewOffset(), 1L);
        QTest::keyClick(rows, Qt::Key_Return);
    });
    // Enter chooses the highlighted row: first record 2 plus row 9 gives record 11.
    QVERIFY(m_picker->pickOrCreate(PickTable::Customers, false));
    QVERIFY(seekFocused);
    QVERIFY(rowsFocused);
    // The End step shows record 36 first, the last full page of 45 (offset 35). The Up on the top
    // row scrolls back one, to record 35.
    const QList<std::pair<long, int>> expected = {{20, 0}, {30, 0}, {20, 0}, {36, 0},
                                                  {35, 0}, {1, 0},  {1, 2},  {2, 9}};
    QCOMPARE(seen.size(), expected.size());
    for (int i = 0; i < seen.size(); ++i) {
        QCOMPARE(seen[i].firstRecord, expected[i].first);
        QCOMPARE(seen[i].row, expected[i].second);
    }
    QCOMPARE(current, 3L);  // the highlighted customer is the current record
    QCOMPARE(m_store->selection.customer, 11);
    QCOMPARE(d4recNo(m_store->data(TableId::CUST6)), 11L);
}

void PickWindowsTest::scrollBarMovesThePage()
{
    addCustomers(45);
    m_store->selection.customer = 1;
    QList<int> firstRecords, values;
    onNextModal([&](QWidget *w) {
        QVERIFY(w);
        auto *rows = child<QTableWidget>(w, "rows");
        auto *bar = child<QScrollBar>(w, "scrollBar");
        auto note = [&] {
            firstRecords.append(rows->item(0, 3)->text().toInt());
            values.append(bar->value());
        };
        // The expected values fit a bar from 0 to 100 that shows the offset as a truncated
        // percentage of the largest offset, 35. A page step from offset 0 gives offset 10, shown
        // as 28; one more step gives 11, shown as 31; the maximum gives 35, shown as 100.
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        note();
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        note();
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        note();
        // Pressing, moving and releasing the slider, as a drag does. Releasing at 50 gives offset
        // 17 (record 18), shown again as 48.
        bar->setSliderDown(true);
        bar->setSliderPosition(50);
        bar->setSliderDown(false);  // released: 50 % of the largest offset 35
        note();
        // Reject closes without choosing; the call's result is not checked.
        static_cast<QDialog *>(w)->reject();
    });
    m_picker->pickOrCreate(PickTable::Customers, false);
    QCOMPARE(firstRecords, (QList<int>{11, 12, 36, 18}));
    QCOMPARE(values, (QList<int>{28, 31, 100, 48}));
}

void PickWindowsTest::editLoopEndsOnCancelInTheList()
{
    // Cancel in the edit loop's list ends the loop without running the editor and leaves -1.
    addCustomers(3);
    int editorRuns = 0;
    m_picker->setEditor(PickTable::Customers, [&] { ++editorRuns; });
    m_store->selection.customer = 1;
    onNextModal([&](QWidget *w) {
        QVERIFY(w);
        QTest::mouseClick(child<QPushButton>(w, "cancelButton"), Qt::LeftButton);
    });
    m_picker->editLoop(PickTable::Customers);
    QCOMPARE(editorRuns, 0);
    QCOMPARE(m_store->selection.customer, -1);
}

// Select opens the editor on the record; the list comes back; New opens the editor for a new
// record, whose Cancel (-1) ends the loop.
void PickWindowsTest::editLoopEndsWhenANewRecordsEditorIsCancelled()
{
    addCustomers(3);
    QList<int> editorSaw;
    int listsShown = 0;
    // The editor records each selection it gets and turns a new record's 0 into -1, as a cancelled
    // new-record editor would; that -1 ends the loop.
    m_picker->setEditor(PickTable::Customers, [&] {
        editorSaw.append(m_store->selection.customer);
        if (m_store->selection.customer == 0) m_store->selection.customer = -1;
    });
    std::function<void(QWidget *)> second = [&](QWidget *w) {
        QVERIFY(w);
        ++listsShown;
        QTest::mouseClick(child<QPushButton>(w, "newButton"), Qt::LeftButton);
    };
    onNextModal([&](QWidget *w) {
        QVERIFY(w);
        ++listsShown;
        auto *rows = child<QTableWidget>(w, "rows");
        // With selection 1 the page starts at record 1, so row 1 is record 2, which the editor
        // then sees.
        rows->setCurrentCell(1, 0);
        // Queued from inside the first window's handler, just before Select is pressed. It
        // therefore fires in the loop of the list shown again after the editor returns.
        onNextModal(second);
        QTest::mouseClick(child<QPushButton>(w, "selectButton"), Qt::LeftButton);
    });
    m_store->selection.customer = 1;
    m_picker->editLoop(PickTable::Customers);
    QCOMPARE(listsShown, 2);
    QCOMPARE(editorSaw, (QList<int>{2, 0}));
    QCOMPARE(m_store->selection.customer, -1);
}

void PickWindowsTest::shortListWithNothingHighlightedSaysSo()
{
    DATA4 *g = m_store->data(TableId::GROUPS);
    // Three groups numbered 1 to 3 in record order. By name the list shows Export, Retail, Trade,
    // so Trade (group 2) sits at index 2.
    for (const char *name : {"Retail", "Trade", "Export"}) {
        QVERIFY(d4appendBlank(g) == 0);
        m_store->group = {int(d4recNo(g)), QString::fromLatin1(name)};
        m_store->StoreGROUPS();
    }
    // Kept to show that the table's selected tag after the list closes is the one it had before.
    TAG4 *numbers = d4tagSelected(g);
    m_store->selection.group = 2;
    bool stillOpen = false;
    int highlighted = -2;
    onNextModal([&](QWidget *w) {
        QVERIFY(w);
        auto *lines = child<QListWidget>(w, "lines");
        highlighted = lines->currentRow();  // Trade, third by name
        // "zz" matches no name and leaves nothing highlighted. Select then shows "Item Not
        // Selected" and the window stays open.
        QTest::keyClicks(child<QLineEdit>(w, "seek"), "zz");
        QTest::mouseClick(child<QPushButton>(w, "selectButton"), Qt::LeftButton);
        stillOpen = w->isVisible();
        // "r" highlights Retail, and Return in the list chooses it: group 1.
        child<QLineEdit>(w, "seek")->setText("r");
        QTest::keyClick(lines, Qt::Key_Return);
    });
    QVERIFY(m_picker->pickOrCreate(PickTable::Groups, false));
    QCOMPARE(highlighted, 2);
    QVERIFY(stillOpen);
    QCOMPARE(m_prompts.shown(), QStringList{"information: Item Not Selected"});
    QCOMPARE(m_store->selection.group, 1);  // Retail
    QCOMPARE(d4tagSelected(g), numbers);
}

// Invoices have no editor registered here: "New" ends the operation with 0 and false.
void PickWindowsTest::newWithoutAnEditorCreatesNothing()
{
    // One invoice numbered 1 is stored and flushed before the list opens, so the table is not
    // empty.
    QVERIFY(m_store->OpenINV7());
    DATA4 *d = m_store->data(TableId::INV7);
    QVERIFY(d4appendBlank(d) == 0);
    m_store->invoice = {};
    m_store->invoice.IvNo = 1;
    m_store->StoreINV7();
    d4flush(d);
    m_store->selection.invoice = 1;
    onNextModal([&](QWidget *w) {
        QVERIFY(w);
        QTest::mouseClick(child<QPushButton>(w, "newButton"), Qt::LeftButton);
    });
    bool created = true;
    // With no invoice editor, New returns false and leaves created false. The selection stays at
    // the 0 given for a new record.
    QVERIFY(!m_picker->pickOrCreate(PickTable::Invoices, true, &created));
    QVERIFY(!created);
    QCOMPARE(m_store->selection.invoice, 0);
}

// QTEST_MAIN produces main, which runs every private slot. The .moc include compiles the
// meta-object code for the Q_OBJECT class above; slots defined below it are declared in the class
// and run too.
QTEST_MAIN(PickWindowsTest)
#include "PickWindowsTest.moc"

void PickWindowsTest::everyEmptyTableSaysSoWithoutNew_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("message");
    // Each table has its own empty-table message, shown as an information prompt.
    QTest::newRow("customers") << int(PickTable::Customers) << "Customer Database is Empty";
    QTest::newRow("groups") << int(PickTable::Groups) << "Group Database is Empty";
    QTest::newRow("products") << int(PickTable::Products) << "Product Database is Empty";
    QTest::newRow("invoices") << int(PickTable::Invoices) << "Invoice Database is Empty";
    QTest::newRow("estimates") << int(PickTable::Estimates) << "Estimate Database is Empty";
    QTest::newRow("purchases") << int(PickTable::Purchases) << "Purchase Database is Empty";
    QTest::newRow("labels") << int(PickTable::Labels) << "Label Database is Empty";
}

// Every list on its empty table without "New": its own message, no window, -1.
void PickWindowsTest::everyEmptyTableSaysSoWithoutNew()
{
    QFETCH(int, table);
    QFETCH(QString, message);
    for (TableId id : {TableId::Prod5, TableId::INV7, TableId::Est, TableId::Pur5, TableId::LABELS})
        QVERIFY(m_store->open(id));
    // A nonzero starting selection, so the final -1 shows the call reset it.
    masters::selectionOf(*m_store, PickTable(table)) = 1;
    bool shown = false;
    onNextModal([&](QWidget *w) {
        shown = w != nullptr;
        if (w) w->close();
    });
    QVERIFY(!m_picker->pickOrCreate(PickTable(table), false));
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    QCOMPARE(m_prompts.shown(), QStringList{QStringLiteral("information: ") + message});
    QCOMPARE(masters::selectionOf(*m_store, PickTable(table)), -1);
}

// From the seek box: Home and End move to the first and last page as in the list, and Enter
// chooses the highlighted row (the one the seek found).
void PickWindowsTest::seekBoxKeysActOnTheList()
{
    addCustomers(45);  // Name000 .. Name044 in record order 1 .. 45
    m_store->selection.customer = 20;
    QList<long> firstRecords;
    bool seekKeptFocus = false;
    onNextModal([&](QWidget *w) {
        QVERIFY(w);
        auto *rows = child<QTableWidget>(w, "rows");
        auto *seek = child<QLineEdit>(w, "seek");
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto first = [&] { firstRecords << rows->item(0, 3)->text().toLong(); };
        // End and Home from the seek box: the last page starts at record 36, the first at record
        // 1.
        QTest::keyClick(seek, Qt::Key_End);
        first();
        QTest::keyClick(seek, Qt::Key_Home);
        first();
        // The lowercase text still finds Name030, record 31, and brings it to the first row.
        QTest::keyClicks(seek, "name03");
        first();
        seekKeptFocus = seek->hasFocus();
        // Focus is still in the seek box, so Return there chooses the record the seek highlighted.
        QTest::keyClick(seek, Qt::Key_Return);
    });
    QVERIFY(m_picker->pickOrCreate(PickTable::Customers, false));
    QCOMPARE(firstRecords, (QList<long>{36, 1, 31}));
    QVERIFY(seekKeptFocus);
    QCOMPARE(m_store->selection.customer, 31);  // Name030, highlighted by the seek
}

// In the group list's seek box too, Enter chooses the line the seek highlighted.
void PickWindowsTest::groupSeekBoxEnterChooses()
{
    DATA4 *groups = m_store->data(TableId::GROUPS);
    // Alpha, Beta and Gamma get numbers 1 to 3; typing "be" highlights Beta, group 2.
    for (const char *name : {"Alpha", "Beta", "Gamma"}) {
        QVERIFY(d4appendBlank(groups) == 0);
        m_store->group = {int(d4recNo(groups)), QLatin1String(name)};
        m_store->StoreGROUPS();
    }
    m_store->selection.group = 1;
    bool closedByEnter = false;
    onNextModal([&](QWidget *w) {
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto *seek = child<QLineEdit>(w, "seek");
        // The short list opens with the seek box focused.
        QVERIFY(seek->hasFocus());
        QTest::keyClicks(seek, "be");
        QTest::keyClick(seek, Qt::Key_Return);
        // Read right after the key: a hidden window shows that Return chose and closed it.
        closedByEnter = !w->isVisible();
    });
    QVERIFY(m_picker->pickOrCreate(PickTable::Groups, false));
    QVERIFY(closedByEnter);
    QCOMPARE(m_store->selection.group, 2);
}

void PickWindowsTest::enterOnAFocusedButtonPressesIt_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("chosen");
    // With ten records or fewer the customer list highlights its first row; the group list
    // highlights the caller's record.
    QTest::newRow("paged list") << int(PickTable::Customers) << 1;
    QTest::newRow("short list") << int(PickTable::Groups) << 2;
}

// Enter on the focused "Select" button presses it, as Space and a click do.
void PickWindowsTest::enterOnAFocusedButtonPressesIt()
{
    QFETCH(int, table);
    QFETCH(int, chosen);
    // Both tables get two records, so either row's list has something to pick.
    addCustomers(2);
    DATA4 *groups = m_store->data(TableId::GROUPS);
    for (int i = 1; i <= 2; ++i) {
        QVERIFY(d4appendBlank(groups) == 0);
        m_store->group = {i, QStringLiteral("Group %1").arg(i)};
        m_store->StoreGROUPS();
    }
    // The caller's value 2 goes to the table under test; only the group list keeps it highlighted.
    masters::selectionOf(*m_store, PickTable(table)) = 2;
    bool buttonFocused = false, closedByEnter = false;
    onNextModal([&](QWidget *w) {
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto *select = child<QPushButton>(w, "selectButton");
        select->setFocus();
        buttonFocused = select->hasFocus();
        QTest::keyClick(select, Qt::Key_Return);
        closedByEnter = !w->isVisible();
    });
    QVERIFY(m_picker->pickOrCreate(PickTable(table), false));
    QVERIFY(buttonFocused);
    QVERIFY(closedByEnter);
    QCOMPARE(masters::selectionOf(*m_store, PickTable(table)), chosen);
}

void PickWindowsTest::columnsHoldTheirTexts_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<QList<int>>("characters");  // each column's width in characters
    // Purchases keep the same widths with both date formats. "M/d/yy" gives at most eight
    // characters ("12/28/26"), and "dd.MM.yyyy" always ten ("28.12.2026"), within the column's 10.
    QTest::newRow("products") << int(PickTable::Products) << "M/d/yy" << QList<int>{10, 27, 8, 10};
    QTest::newRow("purchases, short dates")
        << int(PickTable::Purchases) << "M/d/yy" << QList<int>{10, 8, 10, 12, 10};
    QTest::newRow("purchases, long dates")
        << int(PickTable::Purchases) << "dd.MM.yyyy" << QList<int>{10, 8, 10, 12, 10};
    QTest::newRow("customers") << int(PickTable::Customers) << "M/d/yy"
                               << QList<int>{34, 13, 34, 10};
}

// Every cell and heading fits its column in the font in use: the widest numbers the money
// formats give, the longest texts, and dates in the locale's short format; and every column
// has room for its number of the font's widest characters, whatever the page shows. The room
// is what the view leaves for the text (it elides what is wider): the cell less its grid line
// and the style's text margins.
void PickWindowsTest::columnsHoldTheirTexts()
{
    QFETCH(int, table);
    QFETCH(QString, dateFormat);
    QFETCH(QList<int>, characters);
    m_store->locale = core::Locale::pinned(dateFormat, QLatin1Char('.'));
    QVERIFY(m_store->OpenProd5());
    QVERIFY(m_store->OpenPur5());
    DATA4 *prod = m_store->data(TableId::Prod5);
    DATA4 *pur = m_store->data(TableId::Pur5);
    // Three products and three purchases with the longest texts: IDs of nine W's plus a digit (ten
    // characters), 27-W descriptions, and large negative prices, quantities and costs.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(d4appendBlank(prod), 0);
        m_store->product = {};
        m_store->product.PrID = QStringLiteral("WWWWWWWWW%1").arg(i);
        m_store->product.PDesc = QString(27, QLatin1Char('W'));
        m_store->product.UPrice = -9999.99 + i;
        m_store->StoreProd5();
        QCOMPARE(d4appendBlank(pur), 0);
        m_store->purchase = {};
        m_store->purchase.PURProd = m_store->product.PrID;
        // 28 December has a two-digit month and day, which gives each date format its longest
        // form.
        m_store->purchase.PURDate = core::dayFromDate(QDate(2026, 12, 28));
        m_store->purchase.PURQty = -999999.99;
        m_store->purchase.PURCost = -99999999.99;
        m_store->StorePur5();
    }
    DATA4 *cust = m_store->data(TableId::CUST6);
    // One customer whose last name, first name and note fill the 34, 13 and 34 characters the
    // customer row expects.
    QCOMPARE(d4appendBlank(cust), 0);
    m_store->customer = {};
    m_store->customer.last = QString(34, QLatin1Char('W'));
    m_store->customer.first = QString(13, QLatin1Char('W'));
    m_store->customer.note = QString(34, QLatin1Char('M'));
    m_store->customer.cuno = 1;
    m_store->StoreCUST6();
    // Each of the three tables has a record 1 to start the list on.
    masters::selectionOf(*m_store, PickTable(table)) = 1;
    QStringList cut;
    int cellsSeen = 0;
    onNextModal([&](QWidget *w) {
        QVERIFY(w);
        QVERIFY(qobject_cast<TPagedPick *>(w));
        auto *rows = child<QTableWidget>(w, "rows");
        const QFontMetricsF cells(rows->font());
        const QFontMetricsF headings(rows->horizontalHeader()->font());
        // The margin is the style's focus-frame horizontal margin plus one, taken on each side.
        // For example, a 100-pixel column with grid and a margin of 3 leaves 100 - 1 - 6 = 93
        // pixels.
        const int textMargin =
            rows->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, rows) + 1;
        QCOMPARE(rows->columnCount(), int(characters.size()));
        for (int c = 0; c < rows->columnCount(); ++c) {
            // The grid line takes a pixel of the cell.
            const qreal room = rows->columnWidth(c) - (rows->showGrid() ? 1 : 0) - 2 * textMargin;
            // Headings are measured in the header's font and cells in the table's font, since the
            // two may differ.
            if (headings.horizontalAdvance(rows->horizontalHeaderItem(c)->text()) > room)
                cut << rows->horizontalHeaderItem(c)->text();
            // Each column must hold characters[c] copies of each of '0', 'M' and 'W'. A
            // 10-character column must fit "WWWWWWWWWW" whatever the page shows.
            for (const QChar widest : {QLatin1Char('0'), QLatin1Char('M'), QLatin1Char('W')})
                if (cells.horizontalAdvance(QString(characters[c], widest)) > room)
                    cut << QStringLiteral("%1 x %2").arg(characters[c]).arg(widest);
            for (int r = 0; r < rows->rowCount(); ++r) {
                // Missing or empty cells are skipped. cellsSeen counts the cells measured, so a
                // list that showed no data cannot pass.
                const QString text = rows->item(r, c) ? rows->item(r, c)->text() : QString();
                if (text.isEmpty()) continue;
                ++cellsSeen;
                if (cells.horizontalAdvance(text) > room) cut << text;
            }
        }
        QTest::mouseClick(child<QPushButton>(w, "cancelButton"), Qt::LeftButton);
    });
    m_picker->pickOrCreate(PickTable(table), false);
    QVERIFY(cellsSeen >= 4);
    // The failure message lists each heading, character run or cell that would not fit, joined by
    // " | ".
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
}

// A page shown after the first may hold longer texts than the first did (dates in a short
// format of varying length): its column widens to hold them.
void PickWindowsTest::laterPagesWidenTheirColumns()
{
    m_store->locale = core::Locale::pinned(QStringLiteral("d/M/yyyy"), QLatin1Char('.'));
    QVERIFY(m_store->OpenPur5());
    DATA4 *pur = m_store->data(TableId::Pur5);
    // Records 1 to 10 fall in early January, with i = 9 wrapping back to the 1st, so the first
    // page's dates are eight characters at most. Records 11 and 12 are 30 and 31 December, ten
    // characters.
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(d4appendBlank(pur), 0);
        m_store->purchase = {};
        m_store->purchase.PURProd = QStringLiteral("P");
        m_store->purchase.PURDate = core::dayFromDate(i < 10 ? QDate(2026, 1, 1 + i % 9)
                                                             : QDate(2026, 12, 20 + i));
        m_store->StorePur5();
    }
    m_store->selection.purchase = 1;
    QString firstDate, lastDate;
    bool fits = false;
    onNextModal([&](QWidget *w) {
        QVERIFY(w);
        auto *rows = child<QTableWidget>(w, "rows");
        firstDate = rows->item(0, 1)->text();
        // End moves to the last page, records 3 to 12, so row 9 is record 12 and column 1 its
        // date.
        QTest::keyClick(child<QLineEdit>(w, "seek"), Qt::Key_End);
        lastDate = rows->item(9, 1)->text();
        const int textMargin =
            rows->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, rows) + 1;
        // Room is worked out as in columnsHoldTheirTexts: column width less the grid pixel and the
        // margins on both sides.
        const qreal room = rows->columnWidth(1) - (rows->showGrid() ? 1 : 0) - 2 * textMargin;
        fits = QFontMetricsF(rows->font()).horizontalAdvance(lastDate) <= room;
        QTest::mouseClick(child<QPushButton>(w, "cancelButton"), Qt::LeftButton);
    });
    m_picker->pickOrCreate(PickTable::Purchases, false);
    // The first page opened with "1/1/2026" (eight characters), yet the last page's "31/12/2026"
    // (ten) must still fit its column.
    QCOMPARE(firstDate, QStringLiteral("1/1/2026"));
    QCOMPARE(lastDate, QStringLiteral("31/12/2026"));
    QVERIFY(fits);
}
