#pragma once

#include "DocumentEditor.h"
#include "invoicing/Documents.h"

// The estimate editor, titled with the estimate title of the settings (`EstTitle`, trimmed):
// the current estimate of the application context, opened on the estimate selection value
// (positive: that Est record; 0 or less: a new estimate). CUST6, GROUPS, Est, EstItm and Prod5
// must be open. The invoice editor reduced to what an estimate has: one customer, no payments,
// no ship-to, no customer note, no card; the same item grid, line-item dialog and arithmetic.
// The selection value afterwards follows the invoice editor's, with "Add another Estimate?".
class TEstimate final : public DocumentEditor
{
    Q_OBJECT
public:
    TEstimate(masters::EditorContext &context, invoicing::CurrentEstimate &estimate,
              TItemDef &itemDialog, QWidget *parent = nullptr);

    QPushButton *customerButton() const { return m_customerButton; }
    QPushButton *customerEditButton() const { return m_customerEdit; }
    QPlainTextEdit *addressBox() const { return m_address; }
    QLabel *numberCaption() const { return m_numberCaption; }
    QLabel *dateCaption() const { return m_dateCaption; }

protected:
    void open() override;
    bool BtnSaveClick() override;
    void BtnDeleteClick() override;
    Parts parts() override;
    int documentNumber() const override { return m_estimate.header.EstNo; }

private:
    void showAddress();
    void BtnCustomerClick();
    void BtnCustomerEditClick();
    void takeCustomer();

    invoicing::CurrentEstimate &m_estimate;
    QLabel *m_numberCaption, *m_dateCaption;
    QPushButton *m_customerButton, *m_customerEdit;
    QPlainTextEdit *m_address;
};
