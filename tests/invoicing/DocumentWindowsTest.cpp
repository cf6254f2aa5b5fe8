// The invoice and estimate editors as a user meets them: through their commands and pick
// lists, with the real line-item and payment dialogs, the customer and product lists, over a
// real data directory. Prompts are scripted; every modal window is driven by a ModalScript.

#include "DocumentWindows.h"
#include "MainU.h"
#include "MasterWindows.h"
#include "masters/MasterRecords.h"
#include "support/ModalScript.h"
#include "support/Mounts.h"

#include "core/Clock.h"
#include "core/Dates.h"
#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "data/Maintenance.h"
#include "invoicing/DocumentSave.h"
#include "invoicing/Documents.h"
#include "invoicing/EstimateU.h"
#include "invoicing/InvoiceU.h"
#include "invoicing/ItemDefU.h"
#include "invoicing/ItemGrid.h"
#include "invoicing/PickPmtU.h"
#include "invoicing/PmtDefU.h"
#include "masters/MoneyBox.h"
#include "masters/PagedPickU.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>

#include <filesystem>
#include <memory>

using data::TableId;
using invoicing::DocumentAction;
using testsupport::ModalScript;
namespace stdfs = std::filesystem;

namespace {

// Finds a descendant of `w` by object name, searching the whole tree below it. When nothing
// matches, it logs a warning naming the child and the window before returning null, so a wrong
// name shows up in the test log.
template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c) qWarning("no child %s in %s", name, qPrintable(w->objectName()));
    return c;
}
// Presses a named push button through its click(), which emits clicked() just as a mouse press
// would. Any modal window the button opens runs inside this call.
void click(QWidget *w, const char *button) { child<QPushButton>(w, button)->click(); }
// Types into a box as the user does: the focus comes, the text is replaced.
void type(QLineEdit *box, const QString &text)
{
    // Focus moves (and boxes are left) only in the active window; a window that a nested
    // dialog has just given back to may not be active yet.
    if (!box->window()->isActiveWindow()) QApplication::setActiveWindow(box->window());
    // Focus comes first, so that the later leaveFor() is a real focus change; the editors
    // recompute their totals on that change.
    box->setFocus();
    // Selecting everything makes the typed keys replace the box's whole content instead of being
    // inserted at the cursor.
    box->selectAll();
    QTest::keyClicks(box, text);
}
// Leaves the focused box for `next`, as Tab or a click would.
void leaveFor(QWidget *next) { next->setFocus(Qt::TabFocusReason); }
// Types into the pick list's "seek" box and then presses its Select button. The steps here depend
// on the seek positioning the list on the first record that starts with `text`.
void seekAndSelect(QWidget *list, const QString &text)
{
    type(child<QLineEdit>(list, "seek"), text);
    click(list, "selectButton");
}
// A cell with no item reads as an empty string, so blank rows of the grid compare equal to
// QString().
QString cell(ItemGrid *grid, int row, int column)
{
    QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

// Each slot builds its own Program, so every test runs over a fresh copy of the supplied data.
// Modal windows are answered by the ModalScript that the slot sets up before it starts the command
// or editor.
class DocumentWindowsTest : public QObject
{
    Q_OBJECT

    struct Program
    {
        // Holds the data directory copy. It is declared before `store` and destroyed after it, so
        // the tables are closed before the files go away.
        QTemporaryDir dir;
        // Holds prompt answers queued in order. It records each prompt shown as "kind: text",
        // which the tests compare.
        core::ScriptedPrompts prompts;
        core::RecordingStatus status;
        // Counts the calls to the exit callback given to the DataStore and to TMain.
        int exits = 0;
        // Collects every help topic the windows ask for, in order, so a test can check which topic
        // a Help button requested.
        QList<int> helpTopics;
        std::unique_ptr<data::DataStore> store;
        // Holds the invoice or estimate being edited; the editors write what the user types into
        // it. The tests read it directly, for example `documents.invoice.header`.
        invoicing::Documents documents;
        // Built before `windows`, because the document windows take its customer and product
        // picker.
        std::unique_ptr<MasterWindows> masters;
        std::unique_ptr<DocumentWindows> windows;

        // Copies the data, starts the store, and fixes the settings the tests count on. It then
        // adds one group, two customers and two products, and closes everything. Each test then
        // opens only the tables it needs.
        Program()
        {
            // Copies each supplied file into the temporary directory, so tests write to a copy and
            // never to the supplied files.
            for (auto &e : stdfs::directory_iterator(QUILLORY_SUPPLIED_DATA))
                stdfs::copy_file(e.path(),
                                 stdfs::path(dir.path().toStdString()) / e.path().filename());
            store = std::make_unique<data::DataStore>(dir.path(), prompts, [this] { ++exits; });
            // Pins the date format to M/d/yy and the decimal point to '.'. Stored dates therefore
            // read back as "2/29/24", and amounts use '.', whatever the machine's locale.
            store->locale = core::Locale::pinned(QStringLiteral("M/d/yy"), QLatin1Char('.'));
            store->startEngine();
            data::RebuildIndexes(*store, status, true);
            data::Settings &s = store->settings;
            s.ByCust = true;
            // The captions are padded here. The editors show them trimmed with a colon
            // ("Shipping:", "Sales Tax:"), and the line-item dialog shows them without the colon.
            s.ShipLine = QStringLiteral("Shipping  ");
            s.TaxLine = QStringLiteral("Sales Tax ");
            s.EstTitle = QStringLiteral("Estimate");
            // Tests that need shipping in the tax base override this with 2.
            s.ShipTax = 1;
            s.TaxRound = 1;
            auto help = [this](int topic) { helpTopics << topic; };
            // The help callback only records topics, so Help buttons open nothing during a test.
            masters = std::make_unique<MasterWindows>(*store, status, help, nullptr);
            windows = std::make_unique<DocumentWindows>(*store, documents, masters->picker(),
                                                        status, help, nullptr);
            // These three tables are enough to add the group, customers and products below. A
            // failed open ends the constructor early through QVERIFY.
            QVERIFY(store->OpenCUST6() && store->OpenGROUPS() && store->OpenProd5());
            testsupport::addGroup(*store, 1, QStringLiteral("Retail"));
            // Marsh has an e-mail address and Dale has none. The EMail button test relies on Dale
            // starting with no address.
            customer(1, "Marsh", "ann@example.org", "4 Quay Street");
            customer(2, "Dale", "", "9 Mill Lane");
            // Only BOLT carries a licence code and printed text. The edit test checks that the
            // licence code loaded with a row is kept.
            product("BOLT", 12.5, "LIC-1", "Keep dry");
            product("NUT", 3.00);
            store->closeAll();
        }
        // Closes every table before the members (windows, store, directory) are destroyed in
        // reverse order.
        ~Program() { store->closeAll(); }

        // Starts from the record that addCustomer leaves in the store's customer buffer. It adds
        // the e-mail, street and a "note of <last>" note, then stores it again. The invoice editor
        // shows that note when the customer is chosen.
        void customer(int cuno, const char *last, const char *email, const char *street)
        {
            testsupport::addCustomer(*store, cuno, QLatin1String(last), 1);
            store->customer.email = QLatin1String(email);
            store->customer.addr1 = QLatin1String(street);
            store->customer.note = QStringLiteral("note of ") + QLatin1String(last);
            store->StoreCUST6();
        }
        void product(const char *id, double price, const char *licence = "",
                     const char *text = "")
        {
            testsupport::addProduct(*store, QLatin1String(id), price);
            store->product.PDesc = QStringLiteral("Desc ") + QLatin1String(id);
            store->product.LTax2 = true;
            store->product.RCode = QLatin1String(licence);
            store->product.PMemo = QLatin1String(text);
            store->StoreProd5();
        }
        void openInvoiceTables()
        {
            QVERIFY(store->OpenCUST6() && store->OpenGROUPS() && store->OpenINV7()
                    && store->OpenITM5() && store->OpenPMT() && store->OpenProd5());
        }
        void openEstimateTables()
        {
            QVERIFY(store->OpenCUST6() && store->OpenGROUPS() && store->OpenEst()
                    && store->OpenEstItm() && store->OpenProd5());
        }
        // Closes everything first, so the count reads the file as stored rather than what an open
        // table holds. It opens only that one table and closes again, leaving no table open for
        // the next step.
        long count(TableId id)
        {
            store->closeAll();
            store->open(id);
            const long n = d4recCountDo(store->data(id));
            store->closeAll();
            return n;
        }
        // Both editors belong to `windows`, and one instance is reused for every run(). Tests that
        // hold a reference keep seeing the same window.
        TInvoice &invoice() { return windows->invoiceEditor(); }
        TEstimate &estimate() { return windows->estimateEditor(); }
    };

    // Steps that add product `id` through Add Item with quantity `qty`, from an editor step
    // that has just clicked Add Item.
    static void addItemSteps(ModalScript &script, const char *id, const char *qty)
    {
        // Each step of a script names the window class it expects next. The product list appears
        // first, because Add Item starts by picking a product.
        script.then("TPickProd", [id](QWidget *list) { seekAndSelect(list, QLatin1String(id)); })
            .then("TItemDef", [qty](QWidget *w) {
                auto *dialog = static_cast<TItemDef *>(w);
                // The quantity goes in before Save, so the row added to the grid carries it. For
                // example, BOLT at 12.50 with "2" gives 25.00.
                type(dialog->quantityBox(), QLatin1String(qty));
                click(dialog, "BtnSave");
            });
    }
    // Chooses the bill-to (or estimate) customer whose last name starts with `last`.
    static void customerStep(ModalScript &script, const char *last)
    {
        script.then("TPickCust", [last](QWidget *list) { seekAndSelect(list, QLatin1String(last)); });
    }

private slots:
    void initTestCase()
    {
        // Static, so the clock outlives every test. Today becomes a fixed day, which the payment
        // dialog then offers as its default date.
        static core::FixedClock clock(QDate(2026, 3, 14));
        core::Clock::setCurrent(&clock);
    }

    // The first invoice through the command: the number shown is the next number; Save asks
    // for the start number (1000) and stores the invoice under it; "Add another invoice?" Yes
    // shows 1001 at once, which is stored as 1001. The loop then ends with the list's Cancel.
    void firstInvoicesAreNumberedFromTheStartNumber()
    {
        Program p;
        // Answers are used in the order the prompts come. The text answer goes to the start-number
        // question on the first Save; the two yes/no answers go to the two "Add another invoice?"
        // questions.
        p.prompts.answerText(QStringLiteral("1000"));
        p.prompts.answer(true);   // Add another invoice? Yes
        p.prompts.answer(false);  // Add another invoice? No
        ModalScript script;
        // editInvoices() opens the invoice list first. Its New button is what opens the editor.
        script.then("TPickInv", [](QWidget *list) {
                  QCOMPARE(list->windowTitle(), QStringLiteral("Select Invoice"));
                  click(list, "newButton");
              })
            .then("TInvoice", [](QWidget *w) {
                auto *editor = static_cast<TInvoice *>(w);
                QCOMPARE(editor->windowTitle(), QStringLiteral("Invoice"));
                // The number box shows the next number, padded to six characters, before any
                // invoice exists. It only becomes 1000 once the start-number prompt is answered.
                QCOMPARE(editor->numberBox()->text(), QStringLiteral("     1"));
                // The editor opens with focus on the bill-to button, so a user can choose the
                // customer first.
                QCOMPARE(QApplication::focusWidget(), editor->billToButton());
                editor->billToButton()->click();
            });
        customerStep(script, "MARSH");
        script.then("TInvoice", [](QWidget *w) { click(w, "BAddItm"); });
        addItemSteps(script, "BOLT", "2");
        script.then("TInvoice", [&p](QWidget *w) {
            auto *editor = static_cast<TInvoice *>(w);
            // Column 4 of the grid holds the row's total: 2 × 12.50 = 25.00.
            QCOMPARE(cell(editor->grid(), 0, 4), QStringLiteral("     25.00 ft"));
            click(editor, "BtnSave");
            // A single text prompt: the start number is asked only while no invoice is stored.
            QCOMPARE(p.prompts.textPrompts(), QStringList{QStringLiteral("FIRST INVOICE: 1")});
            // Yes: a new invoice, numbered on, with nothing in it.
            QVERIFY(editor->isVisible());
            // After Yes the editor is reused for the next number: 1000 + 1 = 1001, shown padded.
            QCOMPARE(editor->numberBox()->text(), QStringLiteral("  1001"));
            QCOMPARE(editor->billToBox()->toPlainText(), QString());
            QCOMPARE(cell(editor->grid(), 0, 0), QString());
            editor->billToButton()->click();
        });
        customerStep(script, "DALE");
        script.then("TInvoice", [](QWidget *w) { click(w, "BtnSave"); })
            .then("TPickInv", [](QWidget *list) { click(list, "cancelButton"); });
        // Runs the whole loop: list, editor, "Add another?" and list again. It returns only when
        // the list is cancelled.
        p.windows->editInvoices();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(p.prompts.shown(),
                 (QStringList{QStringLiteral("text: What invoice number would you like to "
                                             "start with?"),
                              QStringLiteral("yesno: Add another invoice?"),
                              QStringLiteral("yesno: Add another invoice?")}));
        p.openInvoiceTables();
        DATA4 *inv = p.store->data(TableId::INV7);
        // Both saves wrote a header: the first stores Marsh's invoice under 1000, the second
        // stores Dale's under 1001.
        QCOMPARE(d4recCountDo(inv), 2L);
        d4go(inv, 1);
        QCOMPARE(f4long(d4field(inv, "IvNo")), 1000L);
        QCOMPARE(f4long(d4field(inv, "CuNo")), 1L);
        // The first bill-to choice on a new invoice also set the ship-to customer.
        QCOMPARE(f4long(d4field(inv, "ShipTo")), 1L);
        // Only the first invoice had a line item; the second was saved empty.
        QCOMPARE(d4recCountDo(p.store->data(TableId::ITM5)), 1L);
        d4go(inv, 2);
        QCOMPARE(f4long(d4field(inv, "IvNo")), 1001L);
        // "No" made the stored invoice the selection value, so the list came back; its Cancel
        // ended the loop.
        QCOMPARE(p.store->selection.invoice, -1);
    }

    // Choosing a bill-to customer for a new invoice makes it the ship-to customer too; a
    // second bill-to choice leaves the ship-to as it was. The note shown is the bill-to
    // customer's, and Save writes the typed note to that customer only.
    void shipToFollowsTheFirstBillToOnly()
    {
        Program p;
        p.openInvoiceTables();
        // A selection value of 0 makes run() start a new invoice instead of loading a stored
        // record.
        p.store->selection.invoice = 0;
        // These answers are for the start-number and "Add another invoice?" prompts that Save may
        // raise on a new invoice.
        p.prompts.answerText(QStringLiteral("1"));
        p.prompts.answer(false);
        ModalScript script;
        script.then("TInvoice", [](QWidget *w) { click(w, "BtnBillTo"); });
        customerStep(script, "MARSH");
        script.then("TInvoice", [](QWidget *w) {
            auto *editor = static_cast<TInvoice *>(w);
            QVERIFY(editor->billToBox()->toPlainText().contains(QStringLiteral("4 Quay Street")));
            // After the first choice, both boxes hold the same customer's address.
            QCOMPARE(editor->shipToBox()->toPlainText(), editor->billToBox()->toPlainText());
            QCOMPARE(editor->noteBox()->text(), QStringLiteral("note of Marsh"));
            click(editor, "BtnBillTo");
        });
        customerStep(script, "DALE");
        script.then("TInvoice", [](QWidget *w) {
            auto *editor = static_cast<TInvoice *>(w);
            QVERIFY(editor->billToBox()->toPlainText().contains(QStringLiteral("9 Mill Lane")));
            // The second bill-to choice changed only the bill-to box; the ship-to box still shows
            // Marsh's street.
            QVERIFY(editor->shipToBox()->toPlainText().contains(QStringLiteral("4 Quay Street")));
            QCOMPARE(editor->noteBox()->text(), QStringLiteral("note of Dale"));
            // The note box follows the current bill-to customer. Its text is written back to that
            // customer on Save.
            type(editor->noteBox(), QStringLiteral("  call first "));
            click(editor, "BtnSave");
        });
        // Run directly (not through the command), the editor reports how it closed; Saved is
        // expected here.
        QCOMPARE(p.invoice().run(), int(masters::RecordEditor::Saved));
        QVERIFY2(script.done(), qPrintable(script.failure()));
        DATA4 *inv = p.store->data(TableId::INV7);
        d4go(inv, 1);
        // CuNo took the second bill-to choice (Dale, 2), while ShipTo kept the first (Marsh, 1).
        QCOMPARE(f4long(d4field(inv, "CuNo")), 2L);
        QCOMPARE(f4long(d4field(inv, "ShipTo")), 1L);
        DATA4 *cust = p.store->data(TableId::CUST6);
        d4go(cust, 2);
        // The stored field is fixed-width, so it is trimmed before comparing.
        QCOMPARE(QString::fromLatin1(f4str(d4field(cust, "note"))).trimmed(),
                 QStringLiteral("call first"));
        d4go(cust, 1);
        // Marsh's note is unchanged, because only the bill-to customer's note is written.
        QCOMPARE(QString::fromLatin1(f4str(d4field(cust, "note"))).trimmed(),
                 QStringLiteral("note of Marsh"));
    }

    // Print, EMail, Packing List, Labels and Process Credit Card belong to subsystems not in
    // this build: disabled, saying so. Given a subsystem, "EMail" still needs an address with
    // "@" after its first character; editing the customer's address enables it at once; the
    // document buttons need a customer.
    void documentButtonsAndTheEMailRule()
    {
        Program p;
        p.openInvoiceTables();
        p.store->selection.invoice = 0;
        TInvoice &editor = p.invoice();
        // These are the five buttons that stay disabled, each with the same tooltip, until an
        // action is set for them.
        const DocumentAction all[] = {DocumentAction::Print, DocumentAction::EMail,
                                      DocumentAction::PackingList, DocumentAction::Labels,
                                      DocumentAction::ProcessCard};
        QStringList produced;
        ModalScript script;
        // Captures by reference, so the step sees `editor`, `produced` and `p` as they are when
        // the modal loop calls it.
        script.then("TInvoice", [&](QWidget *) {
            for (DocumentAction a : all) {
                QVERIFY(!editor.actionButton(a)->isEnabled());
                QCOMPARE(editor.actionButton(a)->toolTip(),
                         QStringLiteral("This function is not available yet."));
            }
            QCOMPARE(editor.actionButton(DocumentAction::ProcessCard)->text(),
                     QStringLiteral("Process Credit Card"));
            // As the documents subsystem will: the buttons come alive.
            editor.setAction(DocumentAction::Print, [&] {
                produced << p.documents.invoice.header.Dept + QLatin1Char('/')
                                + QString::number(p.documents.invoice.header.Ship);
            });
            editor.setAction(DocumentAction::EMail, [&] { produced << QStringLiteral("mail"); });
            QVERIFY(editor.actionButton(DocumentAction::Print)->isEnabled());
            // Setting an action enables Print at once. EMail stays disabled, because no customer
            // (and so no address) is chosen yet.
            QVERIFY(!editor.actionButton(DocumentAction::EMail)->isEnabled());  // no address
            editor.actionButton(DocumentAction::Print)->click();
            // Pressing Print with no customer shows a message instead of running the callback, so
            // `produced` stays empty.
            QCOMPARE(p.prompts.shown().value(0),
                     QStringLiteral("information: Customer must be selected to print"));
            click(&editor, "BtnBillTo");
        });
        customerStep(script, "DALE");
        script.then("TInvoice", [&](QWidget *) {
            QVERIFY(!editor.actionButton(DocumentAction::EMail)->isEnabled());  // empty e-mail
            // The document shows the boxes as typed; nothing is stored.
            type(editor.departmentBox(), QStringLiteral("Sales"));
            type(editor.line1Box(), QStringLiteral("7"));
            editor.actionButton(DocumentAction::Print)->click();
            QCOMPARE(produced, QStringList{QStringLiteral("Sales/7")});
            // Edit under Bill To opens the customer editor on the chosen customer. Saving there
            // updates the invoice's customer at once.
            click(&editor, "BtnBillToEdit");
        })
            .then("TCustomer", [](QWidget *customer) {
                // The "@" is the first character, which does not satisfy the rule, so EMail stays
                // disabled after this save.
                type(child<QLineEdit>(customer, "email"), QStringLiteral("@dale.example"));
                click(customer, "BtnSave");
            })
            .then("TInvoice", [&](QWidget *) {
                QVERIFY(!editor.actionButton(DocumentAction::EMail)->isEnabled());
                click(&editor, "BtnBillToEdit");
            })
            .then("TCustomer", [](QWidget *customer) {
                // The "@" now comes after the first character, so EMail becomes enabled as soon as
                // the customer editor closes.
                type(child<QLineEdit>(customer, "email"), QStringLiteral("d@dale.example"));
                click(customer, "BtnSave");
            })
            .then("TInvoice", [&](QWidget *) {
                QVERIFY(editor.actionButton(DocumentAction::EMail)->isEnabled());
                editor.actionButton(DocumentAction::EMail)->click();
                QCOMPARE(produced.last(), QStringLiteral("mail"));
                // Cancel leaves the tables untouched. The record count below shows that nothing
                // was stored through the buttons.
                click(&editor, "BtnCancel");
            });
        editor.run();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(d4recCountDo(p.store->data(TableId::INV7)), 0L);
        // The callbacks capture `produced`, which is destroyed before `p` and its editor. Clearing
        // them here means the editor holds no reference to it.
        editor.setAction(DocumentAction::Print, {});
        editor.setAction(DocumentAction::EMail, {});
    }

    // The computed lines as the user types: a typed shipping amount recomputes the tax at once
    // (shipping joins the tax base in mode 2), replacing a typed tax; a typed tax changes only
    // the total and the amount due; the discount recomputes the tax but not the shipping, and
    // shows its amount negated in red.
    void typedAmountsAndTheComputedLines()
    {
        Program p;
        p.store->settings.TaxRate1 = 10;  // on rows flagged for line 1: none here
        p.store->settings.TaxRate2 = 5;
        // Mode 2 adds shipping to the tax base.
        p.store->settings.ShipTax = 2;
        p.openInvoiceTables();
        p.store->selection.invoice = 0;
        ModalScript script;
        script.then("TInvoice", [](QWidget *w) { click(w, "BtnBillTo"); });
        customerStep(script, "MARSH");
        script.then("TInvoice", [](QWidget *w) { click(w, "BAddItm"); });
        // 4 × 12.50 = 50.00. The tax is 5% of 50.00 = 2.50, and the total is 52.50.
        addItemSteps(script, "BOLT", "4");  // 50.00, flagged for line 2
        script.then("TInvoice", [&p](QWidget *w) {
            auto *e = static_cast<TInvoice *>(w);
            QCOMPARE(e->line1Caption()->text(), QStringLiteral("Shipping:"));
            QCOMPARE(e->line2Caption()->text(), QStringLiteral("Sales Tax:"));
            QCOMPARE(e->line1Box()->text(), QStringLiteral("      0.00"));
            QCOMPARE(e->line2Box()->text(), QStringLiteral("      2.50"));
            QCOMPARE(e->totalBox()->text(), QStringLiteral("     52.50"));
            type(e->line2Box(), QStringLiteral("9"));
            // Leaving the box is what triggers the recomputation; typing alone does not reformat
            // or total.
            leaveFor(e->remarksBox());
            QCOMPARE(e->line2Box()->text(), QStringLiteral("      9.00"));
            // The typed tax replaces the computed one: 50.00 + 9.00 = 59.00. With no payments, the
            // amount due equals the total.
            QCOMPARE(e->totalBox()->text(), QStringLiteral("     59.00"));
            QCOMPARE(e->amountDueBox()->text(), QStringLiteral("     59.00"));
            type(e->line1Box(), QStringLiteral("10"));
            leaveFor(e->remarksBox());
            QCOMPARE(e->line1Box()->text(), QStringLiteral("     10.00"));
            // Typing shipping recomputes the tax, discarding the typed 9.00: 5% of (50.00 + 10.00)
            // = 3.00, and the total is 50 + 10 + 3 = 63.00.
            QCOMPARE(e->line2Box()->text(), QStringLiteral("      3.00"));  // 5% of 60.00
            QCOMPARE(e->totalBox()->text(), QStringLiteral("     63.00"));
            QCOMPARE(e->amountDueBox()->text(), QStringLiteral("     63.00"));
            type(e->discountBox(), QStringLiteral("10"));
            leaveFor(e->remarksBox());
            QCOMPARE(e->discountBox()->text(), QStringLiteral("10.00"));
            // A 10% discount on 50.00 is 5.00, shown negated.
            QCOMPARE(e->discountAmountBox()->text(), QStringLiteral("     -5.00"));
            QVERIFY(e->discountAmountBox()->isRed());
            QCOMPARE(e->subtotalBox()->text(), QStringLiteral("     45.00"));
            QCOMPARE(e->line1Box()->text(), QStringLiteral("     10.00"));
            // The subtotal is 50.00 − 5.00 = 45.00. The tax is 5% of (45.00 + 10.00) = 2.75, and
            // shipping stays 10.00. The total is 45.00 + 10.00 + 2.75 = 57.75.
            QCOMPARE(e->line2Box()->text(), QStringLiteral("      2.75"));  // 5% of 45 + 10
            QCOMPARE(e->totalBox()->text(), QStringLiteral("     57.75"));
            // A surcharge (negative discount) shows black.
            type(e->discountBox(), QStringLiteral("-5"));
            leaveFor(e->remarksBox());
            // −5% of 50.00 adds 2.50, shown positive.
            QCOMPARE(e->discountAmountBox()->text(), QStringLiteral("      2.50"));
            QVERIFY(!e->discountAmountBox()->isRed());
            // The typed discount percentage reaches the document header as typed, sign included.
            QCOMPARE(p.documents.invoice.header.Discount, -5.0);
            QCOMPARE(e->line1Box()->text(), QStringLiteral("     10.00"));
            click(e, "BtnCancel");
        });
        p.invoice().run();
        QVERIFY2(script.done(), qPrintable(script.failure()));
    }

    // The line-item dialog: opened from Add Item with the product's values, its total following
    // price and quantity as they are left; a negative total in red.
    void lineItemDialogTotals()
    {
        Program p;
        p.openInvoiceTables();
        p.store->selection.invoice = 0;
        ModalScript script;
        script.then("TInvoice", [](QWidget *w) { click(w, "BAddItm"); })
            .then("TPickProd", [](QWidget *list) { seekAndSelect(list, QStringLiteral("BOLT")); })
            .then("TItemDef", [&p](QWidget *w) {
                auto *d = static_cast<TItemDef *>(w);
                QCOMPARE(d->windowTitle(), QStringLiteral("Invoice Line Item"));
                // The dialog opens with focus on the description box, even though it was opened
                // from a product pick.
                QCOMPARE(QApplication::focusWidget(), d->descriptionBox());
                QCOMPARE(d->productBox()->text().trimmed(), QStringLiteral("BOLT"));
                QCOMPARE(d->unitPriceBox()->text(), QStringLiteral("   12.50"));
                QCOMPARE(d->quantityBox()->text(), QStringLiteral("     1.00"));
                // The dialog opens with the product's price and a quantity of 1, so the total
                // starts at 12.50.
                QCOMPARE(d->totalBox()->text(), QStringLiteral("     12.50"));
                QCOMPARE(d->line1Check()->text(), QStringLiteral("Shipping"));
                QCOMPARE(d->line2Check()->text(), QStringLiteral("Sales Tax"));
                QVERIFY(!d->line1Check()->isChecked());
                QVERIFY(d->line2Check()->isChecked());
                type(d->quantityBox(), QStringLiteral("3"));
                leaveFor(d->descriptionBox());
                QCOMPARE(d->quantityBox()->text(), QStringLiteral("     3.00"));
                // Leaving the quantity box recomputes the total: 3 × 12.50 = 37.50.
                QCOMPARE(d->totalBox()->text(), QStringLiteral("     37.50"));
                type(d->unitPriceBox(), QStringLiteral("3"));
                // Moving focus from the price box into the quantity box also counts as leaving the
                // price box.
                type(d->quantityBox(), QStringLiteral("-2"));
                leaveFor(d->descriptionBox());
                // 3 × −2 = −6.00, which the dialog shows in red.
                QCOMPARE(d->totalBox()->text(), QStringLiteral("     -6.00"));
                QVERIFY(d->totalBox()->isRed());
                // A quantity that is not a number is not taken.
                type(d->quantityBox(), QStringLiteral("-"));
                click(d, "BtnSave");
                QCOMPARE(p.prompts.shown().last(),
                         QStringLiteral("warning: '-' is not a valid floating point value"));
                // Save refuses the text, shows a warning, and keeps the dialog open.
                QVERIFY(d->isVisible());
                click(d, "BtnHelp");
                // The dialog reports its own help topic, which differs from the editor's.
                QCOMPARE(p.helpTopics, QList<int>{1120});
                click(d, "BtnDelete");  // adds nothing
            })
            .then("TInvoice", [&p](QWidget *w) {
                // No row reached the document, because the dialog was closed with Delete.
                QVERIFY(p.documents.invoice.items.empty());
                click(w, "BtnHelp");
                // The editor's Help asks for the editor's topic, not the dialog's.
                QCOMPARE(p.helpTopics.last(), 310);
                click(w, "BtnCancel");
            });
        p.invoice().run();
        QVERIFY2(script.done(), qPrintable(script.failure()));
    }

    // Edit Item on a stored invoice: the dialog shows the row; Save keeps the licence code and
    // printed text the row was loaded with though the product has changed since; Delete
    // removes the row; a double click on a blank row does nothing; each change recomputes.
    void editingItemsOfAStoredInvoice()
    {
        Program p;
        p.store->settings.TaxRate2 = 10;
        p.openInvoiceTables();
        p.store->selection.invoice = 0;
        // The first save asks for a start number; "1" makes it invoice 1.
        p.prompts.answerText(QStringLiteral("1"));
        p.prompts.answer(false);
        ModalScript script;
        script.then("TInvoice", [](QWidget *w) { click(w, "BtnBillTo"); });
        customerStep(script, "MARSH");
        script.then("TInvoice", [](QWidget *w) { click(w, "BAddItm"); });
        addItemSteps(script, "BOLT", "1");
        script.then("TInvoice", [](QWidget *w) { click(w, "BAddItm"); });
        addItemSteps(script, "NUT", "2");
        script.then("TInvoice", [](QWidget *w) { click(w, "BtnSave"); });
        QCOMPARE(p.invoice().run(), int(masters::RecordEditor::Saved));
        QVERIFY2(script.done(), qPrintable(script.failure()));
        // The first record in the empty invoice table is record 1; Save makes it the selection
        // value.
        const int record = p.store->selection.invoice;
        QCOMPARE(record, 1);

        ModalScript edit;
        edit.then("TInvoice", [&p](QWidget *w) {
                auto *e = static_cast<TInvoice *>(w);
                // Each item row keeps the product's licence code from when the row was added.
                QCOMPARE(p.documents.invoice.items[0][invoicing::kLicenceCode],
                         QStringLiteral("LIC-1"));
                // The product changes while the invoice is open.
                d4go(p.store->data(TableId::Prod5), 1);
                p.store->LoadProd5();
                p.store->product.RCode = QStringLiteral("LIC-2");
                p.store->StoreProd5();
                // The tax loaded from the stored invoice matches the computed 1.85.
                QCOMPARE(e->line2Box()->text(), QStringLiteral("      1.85"));
                e->grid()->setCurrentCell(3, 0);
                // Only rows 0 and 1 hold items, so a double click on row 3 opens no dialog, and
                // the script gets no TItemDef step here.
                emit e->grid()->cellDoubleClicked(3, 0);  // blank row: nothing opens
                e->grid()->setCurrentCell(1, 0);
                // Edit Item works on the current row, so row 1 (NUT) is made current first.
                click(e, "BEditItm");
            })
            .then("TItemDef", [](QWidget *w) {
                auto *d = static_cast<TItemDef *>(w);
                QCOMPARE(d->productBox()->text().trimmed(), QStringLiteral("NUT"));
                // 2 × 3.00 = 6.00, as loaded.
                QCOMPARE(d->totalBox()->text(), QStringLiteral("      6.00"));
                type(d->quantityBox(), QStringLiteral("5"));
                click(d, "BtnSave");
            })
            .then("TInvoice", [&p](QWidget *w) {
                auto *e = static_cast<TInvoice *>(w);
                QCOMPARE(cell(e->grid(), 1, 4), QStringLiteral("     15.00 ft"));
                // NUT 5 × 3.00 = 15.00, plus BOLT 12.50 = 27.50. Ten percent of that is 2.75.
                QCOMPARE(e->line2Box()->text(), QStringLiteral("      2.75"));
                QCOMPARE(p.documents.invoice.items[0][invoicing::kLicenceCode],
                         QStringLiteral("LIC-1"));
                e->grid()->setCurrentCell(0, 0);
                // A double click on a filled row opens the same dialog as Edit Item.
                emit e->grid()->cellDoubleClicked(0, 0);
            })
            .then("TItemDef", [](QWidget *w) {
                QCOMPARE(static_cast<TItemDef *>(w)->productBox()->text().trimmed(),
                         QStringLiteral("BOLT"));
                click(w, "BtnSave");
            })
            .then("TInvoice", [&p](QWidget *w) {
                // Saving the BOLT row unchanged keeps "LIC-1", not the product's current "LIC-2".
                QCOMPARE(p.documents.invoice.items[0][invoicing::kLicenceCode],
                         QStringLiteral("LIC-1"));
                auto *e = static_cast<TInvoice *>(w);
                e->grid()->setCurrentCell(0, 0);
                click(e, "BEditItm");
            })
            .then("TItemDef", [](QWidget *w) { click(w, "BtnDelete"); })
            .then("TInvoice", [](QWidget *w) {
                auto *e = static_cast<TInvoice *>(w);
                QCOMPARE(cell(e->grid(), 0, 0).trimmed(), QStringLiteral("NUT"));
                QCOMPARE(cell(e->grid(), 1, 0), QString());
                // Only NUT's 15.00 is left, and 10% of that is 1.50.
                QCOMPARE(e->line2Box()->text(), QStringLiteral("      1.50"));
                click(e, "BtnSave");
            });
        QCOMPARE(p.invoice().run(), int(masters::RecordEditor::Saved));
        QVERIFY2(edit.done(), qPrintable(edit.failure()));
        QCOMPARE(p.store->selection.invoice, record);  // an existing invoice: unchanged
        // Of the two stored item rows, one was deleted; the file holds only one record right after
        // Save.
        QCOMPARE(d4recCountDo(p.store->data(TableId::ITM5)), 1L);  // packed at once
    }

    // Payments: added with today's date and 0.00; edited through the chooser; the only one
    // deleted leaves 0.00 paid and the total due. A date stored is read back the same.
    void paymentsAddEditAndDelete()
    {
        Program p;
        p.openInvoiceTables();
        p.store->selection.invoice = 0;
        p.prompts.answerText(QStringLiteral("1"));
        p.prompts.answer(false);
        ModalScript script;
        script.then("TInvoice", [](QWidget *w) { click(w, "BtnBillTo"); });
        customerStep(script, "MARSH");
        script.then("TInvoice", [](QWidget *w) { click(w, "BAddItm"); });
        addItemSteps(script, "BOLT", "2");
        script.then("TInvoice", [](QWidget *w) { click(w, "BAddPmt"); })
            .then("TPmtDef", [](QWidget *w) {
                auto *d = static_cast<TPmtDef *>(w);
                QCOMPARE(d->windowTitle(), QStringLiteral("Payment"));
                // A new payment defaults to the clock's current day and an amount of 0.00.
                QCOMPARE(d->dateBox()->date(), QDate(2026, 3, 14));
                QCOMPARE(d->amountBox()->text(), QStringLiteral("      0.00"));
                // A payment that is not stored yet cannot be deleted, so Delete is disabled.
                QVERIFY(!d->deleteButton()->isEnabled());
                // A leap day checks that the date survives storing and reading back in the
                // two-digit-year format.
                d->dateBox()->setDate(QDate(2024, 2, 29));
                type(d->amountBox(), QStringLiteral("10"));
                click(d, "BtnSave");
            })
            .then("TInvoice", [](QWidget *w) {
                auto *e = static_cast<TInvoice *>(w);
                QCOMPARE(e->paymentsBox()->text(), QStringLiteral("     10.00"));
                // 2 × 12.50 = 25.00, minus the 10.00 paid, leaves 15.00 due.
                QCOMPARE(e->amountDueBox()->text(), QStringLiteral("     15.00"));
                click(e, "BtnSave");
            });
        p.invoice().run();
        QVERIFY2(script.done(), qPrintable(script.failure()));

        ModalScript edit;
        edit.then("TInvoice", [&p](QWidget *w) {
                // The stored date reads back in the pinned M/d/yy format.
                QCOMPARE(p.documents.invoice.payments[0].date, QStringLiteral("2/29/24"));
                click(w, "BEditPmt");
            })
            .then("TPickPmt", [](QWidget *w) {
                auto *chooser = static_cast<TPickPmt *>(w);
                QCOMPARE(chooser->windowTitle(), QStringLiteral("Select Payment"));
                QCOMPARE(chooser->rows()->item(0, 0)->text(), QStringLiteral("2/29/24"));
                QCOMPARE(chooser->rows()->item(0, 1)->text(), QStringLiteral("     10.00"));
                // Select takes the current row, which is the only payment.
                click(chooser, "BtnSelect");
            })
            .then("TPmtDef", [](QWidget *w) {
                auto *d = static_cast<TPmtDef *>(w);
                QCOMPARE(d->dateBox()->date(), QDate(2024, 2, 29));
                // A stored payment can be deleted, so Delete is enabled here.
                QVERIFY(d->deleteButton()->isEnabled());
                click(d, "BtnDelete");
            })
            .then("TInvoice", [](QWidget *w) {
                auto *e = static_cast<TInvoice *>(w);
                QCOMPARE(e->paymentsBox()->text(), QStringLiteral("      0.00"));
                // With no payments, the amount due equals the total.
                QCOMPARE(e->amountDueBox()->text(), e->totalBox()->text());
                // With no payments, the chooser does not open, so the script has no TPickPmt step
                // here.
                click(e, "BEditPmt");  // no payment left: nothing opens
                click(e, "BtnCancel");
            });
        p.invoice().run();
        QVERIFY2(edit.done(), qPrintable(edit.failure()));
    }

    // "Add another invoice?" Yes, then Cancel on the next one: the selection value is 0 and
    // the command's loop ends.
    void addAnotherThenCancelLeavesZero()
    {
        Program p;
        // There is one text answer for the start number and one Yes; the Cancel below means no
        // second yes/no is asked.
        p.prompts.answerText(QStringLiteral("1"));
        p.prompts.answer(true);
        ModalScript script;
        script.then("TPickInv", [](QWidget *list) { click(list, "newButton"); })
            .then("TInvoice", [](QWidget *w) { click(w, "BtnBillTo"); });
        customerStep(script, "MARSH");
        script.then("TInvoice", [&p](QWidget *w) {
            click(w, "BtnSave");
            QVERIFY(w->isVisible());  // Yes: a new invoice
            // The editor is open on the next, new invoice, so the selection value is already 0.
            QCOMPARE(p.store->selection.invoice, 0);
            click(w, "BtnCancel");
        });
        p.windows->editInvoices();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        // The editor's Cancel leaves 0, and the loop ends without the list coming back.
        QCOMPARE(p.store->selection.invoice, 0);
        // Only the invoice saved before Yes is stored.
        QCOMPARE(p.count(TableId::INV7), 1L);
    }

    // Save and Delete refused: no customer; an amount box that is not a number stops Save
    // before anything is written; Delete asks first and removes the invoice with its rows.
    void saveNeedsACustomerAndNumbersAndDeleteAsks()
    {
        Program p;
        p.openInvoiceTables();
        p.store->selection.invoice = 0;
        ModalScript script;
        script.then("TInvoice", [&p](QWidget *w) {
            // With no customer, Save stops at an information message before asking for any number.
            click(w, "BtnSave");
            QCOMPARE(p.prompts.shown().last(),
                     QStringLiteral("information: Customer selection required before saving."));
            click(w, "BtnBillTo");
        });
        customerStep(script, "MARSH");
        script.then("TInvoice", [&p](QWidget *w) {
            auto *e = static_cast<TInvoice *>(w);
            type(e->line1Box(), QStringLiteral("-"));
            click(e, "BtnSave");
            QCOMPARE(p.prompts.shown().last(),
                     QStringLiteral("warning: '-' is not a valid floating point value"));
            QCOMPARE(d4recCountDo(p.store->data(TableId::INV7)), 0L);
            QVERIFY(e->isVisible());
            // The refused text stays in the box for the user to correct.
            QCOMPARE(e->line1Box()->text(), QStringLiteral("-"));
            click(e, "BtnCancel");
        });
        p.invoice().run();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        // No start number was asked, because neither Save got that far.
        QVERIFY(p.prompts.textPrompts().isEmpty());

        // A stored invoice with an item and a payment; Delete's Cancel keeps it, OK removes it.
        invoicing::CurrentInvoice stored;
        stored.header.IvNo = 7;
        stored.header.CuNo = 1;
        // The stored invoice is built directly and saved without the editor, so the Delete test
        // starts from a known invoice with one item and one payment.
        stored.items.push_back({QStringLiteral("NUT"), QStringLiteral("1"), QStringLiteral("3"),
                                QStringLiteral("f"), QStringLiteral("f")});
        stored.payments.push_back({QStringLiteral("3/1/26"), QStringLiteral("3")});
        QVERIFY(invoicing::SaveInvoice(*p.store, stored));
        // SaveInvoice sets `record` to the stored header's record, which run() then loads.
        p.store->selection.invoice = int(stored.record);
        p.prompts.clear();
        // The first delete prompt gets Cancel (false) and the second gets OK (true).
        p.prompts.answer(false);
        p.prompts.answer(true);
        ModalScript del;
        del.then("TInvoice", [&p](QWidget *w) {
               click(w, "BtnDelete");
               // After Cancel, the editor stays open and the invoice stays stored.
               QVERIFY(w->isVisible());
               QCOMPARE(d4recCountDo(p.store->data(TableId::INV7)), 1L);
               click(w, "BtnDelete");
           });
        // run() reports Deleted after the OK.
        QCOMPARE(p.invoice().run(), int(masters::RecordEditor::Deleted));
        QVERIFY2(del.done(), qPrintable(del.failure()));
        QCOMPARE(p.prompts.shown(),
                 QStringList(2, QStringLiteral("okcancel: Are you sure you want to delete "
                                               "this invoice?")));
        QCOMPARE(p.store->selection.invoice, 0);
        // The item and payment rows were removed along with the header.
        for (TableId t : {TableId::INV7, TableId::ITM5, TableId::PMT})
            QCOMPARE(d4recCountDo(p.store->data(t)), 0L);
    }

    // A table that refuses new records (a read-only file): the message of the step, what was
    // stored before it, the window still open; once writable again, Save completes the same
    // invoice.
    void refusedAppendsLeaveTheWindowOpen_data()
    {
        // Each row makes one file read-only and names the message expected. It also gives the
        // record counts that must remain in the header, item and payment tables.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<long>("headers");
        QTest::addColumn<long>("items");
        QTest::addColumn<long>("payments");
        QTest::newRow("header") << "INV7.dbf"
                                << "Unable to add invoice at this time. Please try again later"
                                << 0L << 0L << 0L;
        // With ITM5 refused, the header is already written, so one header remains.
        QTest::newRow("item") << "ITM5.dbf"
                              << "Unable to add invoice Items at this time. Please try again "
                                 "later"
                              << 1L << 0L << 0L;
        // With PMT refused, the header and both item rows are already written.
        QTest::newRow("payment") << "PMT.dbf"
                                 << "Unable to add Payments at this time. Please try again later"
                                 << 1L << 2L << 0L;
    }
    void refusedAppendsLeaveTheWindowOpen()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(long, headers);
        QFETCH(long, items);
        QFETCH(long, payments);
        Program p;
        // Binds the one data file read-only in place. A non-zero result is an error number, which
        // makes the test skip.
        testsupport::Mounts mounts((p.dir.path() + QLatin1Char('/') + file).toStdString());
        if (const int e = mounts.bindReadOnly())
            QSKIP(qPrintable(QStringLiteral("cannot make a file read-only here: %1")
                                 .arg(QString::fromLocal8Bit(std::strerror(e)))));
        p.openInvoiceTables();
        p.store->selection.invoice = 0;
        // There is one start-number answer. Whether it is used depends on how far the refused Save
        // got.
        p.prompts.answerText(QStringLiteral("40"));
        ModalScript script;
        script.then("TInvoice", [](QWidget *w) { click(w, "BtnBillTo"); });
        customerStep(script, "MARSH");
        script.then("TInvoice", [](QWidget *w) { click(w, "BAddItm"); });
        addItemSteps(script, "BOLT", "1");
        script.then("TInvoice", [](QWidget *w) { click(w, "BAddItm"); });
        addItemSteps(script, "NUT", "1");
        script.then("TInvoice", [](QWidget *w) { click(w, "BAddPmt"); })
            .then("TPmtDef", [](QWidget *w) {
                type(static_cast<TPmtDef *>(w)->amountBox(), QStringLiteral("5"));
                click(w, "BtnSave");
            })
            .then("TInvoice", [&](QWidget *w) {
                auto *e = static_cast<TInvoice *>(w);
                click(e, "BtnSave");
                // The message is matched anywhere in the prompts shown; on failure, all of them
                // are printed.
                QVERIFY2(p.prompts.shown().contains(QStringLiteral("information: ") + message),
                         qPrintable(p.prompts.shown().join(QStringLiteral(" | "))));
                QVERIFY(e->isVisible());
                QCOMPARE(d4recCountDo(p.store->data(TableId::INV7)), headers);
                QCOMPARE(d4recCountDo(p.store->data(TableId::ITM5)), items);
                QCOMPARE(d4recCountDo(p.store->data(TableId::PMT)), payments);
                // The invoice on screen is unchanged.
                QCOMPARE(cell(e->grid(), 1, 0).trimmed(), QStringLiteral("NUT"));
                QCOMPARE(e->paymentsBox()->text(), QStringLiteral("      5.00"));
                click(e, "BtnCancel");
            });
        p.invoice().run();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        // The disk takes writes again: the same invoice is completed by a second Save.
        p.store->closeAll();
        // Makes the file writable again. The tables are closed before this and reopened after it.
        mounts.remount(false);
        p.openInvoiceTables();
        p.prompts.answerText(QStringLiteral("40"));  // asked again only when no header was stored
        // Saves the in-memory invoice the editor left behind, so the second save continues from
        // what the first one stored.
        QVERIFY(invoicing::SaveInvoice(*p.store, p.documents.invoice));
        QCOMPARE(p.documents.invoice.header.IvNo, 40);
        // Exactly one header, two items and one payment: nothing from the first attempt was
        // duplicated.
        QCOMPARE(d4recCountDo(p.store->data(TableId::INV7)), 1L);
        QCOMPARE(d4recCountDo(p.store->data(TableId::ITM5)), 2L);
        QCOMPARE(d4recCountDo(p.store->data(TableId::PMT)), 1L);
    }

    // An estimate is titled with the settings' word for it everywhere; typed department and
    // remarks survive adding an item; a typed computed line 2 stands; the first estimate asks
    // for its number under the "FIRST INVOICE" title.
    void estimateTitledQuoteEverywhere()
    {
        Program p;
        // The padded title is shown trimmed in every caption built from it.
        p.store->settings.EstTitle = QStringLiteral("Quote   ");
        p.store->settings.TaxRate2 = 10;
        p.prompts.answerText(QStringLiteral("300"));
        p.prompts.answer(false);
        ModalScript script;
        script.then("TPickEst", [](QWidget *list) {
                  // The pick list's title is built from the settings' word, as is the editor's.
                  QCOMPARE(list->windowTitle(), QStringLiteral("Pick Quote"));
                  click(list, "newButton");
              })
            .then("TEstimate", [&p](QWidget *w) {
                auto *e = static_cast<TEstimate *>(w);
                QCOMPARE(e->windowTitle(), QStringLiteral("Quote"));
                QCOMPARE(e->numberCaption()->text(), QStringLiteral("Quote No:"));
                QCOMPARE(e->dateCaption()->text(), QStringLiteral("Quote Date:"));
                QCOMPARE(e->itemGroup()->title(), QStringLiteral("Quote Line Items"));
                // The estimate editor has no visible Help button and no payment buttons.
                QVERIFY(!e->helpButton()->isVisible());
                QVERIFY(!e->findChild<QPushButton *>(QStringLiteral("BAddPmt")));
                // Before any estimate is stored, the number box shows the next number, padded to
                // six characters.
                QCOMPARE(e->numberBox()->text(), QStringLiteral("     1"));
                QCOMPARE(QApplication::focusWidget(), e->customerButton());
                // As with invoices, Save without a customer shows an information message and
                // stores nothing.
                click(e, "BtnSave");
                QCOMPARE(p.prompts.shown().last(),
                         QStringLiteral("information: Customer selection required before "
                                        "saving."));
                click(e, "BtnCustomer");
            });
        customerStep(script, "MARSH");
        script.then("TEstimate", [](QWidget *w) {
            auto *e = static_cast<TEstimate *>(w);
            QVERIFY(e->addressBox()->toPlainText().contains(QStringLiteral("4 Quay Street")));
            type(e->departmentBox(), QStringLiteral("Garden"));
            // The remarks box is multi-line, so its text is set directly rather than typed.
            e->remarksBox()->setPlainText(QStringLiteral("valid 30 days"));
            click(e, "BAddItm");
        });
        addItemSteps(script, "BOLT", "2");
        script.then("TEstimate", [](QWidget *w) {
            auto *e = static_cast<TEstimate *>(w);
            QCOMPARE(e->departmentBox()->text(), QStringLiteral("Garden"));
            QCOMPARE(e->remarksBox()->toPlainText(), QStringLiteral("valid 30 days"));
            // BOLT 2 × 12.50 = 25.00, and 10% of that is 2.50.
            QCOMPARE(e->line2Box()->text(), QStringLiteral("      2.50"));
            type(e->line1Box(), QStringLiteral("1"));
            leaveFor(e->remarksBox());
            type(e->line2Box(), QStringLiteral("4"));
            leaveFor(e->remarksBox());
            QCOMPARE(e->line1Box()->text(), QStringLiteral("      1.00"));
            QCOMPARE(e->line2Box()->text(), QStringLiteral("      4.00"));
            // 25.00 + 1.00 + 4.00 = 30.00.
            QCOMPARE(e->totalBox()->text(), QStringLiteral("     30.00"));
            click(e, "BtnSave");
        })
            .then("TPickEst", [](QWidget *list) { click(list, "cancelButton"); });
        // Runs the estimate loop: list, editor, then the list again after the "Add another
        // Estimate?" No.
        p.windows->editEstimates();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(p.prompts.textPrompts(), QStringList{QStringLiteral("FIRST INVOICE: 1")});
        QVERIFY(p.prompts.shown().contains(
            QStringLiteral("text: What estimate number would you like to start with?")));
        QVERIFY(p.prompts.shown().contains(QStringLiteral("yesno: Add another Estimate?")));
        p.openEstimateTables();
        DATA4 *est = p.store->data(TableId::Est);
        QCOMPARE(d4recCountDo(est), 1L);
        d4go(est, 1);
        p.store->LoadEst();
        // The start-number answer (300) became the estimate's number.
        QCOMPARE(p.store->estimate.EstNo, 300);
        QCOMPARE(p.store->estimate.Dept.trimmed(), QStringLiteral("Garden"));
        QCOMPARE(p.store->estimate.REM, QStringLiteral("valid 30 days"));
        // The typed tax was stored, not a recomputed one.
        QCOMPARE(p.store->estimate.Tax, 4.0);
        QCOMPARE(d4recCountDo(p.store->data(TableId::EstItm)), 1L);
        // The estimate command writes only the estimate tables.
        QCOMPARE(p.count(TableId::INV7), 0L);  // never an invoice
    }

    // Deleting the only estimate leaves Est and EstItm empty and the selection value 0.
    void deletingTheOnlyEstimate()
    {
        Program p;
        p.openEstimateTables();
        invoicing::CurrentEstimate e;
        e.header.EstNo = 5;
        e.header.CuNo = 1;
        e.items.push_back({QStringLiteral("NUT"), QStringLiteral("1"), QStringLiteral("3"),
                           QStringLiteral("f"), QStringLiteral("f")});
        // SaveEstimate asks for a start number while no estimate is stored; the answer matches the
        // number already set.
        p.prompts.answerText(QStringLiteral("5"));
        QVERIFY(invoicing::SaveEstimate(*p.store, e));
        // Closes the tables so the command opens its own.
        p.store->closeAll();
        p.prompts.clear();
        // OK for the delete prompt, the only prompt expected.
        p.prompts.answer(true);
        ModalScript script;
        // With a single estimate, Select opens it without a seek.
        script.then("TPickEst", [](QWidget *list) { click(list, "selectButton"); })
            .then("TEstimate", [](QWidget *w) {
                auto *e = static_cast<TEstimate *>(w);
                QCOMPARE(e->numberBox()->text(), QStringLiteral("     5"));
                QCOMPARE(cell(e->grid(), 0, 0).trimmed(), QStringLiteral("NUT"));
                click(e, "BtnDelete");
            })
            .then("TPickEst", [&p](QWidget *list) {
                QCOMPARE(p.store->selection.estimate, 0);
                // The list comes back empty after the delete, so Select is disabled.
                QVERIFY(!child<QPushButton>(list, "selectButton")->isEnabled());
                click(list, "cancelButton");
            });
        p.windows->editEstimates();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(p.prompts.shown(),
                 QStringList{QStringLiteral("okcancel: Are you sure you want to delete this "
                                            "estimate?")});
        QCOMPARE(p.count(TableId::Est), 0L);
        QCOMPARE(p.count(TableId::EstItm), 0L);
        // The list's Cancel sets -1, as it does for invoices.
        QCOMPARE(p.store->selection.estimate, -1);  // the list's Cancel
    }

    // The invoice command packs all when an editor reached from it marked a record deleted:
    // here a customer deleted through "Edit" under "Bill To".
    void invoiceCommandPacksWhatItsEditorsDeleted()
    {
        Program p;
        ModalScript script;
        script.then("TPickInv", [](QWidget *list) { click(list, "newButton"); })
            .then("TInvoice", [](QWidget *w) { click(w, "BtnBillTo"); });
        customerStep(script, "DALE");
        // Edit under Bill To opens the customer editor, and its Delete marks Dale deleted.
        script.then("TInvoice", [](QWidget *w) { click(w, "BtnBillToEdit"); })
            .then("TCustomer", [](QWidget *w) { click(w, "BtnDelete"); })
            .then("TInvoice", [](QWidget *w) { click(w, "BtnCancel"); });
        p.windows->editInvoices();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        // The command packs once its loop ends and clears the pending flag.
        QVERIFY(!p.store->packPending);
        // Only Marsh remains, because the deleted record was packed out.
        QCOMPARE(p.count(TableId::CUST6), 1L);
    }

    // The main window's commands: Invoices "Edit" with the panel's "Edit\r\nInvoices" and
    // "EMail\r\nInvoices", Estimates "Edit" with "Edit\r\nQuotes", each running its pick loop
    // once the documents are given; without them the commands say they are not available.
    void mainWindowCommandsRunThePickLoops()
    {
        Program p;
        // The main window gets the same store and prompts, and its exit callback counts into
        // `p.exits`.
        TMain window(*p.store, p.prompts, [&p] { ++p.exits; });
        QAction *invoices = window.commands().action(QStringLiteral("actInvoicesEdit"));
        // Without documents, the invoice command stays disabled.
        QVERIFY(!invoices->isEnabled());
        window.setDocuments(p.documents);
        QVERIFY(invoices->isEnabled());
        QVERIFY(window.commands().action(QStringLiteral("actEstimatesEdit"))->isEnabled());
        // The two arrays are parallel: each button is paired with the list window it should open.
        // EMail Invoices opens the invoice list too.
        const char *buttons[] = {"btnEditInvoices", "btnEMailInvoices", "btnEditQuotes"};
        const char *lists[] = {"TPickInv", "TPickInv", "TPickEst"};
        for (int i = 0; i < 3; ++i) {
            auto *button = window.findChild<QToolButton *>(QLatin1String(buttons[i]));
            QVERIFY(button && button->isEnabled());
            ModalScript script;
            // Cancelling the list ends each command's loop straight away.
            script.then(lists[i], [](QWidget *list) { click(list, "cancelButton"); });
            button->click();
            QVERIFY2(script.done(), qPrintable(QLatin1String(buttons[i]) + script.failure()));
            // Each command closes the tables it opened before returning.
            QVERIFY(!p.store->data(TableId::INV7));  // closed again
        }
    }
};

// Creates the application and runs every private slot in order. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(DocumentWindowsTest)
#include "DocumentWindowsTest.moc"
