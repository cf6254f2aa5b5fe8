#pragma once

#include "LabelGen.h"

#include <QDialog>

class QPushButton;
class QRadioButton;

// The invoice address label dialog ("Print Invoice Address Labels"): which of an invoice's
// addresses get labels. Created once and shared by the menus and the invoice editor; the
// first option is selected whenever it opens. Its caption is the editor's to change (the
// menus show whatever the editor left).
class TInvLab final : public QDialog
{
    Q_OBJECT
public:
    explicit TInvLab(QWidget *parent = nullptr);

    // The option chosen when the window closes, by "OK" or its close button.
    labels::InvoiceLabelOption choose();

    // The caption of the both-addresses option.
    void setBothCaption(const QString &caption);
    QString bothCaption() const;

    QRadioButton *option(labels::InvoiceLabelOption which) const;
    QPushButton *okButton() const { return BtnOK; }

    static QString startCaption() { return QStringLiteral("Billing Address + Shipping Address (if different)"); }
    // While the invoice editor shows the dialog, and afterwards.
    static QString editorCaption() { return QStringLiteral("Billing and Shipping Addresses"); }
    static QString afterEditorCaption() { return QStringLiteral("Billing + Shipping Address (if different)"); }

private:
    QRadioButton *m_both;
    QRadioButton *m_billing;
    QRadioButton *m_shipping;
    QPushButton *BtnOK;
};
