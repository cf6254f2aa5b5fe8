/*
 * Builds and drives the estimate editor on top of DocumentEditor: one customer with its address
 * box, the shared item grid, remarks and totals, plus Print and EMail actions. open() titles the
 * window and captions from the trimmed EstTitle, then loads the estimate named by the selection
 * value or starts a new one dated today, and shows it. The customer buttons copy the chosen or
 * edited customer into the estimate and refresh the address. Saving checks customer, texts and
 * amounts before SaveEstimate, then passes the selection and record to finishSave. Deleting goes
 * through deleteDocument with DeleteEstimate.
 */
#include "EstimateU.h"

#include "DocumentSave.h"
#include "EstimateStore.h"
#include "InvoiceStore.h"
#include "ItemGrid.h"
#include "core/Clock.h"
#include "core/Dates.h"
#include "core/Keys.h"
#include "core/Prompts.h"
#include "data/DataStore.h"
#include "masters/DialogButton.h"
#include "masters/EnterMovesFocus.h"
#include "masters/MoneyBox.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using data::TableId;
using invoicing::DocumentAction;

TEstimate::TEstimate(masters::EditorContext &context, invoicing::CurrentEstimate &estimate,
                     TItemDef &itemDialog, QWidget *parent)
    : DocumentEditor(context, itemDialog, QString(), 0, parent), m_estimate(estimate)
{
    setObjectName(QStringLiteral("TEstimate"));
    // With help topic 0 there is nothing to show, so the help button is hidden.
    helpButton()->hide();
    auto button = [this](const char *name, const QString &caption) {
        return masters::DialogButton(this, name, caption);
    };
    // The number and date captions start empty and are filled with the estimate title in open().
    m_numberCaption = caption(QString());
    m_dateCaption = caption(QString());
    m_customerButton = button("BtnCustomer", QStringLiteral("Customer"));
    m_customerEdit = button("BtnCustomerEdit", QStringLiteral("Edit"));
    m_address = makeAddressBox("billTo");

    auto *top = new QHBoxLayout;
    top->addWidget(m_numberCaption);
    top->addWidget(m_number);
    top->addSpacing(12);
    top->addWidget(m_dateCaption);
    top->addWidget(m_date);
    top->addSpacing(12);
    top->addWidget(caption(QStringLiteral("Department:")));
    top->addWidget(m_department, 1);
    body()->addLayout(top);
    auto *customerButtons = new QVBoxLayout;
    customerButtons->addWidget(m_customerButton);
    customerButtons->addWidget(m_customerEdit);
    customerButtons->addStretch();
    auto *customer = new QHBoxLayout;
    customer->addLayout(customerButtons);
    customer->addWidget(m_address, 1);
    body()->addLayout(customer);
    body()->addWidget(m_grid, 1);
    auto *lower = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *group = new QHBoxLayout;
    group->addWidget(m_itemGroup);
    group->addStretch();
    left->addLayout(group);
    left->addWidget(m_remarks, 1);
    lower->addLayout(left, 1);
    lower->addLayout(totalsColumn());
    body()->addLayout(lower);

    addActionButton(DocumentAction::Print, "BtnPrint", QStringLiteral("Print"));
    addActionButton(DocumentAction::EMail, "BtnEMail", QStringLiteral("EMail"));

    // The tab order follows the on-screen order, from the customer buttons down to Save, with each
    // widget chained to the next.
    QWidget *order[] = {m_customerButton, m_customerEdit, m_date,    m_department,
                        m_grid,           m_addItem,      m_editItem, m_discount,
                        m_line1,          m_line2,        m_remarks,  saveButton()};
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    EnterMovesFocus::install(this, {m_date, m_department, m_discount, m_line1, m_line2});
    connect(m_customerButton, &QPushButton::clicked, this, [this] { BtnCustomerClick(); });
    connect(m_customerEdit, &QPushButton::clicked, this, [this] { BtnCustomerEditClick(); });
    resize(820, 620);
}

// The base gets the items and header fields in the same order as TInvoice::parts, so the shared
// grid and arithmetic work on either document.
DocumentEditor::Parts TEstimate::parts()
{
    data::EstimateBuffer &h = m_estimate.header;
    return {&m_estimate.items, &h.CuNo,     &h.EstDate, &h.Dept,
            &h.REM,            &h.Discount, &h.Ship,    &h.Tax};
}

void TEstimate::open()
{
    BusyCursor busy;
    // The word the user sees for an estimate.
    const QString title = m_store.settings.EstTitle.trimmed();
    // The trimmed title is written back to the settings, so later uses see it without surrounding
    // spaces.
    m_store.settings.EstTitle = title;
    setWindowTitle(title);
    m_numberCaption->setText(title + QStringLiteral(" No:"));
    m_dateCaption->setText(title + QStringLiteral(" Date:"));
    m_itemGroup->setTitle(title + QStringLiteral(" Line Items"));
    prepareBoxes();
    m_grid->blank();
    int &selection = m_store.selection.estimate;
    // A positive selection that loads opens that estimate. Otherwise a new one is started, and a
    // positive selection whose load failed is reset to 0 first; for example, selection 17 with no
    // reachable record 17 becomes 0, and a new estimate dated today opens.
    if (selection <= 0 || !invoicing::LoadEstimate(m_store, m_estimate, selection)) {
        if (selection > 0) selection = 0;
        invoicing::StartNewEstimate(m_store, m_estimate,
                                    core::dayFromDate(core::Clock::current().today()));
    }
    display();
    showAddress();
    m_customerButton->setFocus();
}

void TEstimate::showAddress()
{
    // The box is cleared first and filled only when a customer is set, so a new estimate shows a
    // blank address; EMail follows billToEmail either way.
    m_address->clear();
    QString text;
    for (const QString &line : m_estimate.billTo) text += line + QLatin1Char('\n');
    if (m_estimate.header.CuNo != 0) m_address->setPlainText(text);
    enableEMail(m_estimate.billToEmail);
}

void TEstimate::takeCustomer()
{
    // Reads the customer buffer that pickCustomer or editCustomer has just filled; it is called
    // only after one of them succeeded.
    const data::CustomerBuffer &c = m_store.customer;
    m_estimate.header.CuNo = c.cuno;
    m_estimate.billToEmail = c.email.trimmed();
    m_estimate.billTo = invoicing::AddressListOf(c, m_store.settings.ByCust);
    showAddress();
}

void TEstimate::BtnCustomerClick()
{
    // Typed texts are copied into the estimate before the customer dialog opens.
    keepTypedTexts();
    if (pickCustomer(m_estimate.header.CuNo == 0)) takeCustomer();
}

void TEstimate::BtnCustomerEditClick()
{
    keepTypedTexts();
    // Edits the current customer; its number is written again unchanged and its e-mail and address
    // are refreshed.
    if (editCustomer(m_estimate.header.CuNo)) takeCustomer();
}

bool TEstimate::BtnSaveClick()
{
    core::Prompts &prompts = m_store.prompts();
    data::EstimateBuffer &h = m_estimate.header;
    // Nothing is checked or written until a customer has been chosen.
    if (h.CuNo == 0) {
        prompts.information(QStringLiteral("Customer selection required before saving."));
        return false;
    }
    // Texts are checked under their captions before any amount is taken, so a refused text stops
    // the save before the amounts are read.
    if (!textsStorable({{QStringLiteral("Department:"), m_department->text()},
                        {QStringLiteral("Remarks"), m_remarks->toPlainText()}}))
        return false;
    if (!takeAmounts()) return false;
    keepTypedTexts();
    bool stored = false;
    {
        BusyCursor busy;
        stored = invoicing::SaveEstimate(m_store, m_estimate);
    }
    // The number box is updated whether or not the save succeeded, so a stopped save still shows
    // the number the header carries.
    m_number->setText(core::numberKey(h.EstNo, 6));
    if (!stored) return false;

    // After a successful save the items and address are dropped, and finishSave receives the
    // selection, the record and the lambda that starts a fresh estimate dated today.
    m_estimate.items.clear();
    m_estimate.billTo = invoicing::EmptyAddress();
    return finishSave(m_store.selection.estimate, m_estimate.record,
                      QStringLiteral("Add another Estimate?"), [this] {
                          invoicing::StartNewEstimate(
                              m_store, m_estimate,
                              core::dayFromDate(core::Clock::current().today()));
                          display();
                          showAddress();
                          m_customerButton->setFocus();
                      });
}

void TEstimate::BtnDeleteClick()
{
    // The first callback returns what DeleteEstimate reports (the last estimate's record, or 0)
    // for the selection value; the second clears the lists held in memory.
    deleteDocument(
        m_store.selection.estimate,
        QStringLiteral("Are you sure you want to delete this estimate?"),
        [this] { return invoicing::DeleteEstimate(m_store, m_estimate); },
        [this] {
            m_estimate.items.clear();
            m_estimate.billTo = invoicing::EmptyAddress();
        });
}
