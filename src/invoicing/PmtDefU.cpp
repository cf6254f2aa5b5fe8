/*
 * Builds the payment dialog: a date box with a calendar popup and an amount money box, with no
 * help button. setPayment() loads the date, the amount text and whether Delete is enabled. open()
 * re-applies the locale's short date format, rebuilds the amount mask and focuses the date. Save
 * is taken only when the amount text reads as a number.
 */
#include "PmtDefU.h"

#include "MoneyFormats.h"
#include "data/DataStore.h"
#include "masters/EnterMovesFocus.h"
#include "masters/MoneyBox.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QPushButton>

TPmtDef::TPmtDef(masters::EditorContext &context, QWidget *parent)
    : RecordEditor(context, QStringLiteral("Payment"), 0, parent)
{
    setObjectName(QStringLiteral("TPmtDef"));
    helpButton()->hide();
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("PDate"));
    m_date->setCalendarPopup(true);
    m_amount = new MoneyBox(invoicing::kAmountFormat, m_store.locale, m_store.prompts(), this);
    m_amount->setObjectName(QStringLiteral("PAmt"));
    auto *form = new QFormLayout;
    body()->addLayout(form);
    form->addRow(QStringLiteral("Date Paid:"), m_date);
    form->addRow(QStringLiteral("Amount:"), m_amount);
    setTabOrder(m_date, m_amount);
    setTabOrder(m_amount, saveButton());
    EnterMovesFocus::install(this, {m_date, m_amount});
}

void TPmtDef::setPayment(QDate date, const QString &amount, bool deleteEnabled)
{
    // The display format is set before the date, so the date shows in the locale's format even
    // when setPayment() runs before open().
    m_date->setDisplayFormat(m_store.locale.shortDateFormat());
    m_date->setDate(date);
    m_amount->setText(amount);
    deleteButton()->setEnabled(deleteEnabled);
}

QDate TPmtDef::date() const { return m_date->date(); }

QString TPmtDef::amountText() const { return m_amount->text(); }

void TPmtDef::open()
{
    m_date->setDisplayFormat(m_store.locale.shortDateFormat());
    m_amount->buildMask();
    m_date->setFocus();
}

// An unreadable amount gives an empty value and refuses the Save.
bool TPmtDef::BtnSaveClick() { return m_amount->value().has_value(); }
