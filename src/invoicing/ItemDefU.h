#pragma once

#include "invoicing/ItemRows.h"
#include "masters/RecordEditor.h"

class MoneyBox;
class QCheckBox;
class QLineEdit;

// The line-item dialog ("Invoice Line Item", help topic 1120) of the invoice and estimate
// editors: one item row's product, descriptions, unit price, quantity and flags, with a
// "Total" shown for information. The caller fills it (setFields()), runs it and reads the
// result code (1 Save, 2 Delete, 3 Cancel, also the window's close button) and fields().
// It reads no table: the caller has chosen the product.
class TItemDef final : public masters::RecordEditor
{
    Q_OBJECT
public:
    explicit TItemDef(masters::EditorContext &context, QWidget *parent = nullptr);

    // The boxes from `fields`; "Total" shows `total`.
    void setFields(const invoicing::ItemFields &fields, double total);
    // The boxes as they stand: texts as typed, ticks as set.
    invoicing::ItemFields fields() const;

    QLineEdit *productBox() const { return m_product; }
    QLineEdit *descriptionBox() const { return m_description; }
    QLineEdit *secondLineBox() const { return m_secondLine; }
    MoneyBox *unitPriceBox() const { return m_price; }
    MoneyBox *quantityBox() const { return m_quantity; }
    MoneyBox *totalBox() const { return m_total; }
    QCheckBox *line1Check() const { return m_line1; }
    QCheckBox *line2Check() const { return m_line2; }

protected:
    void open() override;
    // Takes the boxes as they are, once both numbers can be read.
    bool BtnSaveClick() override;
    void BtnDeleteClick() override { closeWith(Deleted); }

private:
    // Leaving "Unit Price" or "Quantity".
    void showTotal();

    QLineEdit *m_product, *m_description, *m_secondLine;
    MoneyBox *m_price, *m_quantity, *m_total;
    QCheckBox *m_line1, *m_line2;
};
