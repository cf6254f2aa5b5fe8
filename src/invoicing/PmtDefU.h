#pragma once

#include "masters/RecordEditor.h"

#include <QDate>

class MoneyBox;
class QDateEdit;

// The payment dialog ("Payment"): the date paid and the amount of one payment row. The caller
// fills it (setPayment()), runs it and reads the result code (1 Save, 2 Delete, 3 Cancel, also
// the window's close button), date() and amountText(). It reads no table.
class TPmtDef final : public masters::RecordEditor
{
    Q_OBJECT
public:
    explicit TPmtDef(masters::EditorContext &context, QWidget *parent = nullptr);

    // "Delete" is offered for a payment of the list, not for a new one.
    void setPayment(QDate date, const QString &amount, bool deleteEnabled);
    QDate date() const;
    QString amountText() const;

    QDateEdit *dateBox() const { return m_date; }
    MoneyBox *amountBox() const { return m_amount; }

protected:
    void open() override;
    // Takes the boxes once the amount can be read.
    bool BtnSaveClick() override;
    void BtnDeleteClick() override { closeWith(Deleted); }

private:
    QDateEdit *m_date;
    MoneyBox *m_amount;
};
