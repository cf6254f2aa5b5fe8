/*
 * Builds and drives the invoice editor on top of DocumentEditor: bill-to and ship-to customers
 * with address boxes, a customer note and a memo line, the shared item grid, a payments group
 * served by a payment dialog and a chooser, and a totals column extended by Payments and Amount
 * Due. open() loads the invoice named by the selection value or starts a new one, then shows it.
 * Showing the addresses also fills a missing ship-to from the bill-to. Saving checks customer,
 * texts and amounts, takes Amount Due into the header, then calls SaveInvoice and finishSave. F1
 * shows help for the focused widget's topic.
 */
#include "InvoiceU.h"

#include "DocumentSave.h"
#include "InvoiceStore.h"
#include "ItemDefU.h"
#include "ItemGrid.h"
#include "PickPmtU.h"
#include "PmtDefU.h"
#include "core/Clock.h"
#include "core/Dates.h"
#include "core/Keys.h"
#include "core/Prompts.h"
#include "data/DataStore.h"
#include "masters/DialogButton.h"
#include "masters/EnterMovesFocus.h"
#include "masters/MoneyBox.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using data::TableId;
using invoicing::DocumentAction;

namespace {

// The editor's own help topic, passed to the base and used by F1 when the focused widget carries
// no helpTopic property.
constexpr int kHelpTopic = 310;
// The help topic attached to the card button, picked up by F1 while that button has focus.
constexpr int kCardHelpTopic = 1200;

// Every line ends with a newline, the last one included: ["A","B"] gives "A\nB\n".
QString addressText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines) text += line + QLatin1Char('\n');
    return text;
}

// Today from the clock, as the day number the invoice header and StartNewInvoice take.
double today() { return core::dayFromDate(core::Clock::current().today()); }

} // namespace

TInvoice::TInvoice(masters::EditorContext &context, invoicing::CurrentInvoice &invoice,
                   TItemDef &itemDialog, TPmtDef &paymentDialog, TPickPmt &paymentChooser,
                   QWidget *parent)
    : DocumentEditor(context, itemDialog, QStringLiteral("Invoice"), kHelpTopic, parent),
      m_invoice(invoice), m_paymentDialog(paymentDialog), m_paymentChooser(paymentChooser)
{
    setObjectName(QStringLiteral("TInvoice"));
    auto button = [this](const char *name, const QString &caption) {
        return masters::DialogButton(this, name, caption);
    };
    m_billToButton = button("BtnBillTo", QStringLiteral("Bill To"));
    m_billToEdit = button("BtnBillToEdit", QStringLiteral("Edit"));
    m_billTo = makeAddressBox("billTo");
    m_shipToButton = button("BtnShipTo", QStringLiteral("Ship To"));
    m_shipToEdit = button("BtnShipToEdit", QStringLiteral("Edit"));
    m_shipTo = makeAddressBox("shipTo");
    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("custNote"));
    // The note box is limited to the stored width of the CUST6 note, so typing cannot go past the
    // field StoreCustomerNote writes.
    m_note->setMaxLength(data::StoredTextLength(TableId::CUST6, "note"));
    m_memo = new QLineEdit(this);
    m_memo->setObjectName(QStringLiteral("IMemo"));
    m_memo->setMaxLength(30);
    m_processCard = button("BtnProcessCard", QStringLiteral("Process Credit Card"));
    m_processCard->setProperty("helpTopic", kCardHelpTopic);
    m_addPayment = button("BAddPmt", QStringLiteral("Add\nPayment"));
    m_editPayment = button("BEditPmt", QStringLiteral("Edit\nPayment"));
    m_paymentGroup = new QGroupBox(QStringLiteral(" Invoice Payments "), this);
    m_paymentGroup->setObjectName(QStringLiteral("paymentGroup"));
    auto *paymentButtons = new QHBoxLayout(m_paymentGroup);
    paymentButtons->addWidget(m_addPayment);
    paymentButtons->addWidget(m_editPayment);
    m_itemGroup->setTitle(QStringLiteral(" Invoice Line Items "));
    // Payments and Amount Due are appended to the base's totals column, and showTotal keeps them
    // in step.
    m_payments = amountBox("payments", true);
    m_due = amountBox("amountDue", true);
    addTotalsRow(caption(QStringLiteral("Payments:")), m_payments);
    addTotalsRow(caption(QStringLiteral("Amount Due:")), m_due);

    // Number, date and department; the two addresses; the notes; the grid; the groups with
    // the remarks beside the amounts.
    auto *top = new QHBoxLayout;
    top->addWidget(caption(QStringLiteral("Invoice")));
    top->addWidget(m_number);
    top->addSpacing(12);
    top->addWidget(caption(QStringLiteral("Date Sold")));
    top->addWidget(m_date);
    top->addSpacing(12);
    top->addWidget(caption(QStringLiteral("Department")));
    top->addWidget(m_department, 1);
    body()->addLayout(top);

    auto addressColumn = [](QPushButton *choose, QPushButton *edit, QPlainTextEdit *box) {
        auto *buttons = new QVBoxLayout;
        buttons->addWidget(choose);
        buttons->addWidget(edit);
        buttons->addStretch();
        auto *column = new QHBoxLayout;
        column->addLayout(buttons);
        column->addWidget(box, 1);
        return column;
    };
    auto *addresses = new QHBoxLayout;
    addresses->addLayout(addressColumn(m_billToButton, m_billToEdit, m_billTo), 1);
    addresses->addSpacing(12);
    addresses->addLayout(addressColumn(m_shipToButton, m_shipToEdit, m_shipTo), 1);
    body()->addLayout(addresses);

    auto *notes = new QHBoxLayout;
    notes->addWidget(caption(QStringLiteral("Cust. Note")));
    notes->addWidget(m_note, 1);
    notes->addSpacing(12);
    notes->addWidget(caption(QStringLiteral("Credit Card or Note")));
    notes->addWidget(m_memo, 1);
    notes->addWidget(m_processCard);
    body()->addLayout(notes);
    body()->addWidget(m_grid, 1);

    auto *lower = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *groups = new QHBoxLayout;
    groups->addWidget(m_itemGroup);
    groups->addWidget(m_paymentGroup);
    groups->addStretch();
    left->addLayout(groups);
    left->addWidget(m_remarks, 1);
    lower->addLayout(left, 1);
    lower->addLayout(totalsColumn());
    body()->addLayout(lower);

    addActionButton(DocumentAction::Print, "BtnPrint", QStringLiteral("Print"));
    addActionButton(DocumentAction::EMail, "BtnEMail", QStringLiteral("EMail"));
    addActionButton(DocumentAction::PackingList, "BtnPackingList", QStringLiteral("Packing List"));
    addActionButton(DocumentAction::Labels, "BtnLabels", QStringLiteral("Labels"));
    // The card button sits beside the memo rather than among the action buttons, but is registered
    // so it acts as the ProcessCard action.
    registerActionButton(DocumentAction::ProcessCard, m_processCard);

    QWidget *order[] = {m_billToButton, m_billToEdit, m_shipToButton, m_shipToEdit,
                        m_date,         m_department, m_note,        m_memo,
                        m_processCard,  m_grid,       m_addItem,     m_editItem,
                        m_addPayment,   m_editPayment, m_discount,   m_line1,
                        m_line2,        m_remarks,    saveButton()};
    // Each widget is chained to the next, from the bill-to buttons through the payment buttons and
    // amounts to Save.
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    EnterMovesFocus::install(
        this, {m_date, m_department, m_note, m_memo, m_discount, m_line1, m_line2});

    connect(m_billToButton, &QPushButton::clicked, this, [this] { BtnBillToClick(); });
    connect(m_billToEdit, &QPushButton::clicked, this, [this] { BtnBillToEditClick(); });
    connect(m_shipToButton, &QPushButton::clicked, this, [this] { BtnShipToClick(); });
    connect(m_shipToEdit, &QPushButton::clicked, this, [this] { BtnShipToEditClick(); });
    connect(m_addPayment, &QPushButton::clicked, this, [this] { BAddPmtClick(); });
    connect(m_editPayment, &QPushButton::clicked, this, [this] { BEditPmtClick(); });
    // A double-click moves the current cell to column 0 of the clicked row before editing, so the
    // edit acts on that row whichever column was hit.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        m_grid->setCurrentCell(row, 0);
        BEditItmClick();
    });
    // The memo and note go into the invoice, trimmed, as soon as editing ends, without waiting for
    // a save.
    connect(m_memo, &QLineEdit::editingFinished, this,
            [this] { m_invoice.header.IMemo = m_memo->text().trimmed(); });
    connect(m_note, &QLineEdit::editingFinished, this,
            [this] { m_invoice.customerNote = m_note->text().trimmed(); });
    resize(860, 700);
}

// The base gets the same fields in the same order as TEstimate::parts; IMemo, Due and the payments
// stay with this class.
DocumentEditor::Parts TInvoice::parts()
{
    data::InvoiceBuffer &h = m_invoice.header;
    return {&m_invoice.items, &h.CuNo,     &h.IDate, &h.Dept,
            &h.REM,           &h.Discount, &h.Ship,  &h.Tax};
}

void TInvoice::open()
{
    BusyCursor busy;
    // Masks on the two extra amount boxes are built together with the base's boxes, before any
    // value is shown.
    prepareBoxes();
    m_payments->buildMask();
    m_due->buildMask();
    m_grid->blank();
    startOrLoad();
    display();
    showAddresses();
    m_billToButton->setFocus();
}

void TInvoice::startOrLoad()
{
    int &selection = m_store.selection.invoice;
    // A positive selection that loads returns at once.
    if (selection > 0 && invoicing::LoadInvoice(m_store, m_invoice, selection)) return;
    // A record that cannot be reached (the engine has said why) opens a new invoice instead.
    if (selection > 0) selection = 0;
    // The new invoice is numbered from INV7 and dated today.
    invoicing::StartNewInvoice(m_store, m_invoice, today());
}

void TInvoice::displayMore()
{
    // The memo and payments are shown from the invoice, with payments recomputed from the list
    // against amounts().total.
    m_memo->setText(m_invoice.header.IMemo.trimmed());
    showPayments();
}

void TInvoice::showPayments()
{
    const double total = amounts().total;
    const double paid = invoicing::PaymentsTotal(m_invoice.payments, m_store.locale);
    m_payments->setValue(paid);
    // Amount due comes from the current total and the paid sum, passing true, the value showTotal
    // passes when its total is not exact.
    m_due->setValue(invoicing::AmountDue(total, paid, true, m_store.locale));
}

void TInvoice::showTotal(double total, bool exact)
{
    // The base shows the total first; payments and due then follow the same total, so they never
    // lag behind a changed item or amount.
    DocumentEditor::showTotal(total, exact);
    const double paid = invoicing::PaymentsTotal(m_invoice.payments, m_store.locale);
    m_payments->setValue(paid);
    m_due->setValue(invoicing::AmountDue(total, paid, !exact, m_store.locale));
}

void TInvoice::keepTypedTexts()
{
    DocumentEditor::keepTypedTexts();
    m_invoice.header.IMemo = m_memo->text().trimmed();
    // The note is taken only with a bill-to customer; with CuNo 0 the box was cleared by
    // showAddresses and is left unread.
    if (m_invoice.header.CuNo != 0) m_invoice.customerNote = m_note->text().trimmed();
}

void TInvoice::showAddresses()
{
    // Everything is cleared and EMail is disabled first, so with no bill-to customer all the boxes
    // stay empty.
    m_billTo->clear();
    m_shipTo->clear();
    m_note->clear();
    enableEMail(QString());
    if (m_invoice.header.CuNo == 0) return;
    m_billTo->setPlainText(addressText(m_invoice.billTo));
    m_note->setText(m_invoice.customerNote);
    enableEMail(m_invoice.billToEmail);
    // ApplyDefaultShipTo runs here, so showing the addresses also sets ShipTo to CuNo when no
    // ship-to was picked, and the ship-to box shows the bill-to lines.
    invoicing::ApplyDefaultShipTo(m_invoice);
    m_shipTo->setPlainText(addressText(m_invoice.shipTo));
}

void TInvoice::BtnBillToClick()
{
    keepTypedTexts();
    // A new bill-to replaces the e-mail, note and address. ShipTo is left as it was; if it is 0,
    // showAddresses makes it the bill-to.
    if (!pickCustomer(m_invoice.header.CuNo == 0)) return;
    const data::CustomerBuffer &c = m_store.customer;
    m_invoice.header.CuNo = c.cuno;
    m_invoice.billToEmail = c.email.trimmed();
    m_invoice.customerNote = c.note.trimmed();
    m_invoice.billTo = invoicing::AddressListOf(c, m_store.settings.ByCust);
    showAddresses();
}

void TInvoice::BtnBillToEditClick()
{
    keepTypedTexts();
    // Edits the current bill-to customer; CuNo stays, and only the texts taken from the customer
    // are refreshed.
    if (!editCustomer(m_invoice.header.CuNo)) return;
    const data::CustomerBuffer &c = m_store.customer;
    m_invoice.billToEmail = c.email.trimmed();
    m_invoice.customerNote = c.note.trimmed();
    m_invoice.billTo = invoicing::AddressListOf(c, m_store.settings.ByCust);
    showAddresses();
}

void TInvoice::BtnShipToClick()
{
    keepTypedTexts();
    // Only ShipTo and its list change; the bill-to fields are untouched.
    if (!pickCustomer(m_invoice.header.ShipTo == 0)) return;
    m_invoice.header.ShipTo = m_store.customer.cuno;
    m_invoice.shipTo = invoicing::AddressListOf(m_store.customer, m_store.settings.ByCust);
    showAddresses();
}

void TInvoice::BtnShipToEditClick()
{
    keepTypedTexts();
    // Edits the current ship-to customer and refreshes only its address list.
    if (!editCustomer(m_invoice.header.ShipTo)) return;
    m_invoice.shipTo = invoicing::AddressListOf(m_store.customer, m_store.settings.ByCust);
    showAddresses();
}

void TInvoice::BAddPmtClick()
{
    // A new payment starts today with amount 0, formatted by the locale at width 10 with 2
    // decimals; false here, where BEditPmtClick passes true.
    m_paymentDialog.setPayment(core::Clock::current().today(),
                               m_store.locale.formatNumber(0, 10, 2), false);
    if (m_paymentDialog.run() != Saved) return;
    // Saved payments are kept as locale-formatted date and amount texts, the form the payment list
    // holds.
    m_invoice.payments.push_back(
        {m_store.locale.formatDate(core::dayFromDate(m_paymentDialog.date())),
         m_paymentDialog.amountText()});
    showPayments();
}

void TInvoice::BEditPmtClick()
{
    invoicing::PaymentList &payments = m_invoice.payments;
    // With no payments there is nothing to choose from, so the chooser is not opened.
    if (payments.empty()) return;
    m_paymentChooser.pick(payments, [this, &payments](int r) {
        invoicing::PaymentRow &row = payments[size_t(r)];
        // A stored date the locale cannot parse falls back to today, so the dialog always opens on
        // a valid date.
        const QDate date = core::dateFromDay(m_store.locale.parseDate(row.date));
        m_paymentDialog.setPayment(date.isValid() ? date : core::Clock::current().today(),
                                   row.amount, true);
        const int result = m_paymentDialog.run();
        if (result == Saved) {
            row.date = m_store.locale.formatDate(core::dayFromDate(m_paymentDialog.date()));
            row.amount = m_paymentDialog.amountText();
        } else if (result == Deleted) {
            // The row reference is not used after the erase, and the index r comes from the
            // chooser for this list.
            payments.erase(payments.begin() + r);
        }
    });
    // The amounts are refreshed after the chooser whether anything changed or not.
    showPayments();
}

bool TInvoice::BtnSaveClick()
{
    core::Prompts &prompts = m_store.prompts();
    data::InvoiceBuffer &h = m_invoice.header;
    if (h.CuNo == 0) {
        prompts.information(QStringLiteral("Customer selection required before saving."));
        return false;
    }
    // Every text is checked under its on-screen caption before any amount is taken.
    if (!textsStorable({{QStringLiteral("Department"), m_department->text()},
                        {QStringLiteral("Credit Card or Note"), m_memo->text()},
                        {QStringLiteral("Cust. Note"), m_note->text()},
                        {QStringLiteral("Remarks"), m_remarks->toPlainText()}}))
        return false;
    // Every amount box must hold a number before anything is written.
    if (!takeAmounts()) return false;
    // Amount Due must read as a number as well; it becomes the header's Due.
    const std::optional<double> due = m_due->value();
    if (!due) return false;
    keepTypedTexts();
    // Dept and IMemo are then set from the boxes as typed, replacing what keepTypedTexts stored.
    h.Dept = m_department->text();
    h.IMemo = m_memo->text();
    h.Due = *due;
    bool stored = false;
    {
        BusyCursor busy;
        stored = invoicing::SaveInvoice(m_store, m_invoice);
    }
    // A stopped save leaves the window open on the invoice as it is, with the number its stored
    // header carries.
    m_number->setText(core::numberKey(h.IvNo, 6));
    if (!stored) return false;

    // After a successful save the lists and bill-to are dropped. finishSave receives the
    // selection, the record and the lambda that starts a new invoice dated today.
    m_invoice.items.clear();
    m_invoice.payments.clear();
    m_invoice.billTo = invoicing::EmptyAddress();
    return finishSave(m_store.selection.invoice, m_invoice.record,
                      QStringLiteral("Add another invoice?"), [this] {
                          invoicing::StartNewInvoice(m_store, m_invoice, today());
                          display();
                          showAddresses();
                          m_billToButton->setFocus();
                      });
}

void TInvoice::BtnDeleteClick()
{
    deleteDocument(
        m_store.selection.invoice, QStringLiteral("Are you sure you want to delete this invoice?"),
        // A new invoice of which nothing was stored removes nothing.
        [this] { return invoicing::DeleteInvoice(m_store, m_invoice); },
        [this] {
            m_invoice.items.clear();
            m_invoice.payments.clear();
            m_invoice.billTo = invoicing::EmptyAddress();
            m_invoice.shipTo = invoicing::EmptyAddress();
            // With CuNo 0, showAddresses leaves every box empty and BtnSaveClick refuses until a
            // customer is chosen.
            m_invoice.header.CuNo = 0;
        });
}

void TInvoice::keyPressEvent(QKeyEvent *event)
{
    // Only a plain F1 is taken here; F1 with modifiers and every other key go to the base.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        const QWidget *focus = focusWidget();
        // The focused widget's helpTopic property wins, for example 1200 on the card button;
        // without one, the editor topic is used.
        const QVariant topic = focus ? focus->property("helpTopic") : QVariant();
        // F1 is consumed even when the context has no help callback, in which case nothing is
        // shown.
        if (m_context.showHelp) m_context.showHelp(topic.isValid() ? topic.toInt() : kHelpTopic);
        return;
    }
    DocumentEditor::keyPressEvent(event);
}
