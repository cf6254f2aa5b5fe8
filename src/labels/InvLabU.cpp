/*
 * Builds the invoice address label dialog: three radio buttons in a group box and an OK button.
 * choose() resets the selection to the both-addresses option and runs the dialog modally. It then
 * maps whichever button is checked to an InvoiceLabelOption, so closing by OK or by the window's
 * close button gives the same kind of answer. The both-addresses caption starts as startCaption()
 * and changes only through setBothCaption().
 */
#include "InvLabU.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TInvLab::TInvLab(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TInvLab"));
    setWindowTitle(QStringLiteral("Print Invoice Address Labels"));
    setModal(true);
    auto *box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("RadioGroup1"));
    // The three buttons share one parent box, so Qt's auto-exclusive radio buttons let only one be
    // checked at a time.
    m_both = new QRadioButton(startCaption(), box);
    m_both->setObjectName(QStringLiteral("BothAddresses"));
    m_billing = new QRadioButton(QStringLiteral("Billing Address Only"), box);
    m_billing->setObjectName(QStringLiteral("BillingOnly"));
    m_shipping = new QRadioButton(QStringLiteral("Shipping Address Only"), box);
    m_shipping->setObjectName(QStringLiteral("ShippingOnly"));
    auto *options = new QVBoxLayout(box);
    options->addWidget(m_both);
    options->addWidget(m_billing);
    options->addWidget(m_shipping);
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select which address labels you want to print"),
                                 this));
    layout->addWidget(box);
    layout->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
}

labels::InvoiceLabelOption TInvLab::choose()
{
    // Resetting on each call discards the choice left from the previous showing.
    m_both->setChecked(true);
    m_both->setFocus();
    exec();
    if (m_billing->isChecked())
        return labels::InvoiceLabelOption::BillingOnly;
    if (m_shipping->isChecked())
        return labels::InvoiceLabelOption::ShippingOnly;
    return labels::InvoiceLabelOption::Both;
}

void TInvLab::setBothCaption(const QString &caption)
{
    m_both->setText(caption);
}

QString TInvLab::bothCaption() const
{
    return m_both->text();
}

QRadioButton *TInvLab::option(labels::InvoiceLabelOption which) const
{
    switch (which) {
    case labels::InvoiceLabelOption::Both: return m_both;
    case labels::InvoiceLabelOption::BillingOnly: return m_billing;
    case labels::InvoiceLabelOption::ShippingOnly: return m_shipping;
    }
    // Reached only for a value outside the three enumerators, which falls back to the
    // both-addresses button.
    return m_both;
}
