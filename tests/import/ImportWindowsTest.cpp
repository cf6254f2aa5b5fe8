// The import window and the format editor as a user meets them, over a real data directory,
// with the real group list for the group of new customers.

#include "MasterRecords.h"
#include "support/ModalScript.h"

#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "data/Maintenance.h"
#include "import/FmtDefU.h"
#include "import/ImportFormat.h"
#include "import/ImportU.h"
#include "masters/Picker.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>

using data::TableId;
using import::ImportKind;
using testsupport::ModalScript;
namespace stdfs = std::filesystem;

namespace {

template <class T> T *child(QWidget *w, const char *name)
{
    // findChild searches the whole widget tree below w by object name; on no match this returns
    // null and logs a warning naming both the child and the parent's object name, so a renamed
    // widget shows up in the test output.
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qWarning("no child %s in %s", name, qPrintable(w->objectName()));
    return c;
}
void click(QWidget *w, const char *button) { child<QPushButton>(w, button)->click(); }
// Typing goes through real key events after focusing and selecting all, so the text replaces what
// the box held and the box reacts as it would to a user, for example a slot box holding "0" that
// then receives "x".
void type(QWidget *w, const char *box, const QString &text)
{
    auto *e = child<QLineEdit>(w, box);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

// Gathers everything one test needs: a private copy of the supplied tables, the recording prompts
// and status, the store, the picker, the editor context, the format editor and the import window.
// Members are destroyed in reverse order of declaration, so the window goes first and the
// temporary directory goes last, after the tables in it are closed.
struct Program
{
    // The temporary directory is removed along with its copied tables when the Program is
    // destroyed, so no test sees another test's data.
    QTemporaryDir dir;
    core::ScriptedPrompts prompts;
    core::RecordingStatus status;
    // Counts calls of the exit callback handed to the store.
    int exits = 0;
    // Help topics are recorded in the order they are asked for, so a test can compare the exact
    // sequence, such as the editor's 470 before the window's 445.
    QList<int> helpTopics;
    std::unique_ptr<data::DataStore> store;
    std::unique_ptr<masters::Picker> picker;
    std::unique_ptr<masters::EditorContext> context;
    std::unique_ptr<TFmtDef> editor;
    std::unique_ptr<TImport> window;

    // The order of these steps matters: the tables are copied and their indexes rebuilt before
    // anything opens them, and each later object takes references to the earlier ones.
    Program()
    {
        for (auto &e : stdfs::directory_iterator(QUILLORY_SUPPLIED_DATA))
            stdfs::copy_file(e.path(), stdfs::path(dir.path().toStdString()) / e.path().filename());
        // The store keeps the prompts by reference, which lets tests read p.prompts.shown()
        // afterwards to see every message and dialog.
        store = std::make_unique<data::DataStore>(dir.path(), prompts, [this] { ++exits; });
        store->startEngine();
        data::RebuildIndexes(*store, status, true);
        picker = std::make_unique<masters::Picker>(*store, nullptr);
        auto help = [this](int topic) { helpTopics << topic; };
        context = std::make_unique<masters::EditorContext>(
            masters::EditorContext{*store, *picker, help});
        editor = std::make_unique<TFmtDef>(*context);
        // The window is given this same editor, so pressing Add or Edit in the window opens the
        // TFmtDef that the scripts wait for.
        window = std::make_unique<TImport>(*store, *picker, *editor, help);
    }
    // The destructor body runs before any member is destroyed, so the tables are closed while the
    // store and the directory still exist.
    ~Program() { store->closeAll(); }
    // Appends a format whose slots are given as {slot, field}.
    long addFormat(const QString &name, ImportKind kind,
                   std::initializer_list<std::pair<int, int>> slotToField)
    {
        store->OpenImportF();
        // Appending a blank record makes it the current record, so StoreImportF writes the new
        // format into it rather than over another one.
        d4appendBlank(store->data(TableId::ImportF));
        import::ClearFormat(store->importFormat, int(kind));
        store->importFormat.FmtName = name;
        for (auto [slot, field] : slotToField)
            store->importFormat.values[size_t(slot)] = field;
        store->StoreImportF();
        // The record number is read before closeAll, while the new record is still current. Tests
        // compare it with the window's currentFormat().
        const long recno = d4recNo(store->data(TableId::ImportF));
        // All tables are closed so that the window opens them fresh. theThreeMessages also checks
        // that the window leaves ImportF closed.
        store->closeAll();
        return recno;
    }
    QString writeFile(const QByteArray &bytes)
    {
        // Each call writes to the same file name, and opening it WriteOnly truncates it, so an
        // earlier file's lines never remain.
        const QString path = dir.filePath(QStringLiteral("people.csv"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // Runs the window for `kind`, doing `act` in it, which must close it.
    void run(ImportKind kind, std::function<void(TImport *)> act, ModalScript *extra = nullptr)
    {
        // When no outside script is passed, a local one is used. Tests that expect further dialogs
        // pass their own script, so the steps they add inside act join the same queue after the
        // TImport step.
        ModalScript own;
        ModalScript &script = extra ? *extra : own;
        // The TImport step has to be queued before window->run, because run does not return until
        // the window has closed.
        script.then("TImport", [&](QWidget *w) { act(static_cast<TImport *>(w)); });
        window->run(kind);
        QVERIFY2(script.done(), qPrintable(script.failure()));
    }
};

// Returns every combo entry in order, including the placeholder entry shown when no format exists,
// so tests compare the whole list.
QStringList entries(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

// Each slot builds its own Program, so no slot sees the formats, prompts or records of another.
class ImportWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row says whether a customer format exists, what goes into the file box, and the single
    // message expected when Import is pressed.
    void theThreeMessages_data()
    {
        QTest::addColumn<bool>("format");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("no format") << false << QStringLiteral("x")
                                   << QStringLiteral("Click the Add button to create an import "
                                                     "format");
        QTest::newRow("no file name") << true << QStringLiteral("   ")
                                      << QStringLiteral("Click Browse button to select the file "
                                                        "you want to import");
        QTest::newRow("missing file")
            << true << QStringLiteral("/nonexistent/people.csv")
            << QStringLiteral("Import File NOT Found. Click Browse button to select the file you "
                              "want to import");
    }
    // The "no format" row has a file name that is neither blank nor an existing file, yet still
    // gets the Add message. This shows that the format is checked before the file name. The "   "
    // row shows that a name made only of blanks counts as no name.
    void theThreeMessages()
    {
        QFETCH(bool, format);
        QFETCH(QString, file);
        QFETCH(QString, message);
        Program p;
        if (format)
            p.addFormat(QStringLiteral("Mine"), ImportKind::Customers, {{3, 1}});
        // A product format never shows in the customer window.
        p.addFormat(QStringLiteral("Products"), ImportKind::Products, {{1, 1}});
        p.run(ImportKind::Customers, [&](TImport *w) {
            // The placeholder entry appears even though a product format exists, because only
            // formats of the window's kind are listed.
            QCOMPARE(entries(w->formatList()),
                     format ? QStringList{"Mine"} : QStringList{"Click Add to create a format"});
            w->fileBox()->setText(file);
            click(w, "BtnImport");
            click(w, "BtnExit");
        });
        QCOMPARE(p.prompts.shown(), QStringList{QStringLiteral("information: ") + message});
        // Once the window has closed, the format table is not left open.
        QCOMPARE(p.store->data(TableId::ImportF), nullptr);
    }

    void addThenCancelKeepsTheCurrentFormat()
    {
        Program p;
        p.addFormat(QStringLiteral("First"), ImportKind::Customers, {{3, 1}});
        const long second = p.addFormat(QStringLiteral("Second"), ImportKind::Customers, {{3, 2}});
        ModalScript script;
        p.run(ImportKind::Customers, [&](TImport *w) {
            // setCurrentIndex alone does not emit activated, which only fires on user interaction,
            // so the signal is emitted by hand to make the window switch to that format.
            w->formatList()->setCurrentIndex(1);
            emit w->formatList()->activated(1);
            // The current format is identified by record number, here the second record appended.
            QCOMPARE(w->currentFormat(), int(second));
            // The editor step is queued before Add is clicked, since Add opens the editor modally
            // and only returns after it closes.
            script.then("TFmtDef", [](QWidget *e) {
                auto *editor = static_cast<TFmtDef *>(e);
                // A new customer format: every slot 0, delimiter 44, field count 0.
                QCOMPARE(editor->nameBox()->text(), QString());
                for (int slot = 1; slot <= 13; ++slot) {
                    QCOMPARE(editor->slotBox(slot)->text(), QStringLiteral("0"));
                    QVERIFY(!editor->slotBox(slot)->isHidden());
                }
                const QStringList captions{"Title", "First Name", "Last Name", "Address 1",
                                           "Address 2", "City", "State", "Country",
                                           "Zip/Postal Code", "Phone", "Fax", "EMail", "Note"};
                for (int slot = 1; slot <= 13; ++slot)
                    QCOMPARE(editor->slotCaption(slot)->text(), captions[slot - 1]);
                QStringList labels;
                for (QLabel *l : e->findChildren<QLabel *>())
                    labels << l->text();
                for (const char *caption : {"Format Name", "Field", "Number",
                                            "ASCII Value of Delimiter", "9 = Tab", "44 = Comma",
                                            "Total Fields/Record"})
                    QVERIFY2(labels.contains(QLatin1String(caption)), caption);
                QCOMPARE(e->windowTitle(), QStringLiteral("Import Format Definition"));
                QCOMPARE(editor->delimiterBox()->text(), QStringLiteral("44"));
                QCOMPARE(editor->fieldCountBox()->text(), QStringLiteral("0"));
                // The delete button stays hidden for a format that has not yet been saved.
                QVERIFY(editor->deleteButton()->isHidden());
                click(e, "BtnCancel");
            });
            click(w, "BtnAdd");
            // After Cancel, the window's choice and the format buffer still hold Second, whose
            // slot 3 maps to field 2.
            QCOMPARE(w->currentFormat(), int(second));
            QCOMPARE(w->formatList()->currentText(), QStringLiteral("Second"));
            QCOMPARE(p.store->importFormat.values[3], 2);
            click(w, "BtnHelp");
            click(w, "BtnExit");
        }, &script);
        // Only the window's own help was asked for, because the cancelled editor never pressed
        // Help.
        QCOMPARE(p.helpTopics, QList<int>{425});
    }

    void productFormatShowsFourSlotsAndSavesWholeNumbers()
    {
        Program p;
        ModalScript script;
        p.run(ImportKind::Products, [&](TImport *w) {
            script.then("TFmtDef", [](QWidget *e) {
                auto *editor = static_cast<TFmtDef *>(e);
                const QStringList captions{"Product ID", "Description 1", "Description 2",
                                           "List Price"};
                for (int slot = 1; slot <= 13; ++slot) {
                    // A product format shows only slots 1 to 4; the other nine slot boxes are
                    // hidden.
                    QCOMPARE(!editor->slotBox(slot)->isHidden(), slot <= 4);
                    if (slot <= 4)
                        QCOMPARE(editor->slotCaption(slot)->text(), captions[slot - 1]);
                }
                type(e, "FmtName", QStringLiteral("Price list"));
                type(e, "Fld1", QStringLiteral("2"));
                // A letter becomes 0 when the box is left.
                type(e, "Fld2", QStringLiteral("x"));
                type(e, "Fld3", QStringLiteral("3"));
                // This check comes after typing into Fld3, because the letter in Fld2 only turns
                // into 0 once focus has left that box.
                QCOMPARE(editor->slotBox(2)->text(), QStringLiteral("0"));
                type(e, "DELIM", QStringLiteral("9"));
                type(e, "nFields", QStringLiteral("2"));
                click(e, "BtnHelp");
                click(e, "BtnSave");
            });
            click(w, "BtnAdd");
            QCOMPARE(entries(w->formatList()), QStringList{"Price list"});
            QVERIFY(w->currentFormat() > 0);
            click(w, "BtnHelp");
            click(w, "BtnExit");
        }, &script);
        // The editor's help topic comes first because the editor is closed before the window's
        // Help is clicked.
        QCOMPARE(p.helpTopics, (QList<int>{470, 445}));
        QVERIFY(p.store->OpenImportF());
        DATA4 *f = p.store->data(TableId::ImportF);
        // Saving a new format appends exactly one record to the empty format table.
        QCOMPARE(d4recCountDo(f), 1L);
        d4go(f, 1);
        p.store->LoadImportF();
        const auto &v = p.store->importFormat.values;
        QCOMPARE(p.store->importFormat.FmtName.trimmed(), QStringLiteral("Price list"));
        // Slots 1 to 4 hold 2, 0, 3 and 0: the typed 2, the letter stored as 0, the typed 3, and
        // the untouched fourth slot. They are followed by the delimiter 9 and the field count 2.
        QCOMPARE((std::vector<int>{v[0], v[1], v[2], v[3], v[4], v[15], v[16]}),
                 (std::vector<int>{2, 2, 0, 3, 0, 9, 2}));
    }

    // "Browse" puts the chosen file into the box and previews it; the working directory, which
    // holds the tables, is the same afterwards (a cancelled dialog leaves the box as it was).
    void browseChoosesTheFileAndPreviewsIt()
    {
        Program p;
        p.addFormat(QStringLiteral("People"), ImportKind::Customers, {{2, 1}, {3, 2}});
        const QString path = p.writeFile("Ann,Lee\n");
        const QString before = QDir::currentPath();
        p.prompts.answerText(path);
        p.run(ImportKind::Customers, [&](TImport *w) {
            click(w, "BtnBrowse");
            QCOMPARE(w->fileBox()->text(), path);
            // Choosing a file builds the preview at once, giving one row for the file's single
            // line.
            QCOMPARE(w->previewTable()->rowCount(), 1);
            // The second Browse must leave both the box and the preview source unchanged.
            click(w, "BtnBrowse");
            QCOMPARE(w->fileBox()->text(), path);
            click(w, "BtnExit");
        });
        // Each Browse opens one file dialog, and both are recorded with the same title.
        QCOMPARE(p.prompts.shown(),
                 (QStringList{"open: Import from File", "open: Import from File"}));
        QCOMPARE(QDir::currentPath(), before);
    }

    // "Edit" opens the current format and stores the change into its own record.
    void editChangesTheCurrentFormat()
    {
        Program p;
        p.addFormat(QStringLiteral("First"), ImportKind::Customers, {{3, 1}});
        const long second = p.addFormat(QStringLiteral("Second"), ImportKind::Customers, {{3, 4}});
        ModalScript script;
        p.run(ImportKind::Customers, [&](TImport *w) {
            w->formatList()->setCurrentIndex(1);
            emit w->formatList()->activated(1);
            script.then("TFmtDef", [](QWidget *e) {
                auto *editor = static_cast<TFmtDef *>(e);
                QCOMPARE(editor->nameBox()->text(), QStringLiteral("Second"));
                // The editor opens on the format that was chosen, showing its stored slot 3 value
                // of 4.
                QCOMPARE(editor->slotBox(3)->text(), QStringLiteral("4"));
                type(e, "FmtName", QStringLiteral("Renamed"));
                click(e, "BtnSave");
            });
            click(w, "BtnEdit");
            // The renamed format keeps its place in the list, and the current format stays the
            // same record.
            QCOMPARE(entries(w->formatList()), (QStringList{"First", "Renamed"}));
            QCOMPARE(w->currentFormat(), int(second));
            click(w, "BtnExit");
        }, &script);
        QVERIFY(p.store->OpenImportF());
        // Still two records: Edit writes into the format's own record instead of appending a new
        // one.
        QCOMPARE(d4recCountDo(p.store->data(TableId::ImportF)), 2L);
        p.store->closeAll();
    }

    // "Edit" with no format of the window's kind makes a new format of that kind.
    void editWithoutAFormatMakesANewOneOfTheKind()
    {
        Program p;
        p.addFormat(QStringLiteral("Customers"), ImportKind::Customers, {{3, 1}});
        ModalScript script;
        p.run(ImportKind::Products, [&](TImport *w) {
            // A current format of 0 means the window holds no format of its kind. The only stored
            // format is a customer format.
            QCOMPARE(w->currentFormat(), 0);
            script.then("TFmtDef", [](QWidget *e) {
                auto *editor = static_cast<TFmtDef *>(e);
                QCOMPARE(editor->slotCaption(1)->text(), QStringLiteral("Product ID"));
                QVERIFY(editor->slotBox(5)->isHidden());
                type(e, "FmtName", QStringLiteral("Prices"));
                type(e, "Fld1", QStringLiteral("1"));
                click(e, "BtnSave");
            });
            click(w, "BtnEdit");
            QCOMPARE(entries(w->formatList()), QStringList{"Prices"});
            QVERIFY(w->currentFormat() > 0);
            click(w, "BtnExit");
        }, &script);
        QVERIFY(p.store->OpenImportF());
        DATA4 *f = p.store->data(TableId::ImportF);
        // The customer format stays, and the new product format is appended as the second record.
        QCOMPARE(d4recCountDo(f), 2L);
        d4go(f, 2);
        p.store->LoadImportF();
        QCOMPARE(import::FormatKind(p.store->importFormat), int(ImportKind::Products));
        p.store->closeAll();
    }

    void previewThenImportIntoTheChosenGroup()
    {
        Program p;
        // Two groups with numbers 1 and 5 are stored, so picking "Trade" can be told apart from
        // the default group.
        QVERIFY(p.store->OpenGROUPS());
        testsupport::addGroup(*p.store, 1, QStringLiteral("Retail"));
        testsupport::addGroup(*p.store, 5, QStringLiteral("Trade"));
        p.store->closeAll();
        p.addFormat(QStringLiteral("People"), ImportKind::Customers, {{2, 1}, {3, 2}, {9, 3}});
        // The third line repeats the first, so the run adds Ann Lee once and then updates her,
        // giving 2 added and 1 updated.
        const QString path = p.writeFile("Ann,Lee,1\nBob,Ray,2\nAnn,Lee,1\n");
        ModalScript script;
        p.run(ImportKind::Customers, [&](TImport *w) {
            type(w, "ImportFile", path);
            QTest::keyClick(w->fileBox(), Qt::Key_Tab);
            // editingFinished is what builds the preview, and it is emitted directly after the
            // Tab.
            emit w->fileBox()->editingFinished();
            QTableWidget *t = w->previewTable();
            // The preview has one column per mapped slot in slot order (first name, last name,
            // postal code), which is why the heading at index 2 is the postal code.
            QCOMPARE(t->rowCount(), 3);
            QCOMPARE(t->columnCount(), 3);
            QCOMPARE(t->horizontalHeaderItem(2)->text(), QStringLiteral("Zip/Postal Code"));
            QCOMPARE(t->item(1, 1)->text(), QStringLiteral("Ray"));
            QCOMPARE(w->previewCounts()->text(),
                     QStringLiteral("Import would add 2 Customers and update 1 Customers."));
            // Undo is disabled until an import has run in this window.
            QVERIFY(!w->undoButton()->isEnabled());
            // docs/screenshots/import-preview.png is this window: run the test with
            // QUILLORY_SCREENSHOT_DIR=docs/screenshots to take it again.
            if (qEnvironmentVariableIsSet("QUILLORY_SCREENSHOT_DIR"))
                w->grab().save(qEnvironmentVariable("QUILLORY_SCREENSHOT_DIR")
                               + QStringLiteral("/import-preview.png"));
            // Cancelling the group choice imports nothing.
            script.then("TPickGroup", [](QWidget *list) { click(list, "cancelButton"); });
            // When the group picker is cancelled, no import runs and no closing message is shown.
            click(w, "BtnImport");
            QVERIFY(p.prompts.shown().isEmpty());
            // The row is picked by the group's name, so the test does not depend on where "Trade"
            // sits in the list.
            script.then("TPickGroup", [](QWidget *list) {
                auto *lines = child<QListWidget>(list, "lines");
                for (int i = 0; i < lines->count(); ++i)
                    if (lines->item(i)->text().contains(QStringLiteral("Trade")))
                        lines->setCurrentRow(i);
                click(list, "selectButton");
            });
            click(w, "BtnImport");
            // After a completed import, Undo becomes available.
            QVERIFY(w->undoButton()->isEnabled());
            QVERIFY(w->statusTexts().contains(QStringLiteral("Importing: Ann Lee")));
            // The status texts keep each customer shown during the run, while the status line
            // itself is cleared at the end.
            QCOMPARE(w->statusLine()->text(), QString());
            click(w, "BtnExit");
        }, &script);
        QCOMPARE(p.prompts.shown(),
                 QStringList{"information: 2 Customers Added  1 Customers Updated"});
        QVERIFY(p.store->OpenCUST6());
        DATA4 *c = p.store->data(TableId::CUST6);
        // Two records remain, both in the chosen group 5; the update of Ann Lee does not change
        // her group.
        QCOMPARE(d4recCountDo(c), 2L);
        for (long r = 1; r <= 2; ++r) {
            d4go(c, r);
            p.store->LoadCUST6();
            QCOMPARE(p.store->customer.ngroup, 5);
        }
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(ImportWindowsTest)
#include "ImportWindowsTest.moc"
