/*
 * Builds the widgets that the invoice and estimate editors share and moves values between them and
 * the document buffer that the subclass's parts() points into. The constructor creates the boxes
 * and connects leaving a box to handlers that write the buffer, recompute the computed lines and
 * redisplay. display() refills every shared box from the buffer, then calls displayMore(). A
 * document button runs the function that setAction stored in m_actions under the button's
 * DocumentAction, but only after the typed texts and amounts are kept. The item and customer
 * buttons go through the picker and the line-item dialog; item changes end in itemsChanged(),
 * which recomputes and redisplays.
 */
#include "DocumentEditor.h"

#include "EditorRules.h"
#include "InvoiceStore.h"
#include "ItemDefU.h"
#include "ItemGrid.h"
#include "ItemRows.h"
#include "MoneyFormats.h"
#include "core/Clock.h"
#include "core/Dates.h"
#include "core/Keys.h"
#include "core/Prompts.h"
#include "data/DataStore.h"
#include "masters/MoneyBox.h"
#include "masters/Picker.h"
#include "masters/RecordOps.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

using data::TableId;
using invoicing::DocumentAction;

namespace {

// The tooltip of an action button whose action has no function set; it is cleared again once one
// is set.
const QString kNotAvailable = QStringLiteral("This function is not available yet.");

} // namespace

// QApplication keeps a stack of override cursors: each BusyCursor pushes one and its destructor
// pops it, so nested ones restore in order.
BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

DocumentEditor::DocumentEditor(masters::EditorContext &context, TItemDef &itemDialog,
                               const QString &title, int helpTopic, QWidget *parent)
    : RecordEditor(context, title, helpTopic, parent), m_itemDialog(itemDialog)
{
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("number"));
    m_number->setReadOnly(true);
    m_number->setFocusPolicy(Qt::NoFocus);
    // Eight digit widths plus 12 pixels of padding, room for the six-character number key that
    // display() writes.
    m_number->setFixedWidth(m_number->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 8 + 12);
    m_number->setAlignment(Qt::AlignRight);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("date"));
    m_date->setCalendarPopup(true);
    m_department = new QLineEdit(this);
    m_department->setObjectName(QStringLiteral("Dept"));
    // The box takes no more characters than INV7's stored Dept column holds, so what is typed fits
    // the column.
    m_department->setMaxLength(data::StoredTextLength(TableId::INV7, "Dept"));
    m_grid = new ItemGrid(this);
    m_addItem = new QPushButton(QStringLiteral("Add\nItem"), this);
    m_addItem->setObjectName(QStringLiteral("BAddItm"));
    m_editItem = new QPushButton(QStringLiteral("Edit\nItem"), this);
    m_editItem->setObjectName(QStringLiteral("BEditItm"));
    m_itemGroup = new QGroupBox(this);
    m_itemGroup->setObjectName(QStringLiteral("itemGroup"));
    auto *itemButtons = new QHBoxLayout(m_itemGroup);
    // Without autoDefault, a focused item button does not become the dialog's default, so pressing
    // Enter does not click Add Item or Edit Item.
    for (QPushButton *b : {m_addItem, m_editItem}) {
        b->setAutoDefault(false);
        itemButtons->addWidget(b);
    }
    // The discount is a percentage with its own format; every box made by amountBox uses the
    // amount format.
    m_discount = new MoneyBox(invoicing::kPercentFormat, m_store.locale, m_store.prompts(), this);
    m_discount->setObjectName(QStringLiteral("Discount"));
    m_discountAmount = amountBox("discountAmount", true);
    m_subtotal = amountBox("subtotal", true);
    m_line1 = amountBox("Ship", false);
    m_line2 = amountBox("Tax", false);
    m_total = amountBox("total", true);
    // Empty here; prepareBoxes sets them from the labels in the settings.
    m_line1Caption = caption(QString());
    m_line2Caption = caption(QString());
    m_remarks = new QPlainTextEdit(this);
    m_remarks->setObjectName(QStringLiteral("REM"));
    m_remarks->setTabChangesFocus(true);

    // The grid gets a parent only in totalsColumn(); row 0 is the discount row, built by hand
    // because it holds two boxes.
    m_totals = new QGridLayout;
    m_totals->setVerticalSpacing(2);
    auto *discountRow = new QHBoxLayout;
    discountRow->addWidget(m_discount);
    discountRow->addWidget(m_discountAmount);
    m_totals->addWidget(caption(QStringLiteral("% Discount:")), 0, 0, Qt::AlignRight);
    m_totals->addLayout(discountRow, 0, 1);
    addTotalsRow(caption(QStringLiteral("Subtotal:")), m_subtotal);
    addTotalsRow(m_line1Caption, m_line1);
    addTotalsRow(m_line2Caption, m_line2);
    addTotalsRow(caption(QStringLiteral("Total:")), m_total);
    m_discount->setFixedWidth(m_discount->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 6 + 12);

    connect(m_addItem, &QPushButton::clicked, this, [this] { BAddItmClick(); });
    connect(m_editItem, &QPushButton::clicked, this, [this] { BEditItmClick(); });
    // Only the editable money boxes have leave handlers; the read-only ones are refreshed by
    // display() and showTotal().
    connect(m_discount, &MoneyBox::left, this, [this] { DiscountExit(); });
    connect(m_line1, &MoneyBox::left, this, [this] { Line1Exit(); });
    connect(m_line2, &MoneyBox::left, this, [this] { Line2Exit(); });
    // Leaving the department or the date keeps it in the buffer.
    connect(m_department, &QLineEdit::editingFinished, this,
            [this] { *parts().department = m_department->text().trimmed(); });
    connect(m_date, &QDateEdit::editingFinished, this,
            [this] { *parts().date = core::dayFromDate(m_date->date()); });
}

// Every amount box is eleven digit widths plus padding wide. A read-only box also takes no focus,
// so Tab passes over it.
MoneyBox *DocumentEditor::amountBox(const char *objectName, bool readOnly)
{
    auto *m = new MoneyBox(invoicing::kAmountFormat, m_store.locale, m_store.prompts(), this);
    m->setObjectName(QLatin1String(objectName));
    m->setFixedWidth(m->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 11 + 12);
    if (readOnly) {
        m->setReadOnly(true);
        m->setFocusPolicy(Qt::NoFocus);
    }
    return m;
}

QLabel *DocumentEditor::caption(const QString &text) { return new QLabel(text, this); }

// The stretch below the grid keeps the amounts at the top of the column, whatever height the
// column gets.
QLayout *DocumentEditor::totalsColumn()
{
    auto *column = new QVBoxLayout;
    column->addLayout(m_totals);
    column->addStretch();
    return column;
}

QPlainTextEdit *DocumentEditor::makeAddressBox(const char *objectName)
{
    auto *box = new QPlainTextEdit(this);
    box->setObjectName(QLatin1String(objectName));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Five text lines plus the document margin and frame on both sides plus 2 pixels. For example,
    // line spacing 16, margin 4 and frame 1 give 80 + 10 + 2 = 92. The scroll bars are off, so
    // they take no room from the five lines.
    const int margins = int(2 * box->document()->documentMargin()) + 2 * box->frameWidth();
    box->setFixedHeight(box->fontMetrics().lineSpacing() * 5 + margins + 2);
    return box;
}

void DocumentEditor::addTotalsRow(QLabel *caption, QWidget *box)
{
    // Rows are filled in order, so rowCount() is the next free row.
    const int row = m_totals->rowCount();
    m_totals->addWidget(caption, row, 0, Qt::AlignRight);
    m_totals->addWidget(box, row, 1, Qt::AlignRight);
}

QPushButton *DocumentEditor::addActionButton(DocumentAction action, const char *objectName,
                                             const QString &caption)
{
    QPushButton *b = addButton(objectName, caption);
    registerActionButton(action, b);
    return b;
}

void DocumentEditor::registerActionButton(DocumentAction action, QPushButton *button)
{
    // The enum value is the index: Print is 0 and ProcessCard is 4, matching the five slots.
    // setAction and this function both refresh the button, so either may be called first.
    m_actionButtons[size_t(action)] = button;
    connect(button, &QPushButton::clicked, this,
            [this, action] { documentButtonClick(action); });
    updateActionButton(action);
}

QPushButton *DocumentEditor::actionButton(DocumentAction action) const
{
    return m_actionButtons[size_t(action)];
}

void DocumentEditor::setAction(DocumentAction action, std::function<void()> run)
{
    // Setting an empty function makes hasAction false and disables the button again.
    m_actions[size_t(action)] = std::move(run);
    updateActionButton(action);
}

bool DocumentEditor::hasAction(DocumentAction action) const
{
    return bool(m_actions[size_t(action)]);
}

void DocumentEditor::updateActionButton(DocumentAction action)
{
    QPushButton *b = m_actionButtons[size_t(action)];
    // An action whose button is not registered yet only keeps its function; registering the button
    // later sets its state.
    if (!b) return;
    const bool available = hasAction(action);
    b->setToolTip(available ? QString() : kNotAvailable);
    // EMail needs both a function and an address accepted by EMailAllowed; the other actions need
    // only the function.
    b->setEnabled(available && (action != DocumentAction::EMail || m_eMailAddressOk));
}

void DocumentEditor::enableEMail(const QString &address)
{
    // m_eMailAddressOk starts false, so EMail stays disabled until the subclass passes an address
    // here.
    m_eMailAddressOk = invoicing::EMailAllowed(address);
    updateActionButton(DocumentAction::EMail);
}

void DocumentEditor::documentButtonClick(DocumentAction action)
{
    if (!hasAction(action)) return;
    // Print, EMail and PackingList need a customer; Labels and ProcessCard are not checked here.
    if (action == DocumentAction::Print || action == DocumentAction::EMail
        || action == DocumentAction::PackingList) {
        if (*parts().customer == 0) {
            m_store.prompts().information(QStringLiteral("Customer must be selected to print"));
            return;
        }
    }
    // The document, its labels and a card payment take the boxes as they stand; nothing is
    // stored. Each action shows its own windows (the viewer, the label and card dialogs) and
    // its own busy cursor while it works.
    keepTypedTexts();
    // When a money box holds no number, takeAmounts shows that box's message and the action does
    // not run; the typed texts have been kept by then.
    if (!takeAmounts()) return;
    m_actions[size_t(action)]();
    // A card payment changes the payments, the note and the remarks.
    if (action == DocumentAction::ProcessCard) display();
}

void DocumentEditor::prepareBoxes()
{
    // The masks and date format come from the store's locale, so each opening follows the current
    // locale.
    for (MoneyBox *m : {m_discount, m_discountAmount, m_subtotal, m_line1, m_line2, m_total})
        m->buildMask();
    m_date->setDisplayFormat(m_store.locale.shortDateFormat());
    // The labels are trimmed and given a colon, so " Tax " becomes "Tax:".
    m_line1Caption->setText(m_store.settings.ShipLine.trimmed() + QLatin1Char(':'));
    m_line2Caption->setText(m_store.settings.TaxLine.trimmed() + QLatin1Char(':'));
}

invoicing::Amounts DocumentEditor::amounts()
{
    // Parts holds only pointers, so this copy still writes into the subclass's document.
    const Parts p = parts();
    return invoicing::ComputeAmounts(*p.items, *p.discount, *p.ship, *p.tax, m_store.locale);
}

void DocumentEditor::display()
{
    const Parts p = parts();
    m_number->setText(core::numberKey(documentNumber(), 6));
    const QDate date = core::dateFromDay(*p.date);
    // A day that converts to no valid date shows today. The buffer is not changed here, but the
    // next keepTypedTexts or date edit stores the shown date.
    m_date->setDate(date.isValid() ? date : core::Clock::current().today());
    m_department->setText(p.department->trimmed());
    m_remarks->setPlainText(*p.remarks);
    m_discount->setValue(*p.discount);
    m_line1->setValue(*p.ship);
    m_line2->setValue(*p.tax);
    m_grid->showItems(*p.items, m_store.locale);
    const invoicing::Amounts a = amounts();
    // Shown negated: red for a discount, black for a surcharge or none.
    m_discountAmount->setValue(0.0 - a.discount);
    m_subtotal->setValue(a.subtotal);
    m_total->setValue(a.total);
    displayMore();
}

// The base version shows only the total and ignores the flag.
void DocumentEditor::showTotal(double total, bool) { m_total->setValue(total); }

// Only the date, the department (trimmed) and the remarks are copied. The money boxes are read by
// takeAmounts, which can refuse a value.
void DocumentEditor::keepTypedTexts()
{
    const Parts p = parts();
    *p.date = core::dayFromDate(m_date->date());
    *p.department = m_department->text().trimmed();
    *p.remarks = m_remarks->toPlainText();
}

// The boxes are read in order and the first unreadable one stops the call before any write, so the
// buffer takes all three amounts or none.
bool DocumentEditor::takeAmounts()
{
    const std::optional<double> discount = m_discount->value();
    if (!discount) return false;
    const std::optional<double> ship = m_line1->value();
    if (!ship) return false;
    const std::optional<double> tax = m_line2->value();
    if (!tax) return false;
    const Parts p = parts();
    *p.discount = *discount;
    *p.ship = *ship;
    *p.tax = *tax;
    return true;
}

void DocumentEditor::DiscountExit()
{
    const Parts p = parts();
    // The texts are kept first because display() below rewrites those boxes from the buffer.
    keepTypedTexts();
    *p.discount = masters::MoneyValue(m_discount->text(), m_store.locale).value_or(*p.discount);
    invoicing::ComputeComputedLines(*p.items, *p.discount, invoicing::RatesOf(m_store.settings),
                                    false, *p.ship, *p.tax, m_store.locale);
    display();
}

void DocumentEditor::Line1Exit()
{
    // A typed line 1 stands; line 2 follows it at once.
    const Parts p = parts();
    *p.ship = masters::MoneyValue(m_line1->text(), m_store.locale).value_or(*p.ship);
    invoicing::ComputeComputedLines(*p.items, *p.discount, invoicing::RatesOf(m_store.settings),
                                    false, *p.ship, *p.tax, m_store.locale);
    m_line2->setValue(*p.tax);
    showTotal(amounts().total, true);
}

void DocumentEditor::Line2Exit()
{
    // A typed line 2 stands until the next recomputation.
    const Parts p = parts();
    *p.tax = masters::MoneyValue(m_line2->text(), m_store.locale).value_or(*p.tax);
    showTotal(amounts().total, true);
}

bool DocumentEditor::finishSave(int &selection, long storedRecord, const QString &question,
                                const std::function<void()> &startNew)
{
    // The grid is emptied in every outcome. A selection already above 0 closes without asking.
    m_grid->blank();
    if (selection > 0) return true;
    if (!m_store.prompts().confirmYesNo(question)) {
        selection = int(storedRecord);
        return true;
    }
    startNew();
    return false;
}

void DocumentEditor::deleteDocument(int &selection, const QString &question,
                                    const std::function<long()> &remove,
                                    const std::function<void()> &forget)
{
    if (!m_store.prompts().confirmOkCancel(question)) return;
    long last = 0;
    {
        // The inner scope restores the cursor before `forget` runs and the window closes.
        BusyCursor busy;
        last = remove();
    }
    forget();
    m_grid->blank();
    // The record that `remove` returns becomes the next selection.
    selection = int(last);
    closeWith(Deleted);
}

void DocumentEditor::itemsChanged()
{
    const Parts p = parts();
    // Both computed lines are recomputed from the new item list, the discount and the rates in the
    // settings; the full redisplay then refreshes the grid.
    invoicing::ComputeComputedLines(*p.items, *p.discount, invoicing::RatesOf(m_store.settings),
                                    true, *p.ship, *p.tax, m_store.locale);
    display();
}

void DocumentEditor::BAddItmClick()
{
    keepTypedTexts();
    // The list opens on the first product of Prod5's order.
    DATA4 *products = m_store.data(TableId::Prod5);
    int &selection = m_store.selection.product;
    // When d4top returns 0, the picker starts at that first record's number; any other result
    // gives selection 0.
    selection = d4top(products) == 0 ? int(d4recNo(products)) : 0;
    // A cancelled pick, or a chosen record that cannot be reached, adds nothing.
    if (!m_context.picker.pickOrCreate(masters::PickTable::Products, true)) return;
    if (!masters::GoRecord(m_store, TableId::Prod5, selection)) return;
    m_store.LoadProd5();
    const data::ProductBuffer product = m_store.product;
    // The dialog starts from the loaded product's fields and its UPrice; the new row is built from
    // the same copy of the product buffer.
    m_itemDialog.setFields(invoicing::FieldsOfProduct(product, m_store.locale), product.UPrice);
    if (m_itemDialog.run() == Saved)
        parts().items->push_back(invoicing::NewRow(m_itemDialog.fields(), product));
    itemsChanged();
}

void DocumentEditor::BEditItmClick()
{
    invoicing::ItemList &items = *parts().items;
    // Rows are numbered from 1: with three items, row 3 edits items[2]. A row of 0 or out of range
    // does nothing, not even keep the typed texts.
    const int n = m_grid->highlightedRow();
    if (n < 1 || n > int(items.size())) return;
    keepTypedTexts();
    invoicing::ItemRow &row = items[size_t(n - 1)];
    m_itemDialog.setFields(invoicing::FieldsOfRow(row),
                           invoicing::LineAmount(row, m_store.locale));
    const int result = m_itemDialog.run();
    // Saved changes the row in place and Deleted removes it; any other result returns without
    // recomputing.
    if (result == Saved)
        invoicing::ApplyFields(row, m_itemDialog.fields());
    else if (result == Deleted)
        items.erase(items.begin() + (n - 1));
    else
        return;
    itemsChanged();
}

bool DocumentEditor::pickCustomer(bool noCustomerYet)
{
    int &selection = m_store.selection.customer;
    // Only a document without a customer sets the order (by name or by company, per ByCust) and
    // starts the list at its first record; otherwise the last selection stands.
    if (noCustomerYet) {
        DATA4 *customers = m_store.data(TableId::CUST6);
        d4tagSelectP(customers, d4tag(customers, m_store.settings.ByCust ? "cname" : "cComp"));
        selection = d4top(customers) == 0 ? int(d4recNo(customers)) : 0;
    }
    // False for a cancelled pick or an unreachable record; true only after LoadCUST6 has filled
    // the customer buffer.
    if (!m_context.picker.pickOrCreate(masters::PickTable::Customers, true)) return false;
    if (!masters::GoRecord(m_store, TableId::CUST6, selection)) return false;
    m_store.LoadCUST6();
    return true;
}

bool DocumentEditor::editCustomer(int cuno)
{
    if (cuno == 0) {
        m_store.prompts().information(QStringLiteral("Customer not selected"));
        return false;
    }
    // A customer no longer in CUST6 cannot be edited; nothing else is reloaded in its place.
    if (!invoicing::FindCustomer(m_store, cuno)) return false;
    int &selection = m_store.selection.customer;
    // The customer editor opens on the current CUST6 record, taken as the selection.
    selection = int(masters::CurrentRecord(m_store, TableId::CUST6));
    m_context.picker.runEditor(masters::PickTable::Customers);
    // A selection of 0 or less after the editor, or a record that cannot be reached, gives false
    // without reloading the customer buffer.
    if (selection <= 0 || !masters::GoRecord(m_store, TableId::CUST6, selection)) return false;
    m_store.LoadCUST6();
    return true;
}
