// The master-record editors as a user meets them: through their commands, with the real pick
// lists and nested editors, over a real data directory.

#include "MasterRecords.h"
#include "MasterWindows.h"
#include "support/ModalScript.h"
#include "support/Mounts.h"

#include "core/Clock.h"
#include "core/Cp1252.h"
#include "core/Dates.h"
#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "data/Maintenance.h"
#include "labels/LabelDefU.h"
#include "masters/CustomerU.h"
#include "masters/GroupDefU.h"
#include "masters/MoneyBox.h"
#include "masters/MultGroupU.h"
#include "masters/PagedPickU.h"
#include "masters/ProdDefU.h"
#include "masters/PurDefU.h"
#include "masters/ShortPickU.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

using data::TableId;
using testsupport::ModalScript;
namespace stdfs = std::filesystem;

namespace {

// Looks up a descendant widget of type T by its objectName. When none is found it prints a warning
// naming both the child and the parent's objectName, then returns null, so the log shows which box
// or button a script expected.
template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qWarning("no child %s in %s", name, qPrintable(w->objectName()));
    return c;
}
// Presses a button through QPushButton::click. That emits clicked as a user's press would, with no
// mouse events, so a disabled button is not pressed.
void click(QWidget *w, const char *button) { child<QPushButton>(w, button)->click(); }
// Types into a line edit the way a user would. Validators, input masks and maxLength all apply to
// each key, so a box that refuses a character or stops at its length shows that in its text
// afterwards.
void type(QWidget *w, const char *box, const QString &text)
{
    auto *e = child<QLineEdit>(w, box);
    // Focus comes first, then selectAll, so the typed text replaces what the box held instead of
    // going in at the cursor. For example, typing "ABC-10" over "abc-1" leaves "ABC-10", not a mix
    // of both.
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}
// Finds a record in a paged list through its seek box, then chooses it.
void seekAndSelect(QWidget *list, const QString &text)
{
    // The seek box positions the paged list on the first match. The select button then opens that
    // record's editor.
    type(list, "seek", text);
    click(list, "selectButton");
}
// Chooses the line of a short list that starts with `text`.
void chooseLine(QWidget *list, const QString &text)
{
    // Every line is checked and each match becomes current, so the last line that starts with
    // `text` wins. If no line matches, the current row is left as it was and the select button is
    // still pressed.
    auto *lines = child<QListWidget>(list, "lines");
    for (int i = 0; i < lines->count(); ++i)
        if (lines->item(i)->text().startsWith(text))
            lines->setCurrentRow(i);
    click(list, "selectButton");
}

} // namespace

// Qt Test class: each private slot is a test, and a slot ending in _data supplies the rows of the
// test with the same name. Each test builds its own Program, so no table contents carry over
// between tests.
class EditorWindowsTest : public QObject
{
    Q_OBJECT

    struct Program
    {
        // A fresh temporary directory per Program, holding a copy of the supplied data files. It
        // is declared first, so it is destroyed last, after the store has closed its tables in it.
        QTemporaryDir dir;
        // The tests read what was shown through shown(), as "kind: text" strings, and queue
        // replies with answer and answerText before the command that asks runs.
        core::ScriptedPrompts prompts;
        core::RecordingStatus status;
        // Incremented by the callback handed to the DataStore. A test can assert it stayed 0 to
        // show that an engine error did not end the program.
        int exits = 0;
        // Filled by the help callback given to MasterWindows, one entry per Help press, in order.
        QList<int> helpTopics;
        // Held by pointer so both are built in the constructor once the directory has been filled.
        // Windows is declared after the store, so it is destroyed before it.
        std::unique_ptr<data::DataStore> store;
        std::unique_ptr<MasterWindows> windows;

        Program()
        {
            // Copies each file of the supplied data directory into the temporary one, so the
            // commands write only to the copies.
            for (auto &e : stdfs::directory_iterator(QUILLORY_SUPPLIED_DATA))
                stdfs::copy_file(e.path(), stdfs::path(dir.path().toStdString()) / e.path().filename());
            store = std::make_unique<data::DataStore>(dir.path(), prompts, [this] { ++exits; });
            // Pins the date pattern and the decimal separator. The date, quantity and money texts
            // compared below therefore do not depend on the machine's locale.
            store->locale = core::Locale::pinned(QStringLiteral("M/d/yy"), QLatin1Char('.'));
            // The engine is started before the indexes are rebuilt over the copied tables, and
            // both happen before any window exists.
            store->startEngine();
            data::RebuildIndexes(*store, status, true);
            windows = std::make_unique<MasterWindows>(
                *store, status, [this](int topic) { helpTopics << topic; }, nullptr);
        }
        // Closes every table before the members go, while the temporary directory still exists.
        ~Program() { store->closeAll(); }
        // Opens `id`, lets `fill` add records, closes all.
        template <class Fill> void with(TableId id, Fill fill)
        {
            QVERIFY(store->open(id));
            fill(*store);
            store->closeAll();
        }
        // Opens the table, counts its records and closes all tables. Calling it while a test has
        // tables open closes those tables as well.
        long count(TableId id)
        {
            store->open(id);
            const long n = d4recCountDo(store->data(id));
            store->closeAll();
            return n;
        }
        // Goes to record number `recno` (1 is the first) and reads the field as Latin-1. The trim
        // removes padding, so a cuno stored as "     1" compares equal to "1". Like count, it
        // closes all tables afterwards.
        QString field(TableId id, long recno, const char *name)
        {
            store->open(id);
            d4go(store->data(id), recno);
            const QString text = QString::fromLatin1(f4str(d4field(store->data(id), name))).trimmed();
            store->closeAll();
            return text;
        }
    };

private slots:
    // The clock is static because Clock keeps only a pointer to it; it must outlive every test.
    // New purchases are dated from it, which is why they expect 14 March 2026.
    void initTestCase()
    {
        static core::FixedClock clock(QDate(2026, 3, 14));
        core::Clock::setCurrent(&clock);
    }

    // The first customer of an empty table: the list offers only New; the customer cannot be
    // saved without a group, gets one from the group list, and is numbered 1.
    void firstCustomerGetsNumberOneAndNeedsAGroup()
    {
        Program p;
        p.with(TableId::GROUPS, [](data::DataStore &s) { testsupport::addGroup(s, 1, "Retail"); });
        // Each `then` step handles the next modal window of the named class, in the order listed.
        // After the command returns, done() tells whether every step ran, and failure() explains
        // why not.
        ModalScript script;
        script.then("TPagedPick", [](QWidget *list) {
                  // With no customers in the table the list has nothing to select, so only New can
                  // go on.
                  QVERIFY(!child<QPushButton>(list, "selectButton")->isEnabled());
                  click(list, "newButton");
              })
            .then("TCustomer", [&p](QWidget *editor) {
                // A new customer shows number 0, padded to six characters. The stored number is
                // assigned at the save, as the checks after the command show.
                QCOMPARE(child<QLineEdit>(editor, "cuno")->text(), QStringLiteral("     0"));
                type(editor, "last", "Smith");
                click(editor, "BtnSave");
                QCOMPARE(p.prompts.shown().value(0),
                         QStringLiteral("information: Please Select Customer Group"));
                // The refused save leaves the editor open with its text, so the script can go on
                // to choose a group in the same window.
                QVERIFY(editor->isVisible());
                click(editor, "BtnGroup");
            })
            .then("TShortPick", [](QWidget *groups) { chooseLine(groups, "Retail"); })
            .then("TCustomer", [](QWidget *editor) {
                QCOMPARE(child<QLineEdit>(editor, "group")->text(), QStringLiteral("Retail"));
                click(editor, "BtnSave");
            })
            .then("TPagedPick", [](QWidget *list) { click(list, "cancelButton"); });
        // Runs the command's whole loop: list, editor, group list, editor, list. It returns once
        // the last step cancels the list.
        p.windows->editCustomers();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(p.count(TableId::CUST6), 1L);
        QCOMPARE(p.field(TableId::CUST6, 1, "cuno"), QStringLiteral("1"));
        QCOMPARE(p.field(TableId::CUST6, 1, "last"), QStringLiteral("Smith"));
        // ngroup holds the group's number (1 for Retail), while the editor showed its name.
        QCOMPARE(p.field(TableId::CUST6, 1, "ngroup"), QStringLiteral("1"));
    }

    // Cancel in the editor of a new customer ends the command's loop; nothing is stored.
    void cancelOnANewCustomerEndsTheLoop()
    {
        Program p;
        ModalScript script;
        script.then("TPagedPick", [](QWidget *list) { click(list, "newButton"); })
            .then("TCustomer", [](QWidget *editor) {
                type(editor, "last", "Nobody");
                click(editor, "BtnCancel");
            });
        p.windows->editCustomers();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(p.count(TableId::CUST6), 0L);
        // After a cancel the customer selection is -1, not 0, which is the value the direct-run
        // tests use to open a new record.
        QCOMPARE(p.store->selection.customer, -1);
    }

    // Rows: ordering by name gives captions "Address" and an empty second caption; ordering by
    // company gives "Company" and "Address".
    void captionsFollowTheOrderingMode_data()
    {
        QTest::addColumn<bool>("byName");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("by name") << true << "Address" << "";
        QTest::newRow("by company") << false << "Company" << "Address";
    }
    void captionsFollowTheOrderingMode()
    {
        QFETCH(bool, byName);
        QFETCH(QString, first);
        QFETCH(QString, second);
        Program p;
        // Set before the editor runs, so the captions it shows follow this row's mode.
        p.store->settings.ByCust = byName;
        // The editor is run directly, without a command, so its tables are opened by hand.
        // Selection 0 opens it on a new record.
        QVERIFY(p.store->OpenCUST6() && p.store->OpenGROUPS());
        p.store->selection.customer = 0;
        ModalScript script;
        script.then("TCustomer", [&](QWidget *) {
            // The script's widget argument is unused; the captions are read through the editor
            // object that MasterWindows owns.
            TCustomer &editor = p.windows->customerEditor();
            QCOMPARE(editor.addressCaption(1)->text(), first);
            QCOMPARE(editor.addressCaption(2)->text(), second);
            click(&editor, "BtnCancel");
        });
        p.windows->customerEditor().run();
        QVERIFY2(script.done(), qPrintable(script.failure()));
    }

    // Enter in a single-line box moves on (from the last one into the comments) and never
    // saves; text that the tables cannot hold is refused by name; a customer whose group is gone
    // shows none and must choose one.
    void customerEditorKeysAndRefusals()
    {
        Program p;
        long recno = 0;
        p.with(TableId::CUST6, [&](data::DataStore &s) {
            // Group 7 is never added, so the editor shows an empty group box and the save asks for
            // a group.
            recno = testsupport::addCustomer(s, 1, "Orphan", 7);
        });
        QVERIFY(p.store->OpenCUST6() && p.store->OpenGROUPS());
        p.store->selection.customer = int(recno);
        ModalScript script;
        script.then("TCustomer", [&p](QWidget *editor) {
            QCOMPARE(child<QLineEdit>(editor, "group")->text(), QString());
            auto *note = child<QLineEdit>(editor, "note");
            note->setFocus();
            // Return in the last single-line box moves the focus into the comments. The editor
            // stays visible, so no save happened.
            QTest::keyClick(note, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), child<QPlainTextEdit>(editor, "comments"));
            QVERIFY(editor->isVisible());
            click(editor, "BtnSave");
            QCOMPARE(p.prompts.shown().value(0),
                     QStringLiteral("information: Please Select Customer Group"));
            p.store->customer.ngroup = 1;  // as if chosen; the check below comes first
            // A check mark has no single-byte code page form, so the save is refused with a
            // message naming the character and the field's caption.
            child<QLineEdit>(editor, "last")->setText(QStringLiteral("Tick ✓"));
            click(editor, "BtnSave");
            QCOMPARE(p.prompts.shown().value(1),
                     QStringLiteral("warning: The character \"✓\" in \"Last Name\" cannot be "
                                    "stored. Please remove or replace it."));
            click(editor, "BtnCancel");
        });
        // run returns the editor's outcome. Here Cancel after two refused saves yields Cancelled.
        QCOMPARE(p.windows->customerEditor().run(), int(masters::RecordEditor::Cancelled));
        QVERIFY2(script.done(), qPrintable(script.failure()));
        p.store->closeAll();
        QCOMPARE(p.field(TableId::CUST6, recno, "last"), QStringLiteral("Orphan"));
        // The group set in the record buffer before the cancel was not written back: the record
        // still holds 7.
        QCOMPARE(p.field(TableId::CUST6, recno, "ngroup"), QStringLiteral("7"));
    }

    // Deleting a group: choosing the same group as target does nothing; choosing another moves
    // every member, deleted ones too, and the command packs GROUPS.
    void deletingAGroupMovesItsCustomers()
    {
        Program p;
        p.with(TableId::GROUPS, [](data::DataStore &s) {
            testsupport::addGroup(s, 1, "Retail");
            testsupport::addGroup(s, 2, "Trade");
        });
        p.with(TableId::CUST6, [](data::DataStore &s) {
            // A and B are in Trade, C is in Retail, and B is marked deleted right away. This
            // checks that deleted members move too.
            testsupport::addCustomer(s, 1, "A", 2);
            const long gone = testsupport::addCustomer(s, 2, "B", 2);
            testsupport::addCustomer(s, 3, "C", 1);
            testsupport::deleteRecord(s, TableId::CUST6, gone);
        });
        // One OK answer is queued for each "Move Customers" prompt, since each delete attempt
        // below asks once.
        p.prompts.answer(true);
        p.prompts.answer(true);
        ModalScript script;
        // Script: open Trade and delete it; choose Trade itself as the target, which returns to
        // its editor with nothing changed; delete again and choose Retail, which moves the
        // customers; then leave the group list.
        script.then("TShortPick", [](QWidget *list) { chooseLine(list, "Trade"); })
            .then("TGroupDef", [](QWidget *editor) {
                QCOMPARE(child<QLineEdit>(editor, "nGroup")->text(), QStringLiteral(" 2"));
                click(editor, "BtnDelete");
            })
            .then("TShortPick", [](QWidget *targets) {
                // New is disabled in the target list, so the move can only go to an existing
                // group.
                QVERIFY(!child<QPushButton>(targets, "newButton")->isEnabled());
                chooseLine(targets, "Trade");
            })
            .then("TGroupDef", [](QWidget *editor) { click(editor, "BtnDelete"); })
            .then("TShortPick", [](QWidget *targets) { chooseLine(targets, "Retail"); })
            .then("TShortPick", [](QWidget *list) { click(list, "cancelButton"); });
        p.windows->defineGroups();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        // Both delete attempts asked the same question, so exactly two okcancel prompts appear.
        QCOMPARE(p.prompts.shown().filter(QStringLiteral("okcancel:")),
                 QStringList(2, QStringLiteral("okcancel: Move Customers in Trade to a selected group")));
        QCOMPARE(p.count(TableId::GROUPS), 1L);
        // After the pack only Retail is left, and it is now record 1.
        QCOMPARE(p.field(TableId::GROUPS, 1, "cGroup"), QStringLiteral("Retail"));
        // All three customers, including the deleted B, end in group 1. C was there already.
        for (long r = 1; r <= 3; ++r)
            QCOMPARE(p.field(TableId::CUST6, r, "ngroup"), QStringLiteral("1"));
    }

    void groupChooser()
    {
        Program p;
        p.with(TableId::GROUPS, [](data::DataStore &s) { testsupport::addGroup(s, 4, "Only"); });
        QVERIFY(p.store->OpenGROUPS());
        TMultGroup &chooser = p.windows->groupChooser();
        {
            ModalScript script;
            script.then("TMultGroup", [](QWidget *w) { click(w, "BtnRun"); });
            // With a single group, Run with nothing clicked returns that group.
            QCOMPARE(chooser.choose(), masters::GroupSelection({4}));
            QVERIFY2(script.done(), qPrintable(script.failure()));
        }
        testsupport::addGroup(*p.store, 1, "Another");
        {
            ModalScript script;
            script.then("TMultGroup", [](QWidget *w) { click(w, "BtnRun"); });
            // With two groups and nothing chosen, Run returns an empty selection.
            QCOMPARE(chooser.choose(), masters::GroupSelection());
            QVERIFY2(script.done(), qPrintable(script.failure()));
        }
        {
            ModalScript script;
            script.then("TMultGroup", [](QWidget *w) {
                click(w, "BtnAll");
                click(w, "BtnRun");
            });
            // All, then Run, returns both groups in ascending number order.
            QCOMPARE(chooser.choose(), masters::GroupSelection({1, 4}));
            QVERIFY2(script.done(), qPrintable(script.failure()));
        }
    }

    // IDs are stored upper-cased and unique: a second abc-1 is refused, ABC-10 is not.
    void productIdsThroughTheDefineCommand()
    {
        Program p;
        ModalScript script;
        script.then("TPagedPick", [](QWidget *list) { click(list, "newButton"); })
            .then("TProdDef", [](QWidget *editor) {
                // Typed in lower case and stored as "ABC-1", as the field check at the end shows.
                type(editor, "PrID", "abc-1");
                click(editor, "BtnSave");
            })
            .then("TPagedPick", [](QWidget *list) { click(list, "newButton"); })
            .then("TProdDef", [&p](QWidget *editor) {
                type(editor, "PrID", "abc-1");
                click(editor, "BtnSave");
                // The second "abc-1" collides with "ABC-1" once both are upper-cased. The refusal
                // keeps the editor open, so the same step can retype the ID.
                QCOMPARE(p.prompts.shown().value(0),
                         QStringLiteral("information: Duplicate Product ID's are not allowed"));
                // "ABC-10" starts with "ABC-1" but is a different ID, so it is accepted.
                type(editor, "PrID", "ABC-10");
                click(editor, "BtnSave");
            })
            .then("TPagedPick", [](QWidget *list) { click(list, "cancelButton"); });
        p.windows->defineProducts();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(p.count(TableId::Prod5), 2L);
        QCOMPARE(p.field(TableId::Prod5, 1, "PrID"), QStringLiteral("ABC-1"));
        QCOMPARE(p.field(TableId::Prod5, 2, "PrID"), QStringLiteral("ABC-10"));
    }

    // Deleting a product marks exactly its purchases; the command then packs Prod5 and Pur5.
    void deletingAProductTakesItsPurchases()
    {
        Program p;
        // Day numbers from dayFromDate. The three ABC-1 purchases fall on consecutive days from 5
        // January, and the ABC-10 purchase on the first of them.
        const double day = core::dayFromDate(QDate(2026, 1, 5));
        p.with(TableId::Prod5, [](data::DataStore &s) {
            testsupport::addProduct(s, "ABC-1");
            testsupport::addProduct(s, "ABC-10");
        });
        p.with(TableId::Pur5, [day](data::DataStore &s) {
            for (int i = 0; i < 3; ++i)
                testsupport::addPurchase(s, "ABC-1", day + i);
            testsupport::addPurchase(s, "ABC-10", day);
        });
        ModalScript script;
        // Seeking "ABC-1" lands on ABC-1 itself, not on ABC-10.
        script.then("TPagedPick", [](QWidget *list) { seekAndSelect(list, "ABC-1"); })
            .then("TProdDef", [](QWidget *editor) { click(editor, "BtnDelete"); })
            .then("TPagedPick", [](QWidget *list) { click(list, "cancelButton"); });
        p.windows->defineProducts();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(p.count(TableId::Prod5), 1L);
        QCOMPARE(p.field(TableId::Prod5, 1, "PrID"), QStringLiteral("ABC-10"));
        // Only the ABC-10 purchase survives. Purchases whose product only starts with "ABC-1" are
        // kept.
        QCOMPARE(p.count(TableId::Pur5), 1L);
        QCOMPARE(p.field(TableId::Pur5, 1, "PURProd"), QStringLiteral("ABC-10"));
        // No pack is left waiting, because the command packed both tables before it returned.
        QVERIFY(!p.store->packPending);
    }

    // The money box: the separator normalises and selects the decimals; a minus is red; a
    // lone minus cannot be saved.
    void moneyBoxInTheProductEditor()
    {
        Program p;
        QVERIFY(p.store->OpenProd5());
        p.store->selection.product = 0;
        ModalScript script;
        script.then("TProdDef", [&p](QWidget *editor) {
            auto *price = child<MoneyBox>(editor, "UPrice");
            QCOMPARE(price->mask(), QStringLiteral("!#####.99;1;_"));
            price->setFocus();
            price->selectAll();
            // Typing the separator fills in the decimals. "12." becomes "   12.00" with "00"
            // selected, so the next digit replaces them: "5" gives "   12.5".
            QTest::keyClicks(price, "12.");
            QCOMPARE(price->text(), QStringLiteral("   12.00"));
            QCOMPARE(price->selectedText(), QStringLiteral("00"));
            QTest::keyClicks(price, "5");
            QCOMPARE(price->text(), QStringLiteral("   12.5"));
            price->selectAll();
            QTest::keyClicks(price, "-5");
            QVERIFY(price->isRed());
            // Moving the focus to another box formats the value, so "-5" becomes "   -5.00", and
            // it stays red.
            child<QLineEdit>(editor, "RCode")->setFocus();
            QCOMPARE(price->text(), QStringLiteral("   -5.00"));
            QVERIFY(price->isRed());
            // A product ID is given, so the only thing that can refuse the save below is the lone
            // minus in the price.
            type(editor, "PrID", "X1");
            price->setFocus();
            price->selectAll();
            QTest::keyClicks(price, "-");
            click(editor, "BtnSave");
            QCOMPARE(p.prompts.shown().last(),
                     QStringLiteral("warning: '-' is not a valid floating point value"));
            QVERIFY(editor->isVisible());
            click(editor, "BtnCancel");
        });
        p.windows->productEditor().run();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        // The tables are still open after run, so the record count is read directly instead of
        // through count(), which would close them. Zero means the refused save and the cancel
        // appended nothing.
        QCOMPARE(d4recCountDo(p.store->data(TableId::Prod5)), 0L);
    }

    // A purchase switches its product's "Inventory Item" flag on only when "Product" was
    // pressed before the save.
    void purchaseSaveSwitchesInventoryOnlyAfterProduct()
    {
        Program p;
        p.with(TableId::Prod5, [](data::DataStore &s) { testsupport::addProduct(s, "P1"); });
        p.with(TableId::Pur5, [](data::DataStore &s) {
            // The existing purchase of P1 has quantity 4. The script changes it to 6.
            testsupport::addPurchase(s, "P1", core::dayFromDate(QDate(2026, 2, 1)), 4);
        });
        // Reads P1's "Inventory Item" flag from the open table in the middle of the command,
        // between two saves.
        auto inventoryFlag = [&p] {
            DATA4 *prod = p.store->data(TableId::Prod5);
            d4go(prod, 1);
            return f4true(d4field(prod, "lInven")) != 0;
        };
        // Starts true, so the check after the command fails unless the lambda actually ran and
        // read false.
        bool flagAfterPlainSave = true;
        ModalScript script;
        // A product chosen in an editor that was then cancelled is not the next editor's.
        script.then("TPagedPick", [](QWidget *list) { click(list, "selectButton"); })
            .then("TPurDef", [](QWidget *editor) { click(editor, "BtnProduct"); })
            .then("TPagedPick", [](QWidget *products) { click(products, "selectButton"); })
            .then("TPurDef", [](QWidget *editor) { click(editor, "BtnCancel"); })
            .then("TPagedPick", [](QWidget *list) { click(list, "selectButton"); })
            .then("TPurDef", [](QWidget *editor) {
                type(editor, "PURQty", "6");
                click(editor, "BtnSave");
            })
            .then("TPagedPick", [&](QWidget *list) {
                // The save without pressing Product left the flag off, even though Product had
                // been pressed in the earlier, cancelled editor.
                flagAfterPlainSave = inventoryFlag();
                click(list, "selectButton");
            })
            .then("TPurDef", [](QWidget *editor) { click(editor, "BtnProduct"); })
            .then("TPagedPick", [](QWidget *products) { click(products, "selectButton"); })
            .then("TPurDef", [](QWidget *editor) {
                // The product chosen through Product is shown before the save that switches the
                // flag on.
                QCOMPARE(child<QLineEdit>(editor, "PURProd")->text(), QStringLiteral("P1"));
                click(editor, "BtnSave");
            })
            .then("TPagedPick", [](QWidget *list) { click(list, "cancelButton"); });
        p.windows->editPurchases();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QVERIFY(!flagAfterPlainSave);
        QCOMPARE(p.field(TableId::Prod5, 1, "lInven"), QStringLiteral("T"));
        // The quantity typed as "6" is stored with two decimals.
        QCOMPARE(p.field(TableId::Pur5, 1, "PURQty"), QStringLiteral("6.00"));
    }

    // A new purchase opens dated today with nothing in it, and needs a product.
    void newPurchaseDefaults()
    {
        Program p;
        QVERIFY(p.store->OpenPur5() && p.store->OpenProd5());
        p.store->selection.purchase = 0;
        ModalScript script;
        script.then("TPurDef", [&p](QWidget *) {
            TPurDef &editor = p.windows->purchaseEditor();
            // A new purchase is dated from the fixed clock set in initTestCase.
            QCOMPARE(editor.dateBox()->date(), QDate(2026, 3, 14));
            QCOMPARE(editor.quantityBox()->text(), QStringLiteral("      0.00"));
            QCOMPARE(editor.costBox()->text(), QStringLiteral("        0.00"));
            // Delete is disabled because a new record has nothing to delete yet.
            QVERIFY(!editor.deleteButton()->isEnabled());
            click(&editor, "BtnSave");
            QCOMPARE(p.prompts.shown().value(0),
                     QStringLiteral("information: Product Selection Required."));
            click(&editor, "BtnCancel");
        });
        p.windows->purchaseEditor().run();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        // As with customers, Cancel leaves the purchase selection at -1.
        QCOMPARE(p.store->selection.purchase, -1);
    }

    // Label forms: a new stock starts with one label across and zero measures; Cancel on it
    // ends the loop; a saved one is listed.
    void labelForms()
    {
        Program p;
        ModalScript script;
        script.then("TShortPick", [](QWidget *list) { click(list, "newButton"); })
            .then("TLabelDef", [&p](QWidget *) {
                TLabelDef &editor = p.windows->labelEditor();
                // Delete is hidden, not only disabled, on a new label form.
                QVERIFY(!editor.deleteButton()->isVisible());
                QCOMPARE(editor.acrossBox()->text(), QStringLiteral("1"));
                QCOMPARE(editor.measureBox(0)->text(), QStringLiteral("   0.000"));
                editor.measureBox(0)->setFocus();
                editor.measureBox(0)->selectAll();
                // Measures work like money boxes but with three decimals: "3." becomes "   3.000".
                QTest::keyClicks(editor.measureBox(0), "3.");
                QCOMPARE(editor.measureBox(0)->text(), QStringLiteral("   3.000"));
                click(&editor, "BtnSave");
                QCOMPARE(p.prompts.shown().value(0),
                         QStringLiteral("information: Please fill in label name."));
                // Cancel on a new form ends the labelForms loop. That is why this script has no
                // later list step.
                click(&editor, "BtnCancel");
            });
        p.windows->labelForms();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(p.count(TableId::LABELS), 0L);

        ModalScript again;
        again.then("TShortPick", [](QWidget *list) { click(list, "newButton"); })
            .then("TLabelDef", [](QWidget *editor) {
                type(editor, "Name", "Address 3x10");
                type(editor, "NAcross", "3");
                click(editor, "BtnSave");
            })
            .then("TShortPick", [](QWidget *list) {
                // The saved form is the only line in the list.
                QCOMPARE(child<QListWidget>(list, "lines")->count(), 1);
                click(list, "cancelButton");
            });
        p.windows->labelForms();
        QVERIFY2(again.done(), qPrintable(again.failure()));
        QCOMPARE(p.field(TableId::LABELS, 1, "Name"), QStringLiteral("Address 3x10"));
        QCOMPARE(p.field(TableId::LABELS, 1, "NAcross"), QStringLiteral("3"));
    }

    // Another program holds the customer table while a customer is saved: one message, the
    // editor stays open with the edit; once the table is free the save goes through, and the
    // error shown earlier does not make the next command's opens fail.
    void engineErrorKeepsTheEditAndIsCleared()
    {
        Program p;
        p.with(TableId::GROUPS, [](data::DataStore &s) { testsupport::addGroup(s, 1, "Retail"); });
        p.with(TableId::CUST6, [](data::DataStore &s) { testsupport::addCustomer(s, 1, "Smith"); });
        const QString table = p.dir.filePath(QStringLiteral("CUST6.dbf"));
        QVERIFY(QFile::exists(table));
        QStringList shownWhileHeld;
        bool stayedOpen = false;
        QString kept;
        ModalScript script;
        script.then("TPagedPick", [](QWidget *list) { click(list, "selectButton"); })
            .then("TCustomer", [&](QWidget *editor) {
                // A separate descriptor holds a shared, non-blocking flock on the customer table,
                // so the store's save fails while it is held.
                const int holder = ::open(QFile::encodeName(table).constData(), O_RDONLY);
                QVERIFY(holder >= 0);
                QCOMPARE(::flock(holder, LOCK_SH | LOCK_NB), 0);
                type(editor, "last", "Jones");
                click(editor, "BtnSave");
                // The prompts are captured right after the failed save, before the lock is
                // released.
                shownWhileHeld = p.prompts.shown();
                stayedOpen = editor->isVisible();
                kept = child<QLineEdit>(editor, "last")->text();
                ::close(holder);
                // The second Save is pressed only if the editor is still visible, so a closed
                // editor is not clicked. The checks below report what happened.
                if (stayedOpen)
                    click(editor, "BtnSave");
            })
            .then("TPagedPick", [](QWidget *list) { click(list, "cancelButton"); });
        p.windows->editCustomers();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(shownWhileHeld.size(), 1);
        // The single message carries the engine's error code -50.
        QVERIFY2(shownWhileHeld[0].startsWith(QStringLiteral("information: Data file error -50:")),
                 qPrintable(shownWhileHeld[0]));
        QVERIFY(stayedOpen);
        QCOMPARE(kept, QStringLiteral("Jones"));
        QCOMPARE(p.field(TableId::CUST6, 1, "last"), QStringLiteral("Jones"));

        ModalScript next;
        next.then("TShortPick", [](QWidget *list) { click(list, "cancelButton"); });
        // A later command whose opens would fail with a leftover error would show more prompts or
        // call the exit callback. Both are checked to be unchanged.
        p.windows->defineGroups();
        QVERIFY2(next.done(), qPrintable(next.failure()));
        QCOMPARE(p.exits, 0);
        QCOMPARE(p.prompts.shown().size(), 1);
    }

    // A table on a read-only disk: the append fails for real and the editor says so and stays.
    void appendFailureIsReported_data()
    {
        // One row per editor: the customer and group saves each report their own append-failure
        // text.
        QTest::addColumn<bool>("groups");
        QTest::addColumn<QString>("message");
        QTest::newRow("customer") << false << "Unable to Append record . . Please try again.";
        QTest::newRow("group") << true << "Unable to add record at this time. Please try later.";
    }
    void appendFailureIsReported()
    {
        QFETCH(bool, groups);
        QFETCH(QString, message);
        Program p;
        p.with(TableId::GROUPS, [](data::DataStore &s) { testsupport::addGroup(s, 1, "Retail"); });
        testsupport::Mounts mounts(p.dir.path().toStdString());
        // bindReadOnly returns an errno value: 0 on success, otherwise the row is skipped with
        // strerror's text.
        if (const int e = mounts.bindReadOnly())
            QSKIP(qPrintable(QStringLiteral("cannot mount read-only here: %1").arg(std::strerror(e))));
        bool stayedOpen = false;
        ModalScript script;
        // The group editor can save right after a name. The customer editor needs a group chosen
        // first, or its save is refused before any append.
        if (groups) {
            script.then("TShortPick", [](QWidget *list) { click(list, "newButton"); })
                .then("TGroupDef", [&](QWidget *editor) {
                    type(editor, "cGroup", "Trade");
                    click(editor, "BtnSave");
                    stayedOpen = editor->isVisible();
                    click(editor, "BtnCancel");
                });
        } else {
            script.then("TPagedPick", [](QWidget *list) { click(list, "newButton"); })
                .then("TCustomer", [](QWidget *editor) {
                    type(editor, "last", "Smith");
                    click(editor, "BtnGroup");
                })
                .then("TShortPick", [](QWidget *list) { chooseLine(list, "Retail"); })
                .then("TCustomer", [&](QWidget *editor) {
                    click(editor, "BtnSave");
                    stayedOpen = editor->isVisible();
                    click(editor, "BtnCancel");
                });
        }
        if (groups)
            p.windows->defineGroups();
        else
            p.windows->editCustomers();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QVERIFY(stayedOpen);
        // On failure, every shown prompt is printed joined by " | ".
        QVERIFY2(p.prompts.shown().contains(QStringLiteral("information: ") + message),
                 qPrintable(p.prompts.shown().join(QStringLiteral(" | "))));
    }

    // The refusals of a blank name and a blank product ID; an unchanged product ID is no
    // duplicate of itself; a deleted customer saved again is recalled.
    void blankNamesAndUnchangedIds()
    {
        Program p;
        long gone = 0;
        p.with(TableId::GROUPS, [](data::DataStore &s) { testsupport::addGroup(s, 1, "Retail"); });
        p.with(TableId::CUST6, [&](data::DataStore &s) {
            // The customer is added and marked deleted at once. The last part of this test saves
            // it again.
            gone = testsupport::addCustomer(s, 1, "Gone");
            testsupport::deleteRecord(s, TableId::CUST6, gone);
        });
        p.with(TableId::Prod5, [](data::DataStore &s) { testsupport::addProduct(s, "KEEP"); });
        ModalScript groups;
        groups.then("TShortPick", [](QWidget *list) { click(list, "newButton"); })
            .then("TGroupDef", [&p](QWidget *editor) {
                // A name of three spaces counts as blank.
                type(editor, "cGroup", "   ");
                click(editor, "BtnSave");
                QCOMPARE(p.prompts.shown().value(0), QStringLiteral("information: Can't Save Blank Name"));
                QVERIFY(editor->isVisible());
                click(editor, "BtnCancel");
            });
        p.windows->defineGroups();
        QVERIFY2(groups.done(), qPrintable(groups.failure()));
        QCOMPARE(p.count(TableId::GROUPS), 1L);

        ModalScript products;
        products.then("TPagedPick", [](QWidget *list) { click(list, "newButton"); })
            .then("TProdDef", [&p](QWidget *editor) {
                click(editor, "BtnSave");
                // Index 1, because the blank-group refusal above is still prompt 0.
                QCOMPARE(p.prompts.shown().value(1),
                         QStringLiteral("information: Blank Product ID not allowed"));
                click(editor, "BtnCancel");
            });
        p.windows->defineProducts();
        QVERIFY2(products.done(), qPrintable(products.failure()));
        ModalScript same;
        // Selects KEEP, the only product, and saves it with a new description. Its unchanged ID
        // must not count as a duplicate of itself.
        same.then("TPagedPick", [](QWidget *list) { click(list, "selectButton"); })
            .then("TProdDef", [](QWidget *editor) {
                type(editor, "PDesc", "Changed");
                click(editor, "BtnSave");
            })
            .then("TPagedPick", [](QWidget *list) { click(list, "cancelButton"); });
        p.windows->defineProducts();
        QVERIFY2(same.done(), qPrintable(same.failure()));
        // No new prompt, so there was no duplicate refusal.
        QCOMPARE(p.prompts.shown().size(), 2);
        QCOMPARE(p.field(TableId::Prod5, 1, "PDesc"), QStringLiteral("Changed"));

        QVERIFY(p.store->OpenCUST6() && p.store->OpenGROUPS());
        // The deleted customer's record number is selected, so the editor opens on it directly.
        p.store->selection.customer = int(gone);
        ModalScript recall;
        recall.then("TCustomer", [](QWidget *editor) { click(editor, "BtnSave"); });
        QCOMPARE(p.windows->customerEditor().run(), int(masters::RecordEditor::Saved));
        QVERIFY2(recall.done(), qPrintable(recall.failure()));
        // The save recalled the record: the current CUST6 record is no longer marked deleted.
        QVERIFY(!d4deleted(p.store->data(TableId::CUST6)));
        p.store->closeAll();
    }

    // Each editor's Help button opens its own topic.
    void helpButtonsOpenTheirTopics()
    {
        Program p;
        struct Case
        {
            const char *editor;
            int topic;
            std::function<void()> run;
        };
        // The topic each editor must report, paired with a direct call of that editor's run.
        const Case cases[] = {
            {"TCustomer", 410, [&] { p.windows->customerEditor().run(); }},
            {"TGroupDef", 420, [&] { p.windows->groupEditor().run(); }},
            {"TProdDef", 430, [&] { p.windows->productEditor().run(); }},
            {"TPurDef", 450, [&] { p.windows->purchaseEditor().run(); }},
            {"TLabelDef", 640, [&] { p.windows->labelEditor().run(); }},
        };
        for (const Case &c : cases) {
            // All five tables are opened again for each case, because the previous case ended with
            // closeAll.
            for (TableId id : {TableId::CUST6, TableId::GROUPS, TableId::Prod5, TableId::Pur5,
                               TableId::LABELS})
                QVERIFY(p.store->open(id));
            // A default selection for each case. Help topics are cleared so that exactly one press
            // is counted per editor.
            p.store->selection = {};
            p.helpTopics.clear();
            ModalScript script;
            script.then(c.editor, [](QWidget *editor) {
                click(editor, "BtnHelp");
                click(editor, "BtnCancel");
            });
            c.run();
            QVERIFY2(script.done(), qPrintable(script.failure()));
            QCOMPARE(p.helpTopics, QList<int>{c.topic});
            p.store->closeAll();
        }
    }

    // A box takes no more than its field keeps: the e-mail box stops at 59, and what it
    // shows is what is stored.
    void boxesTakeWhatIsStored()
    {
        Program p;
        p.with(TableId::GROUPS, [](data::DataStore &s) { testsupport::addGroup(s, 1, "Retail"); });
        p.with(TableId::CUST6, [](data::DataStore &s) { testsupport::addCustomer(s, 1, "Smith"); });
        QVERIFY(p.store->OpenCUST6() && p.store->OpenGROUPS());
        p.store->selection.customer = 1;
        QString shown;
        ModalScript script;
        script.then("TCustomer", [&](QWidget *editor) {
            // Seventy characters are typed, and the box stops at 59.
            type(editor, "email", QString(70, QLatin1Char('e')));
            shown = child<QLineEdit>(editor, "email")->text();
            click(editor, "BtnSave");
        });
        p.windows->customerEditor().run();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        p.store->closeAll();
        QCOMPARE(shown.size(), 59);
        QCOMPARE(p.field(TableId::CUST6, 1, "email"), shown);
        // Every text box of every editor, against its field.
        const struct
        {
            QWidget *editor;
            TableId table;
        } editors[] = {{&p.windows->customerEditor(), TableId::CUST6},
                       {&p.windows->groupEditor(), TableId::GROUPS},
                       {&p.windows->productEditor(), TableId::Prod5},
                       {&p.windows->labelEditor(), TableId::LABELS}};
        int checked = 0;
        for (const auto &e : editors) {
            const data::TableDef &def = data::tableDef(e.table);
            for (QLineEdit *box : e.editor->findChildren<QLineEdit *>()) {
                // Boxes are matched to fields by objectName. A box whose name is no field, or
                // names a non-character field, is skipped.
                const int i = def.fieldIndex(box->objectName().toLatin1().constData());
                if (i < 0 || def.fields[size_t(i)].type != 'C') continue;
                ++checked;
                // A character field longer than 59 still gets a box that takes 59, so a box takes
                // the smaller of the two.
                const int kept = std::min(def.fields[size_t(i)].length, 59);
                QVERIFY2(box->maxLength() == kept,
                         qPrintable(QStringLiteral("%1 takes %2, keeps %3")
                                        .arg(box->objectName()).arg(box->maxLength()).arg(kept)));
            }
        }
        // The character boxes found: 12 in the customer editor, 1 in the group editor, 4 in the
        // product editor and 1 in the label editor.
        QCOMPARE(checked, 12 + 1 + 4 + 1);
    }

    // Typing into a money box however it got the focus; keys it cannot take are refused
    // where the user sees it, and the separator on no number gives the conversion message.
    void moneyBoxTypingAfterAClickAndRefusals()
    {
        Program p;
        QVERIFY(p.store->OpenProd5());
        p.store->selection.product = 0;
        QStringList refused;
        ModalScript script;
        script.then("TProdDef", [&](QWidget *editor) {
            auto *price = child<MoneyBox>(editor, "UPrice");
            QObject::connect(price, &MoneyBox::refused, price,
                             [&](const QString &key) { refused << key; });
            child<QLineEdit>(editor, "PrID")->setFocus();
            // Focus arrives by a click near the left edge, not through setFocus. Typing "7." still
            // gives "    7.00", as it did with a selected box.
            QTest::mouseClick(price, Qt::LeftButton, {}, QPoint(4, price->height() / 2));
            QVERIFY(price->hasFocus());
            QTest::keyClicks(price, "7.");
            QCOMPARE(price->text(), QStringLiteral("    7.00"));
            price->selectAll();
            QTest::keyClicks(price, "12,");
            QVERIFY(QToolTip::isVisible());
            // The decimal separator is '.', so a comma is refused with a tooltip at the box.
            QCOMPARE(QToolTip::text(), QStringLiteral("\",\" cannot be typed here"));
            QTest::keyClicks(price, "50");
            // Digits after the refused comma carry on the number: "12", then "50", gives "1250".
            QCOMPARE(price->text(), QStringLiteral("1250"));
            price->selectAll();
            QTest::keyClicks(price, "a123456");
            // "a" is refused, and "6" is refused after five digits, so "a123456" leaves "12345".
            QCOMPARE(price->text(), QStringLiteral("12345"));
            QCOMPARE(refused, (QStringList{",", "a", "6"}));
            price->selectAll();
            QTest::keyClicks(price, "-.");
            // The separator typed after a lone minus has no number to convert, so the warning
            // appears at once, without a save.
            QCOMPARE(p.prompts.shown().value(0),
                     QStringLiteral("warning: '-' is not a valid floating point value"));
            price->setValue(0);
            click(editor, "BtnCancel");
        });
        p.windows->productEditor().run();
        QVERIFY2(script.done(), qPrintable(script.failure()));
    }

    // Enter in the date box moves on in one press; Enter on a focused button presses it, and
    // no button is pressed by Enter from elsewhere.
    void enterInTheDateBoxAndOnButtons()
    {
        Program p;
        p.with(TableId::Prod5, [](data::DataStore &s) { testsupport::addProduct(s, "P1"); });
        QVERIFY(p.store->OpenPur5() && p.store->OpenProd5());
        p.store->selection.purchase = 0;
        QWidget *afterDate = nullptr;
        ModalScript script;
        script.then("TPurDef", [&](QWidget *) {
                  TPurDef &editor = p.windows->purchaseEditor();
                  // No button is autoDefault, so Enter in a box presses none of them.
                  for (const QPushButton *b : editor.findChildren<QPushButton *>())
                      QVERIFY2(!b->autoDefault(), qPrintable(b->objectName()));
                  editor.dateBox()->setFocus();
                  // A single Return in the date box moves the focus on. The box it lands on is
                  // checked against the quantity box after the editor closes.
                  QTest::keyClick(editor.dateBox(), Qt::Key_Return);
                  afterDate = QApplication::focusWidget();
                  auto *product = child<QPushButton>(&editor, "BtnProduct");
                  product->setFocus();
                  // Return on a focused button presses it. Here it opens the product list.
                  QTest::keyClick(product, Qt::Key_Return);
              })
            .then("TPagedPick", [](QWidget *products) { click(products, "selectButton"); })
            .then("TPurDef", [](QWidget *editor) {
                QCOMPARE(child<QLineEdit>(editor, "PURProd")->text(), QStringLiteral("P1"));
                click(editor, "BtnCancel");
            });
        p.windows->purchaseEditor().run();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(afterDate, static_cast<QWidget *>(p.windows->purchaseEditor().quantityBox()));
    }

    // The export to a place that cannot be written says so.
    void exportToAnUnwritablePlaceSaysSo()
    {
        Program p;
        p.with(TableId::GROUPS, [](data::DataStore &s) { testsupport::addGroup(s, 1, "Retail"); });
        // The file is placed in a subdirectory that does not exist, so writing it fails.
        const QString path = p.dir.filePath(QStringLiteral("missing/merge.doc"));
        // Queued as the reply to the request for a file name, which only comes after groups are
        // chosen.
        p.prompts.answerText(path);
        ModalScript script;
        script.then("TMultGroup", [](QWidget *w) { click(w, "BtnRun"); });
        p.windows->exportMergeFile();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        // The failure message names the full path given.
        QCOMPARE(p.prompts.shown().last(), QStringLiteral("information: Unable to save to: ") + path);
    }

    // The export: every chosen customer in postal-code order with a heading line; choosing no
    // group asks for no file.
    void exportMergeFile()
    {
        Program p;
        p.with(TableId::GROUPS, [](data::DataStore &s) {
            testsupport::addGroup(s, 1, "Retail");
            testsupport::addGroup(s, 2, "Trade");
        });
        p.with(TableId::CUST6, [](data::DataStore &s) {
            testsupport::addCustomer(s, 1, "North", 1, "90000");
            testsupport::addCustomer(s, 2, "South", 2, "10000");
        });
        ModalScript none;
        none.then("TMultGroup", [](QWidget *w) { click(w, "BtnRun"); });
        p.windows->exportMergeFile();
        QVERIFY2(none.done(), qPrintable(none.failure()));
        // With no group chosen, no file name is asked for and nothing is shown.
        QVERIFY(p.prompts.shown().isEmpty());

        const QString path = p.dir.filePath(QStringLiteral("merge"));
        p.prompts.answerText(path);
        ModalScript all;
        all.then("TMultGroup", [](QWidget *w) {
            click(w, "BtnAll");
            click(w, "BtnRun");
        });
        p.windows->exportMergeFile();
        QVERIFY2(all.done(), qPrintable(all.failure()));
        // The name was given without an extension, and the export adds ".doc".
        QFile file(path + QStringLiteral(".doc"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 4);  // three lines, each ended by CR LF
        QVERIFY(lines[1].startsWith("\t\tSouth\t"));
        QVERIFY(lines[2].startsWith("\t\tNorth\t"));
        // Splitting on LF leaves each line's CR at its end.
        QVERIFY(lines[2].endsWith("\t90000\r"));
        // The export leaves an empty status as its last status entry.
        QCOMPARE(p.status.log().last(), QStringLiteral("status:"));
    }
};

QTEST_MAIN(EditorWindowsTest)
#include "EditorWindowsTest.moc"
