#pragma once

#include "DocumentEditor.h"
#include "invoicing/Documents.h"

class TPickPmt;
class TPmtDef;

// The invoice editor ("Invoice", help topic 310): the current invoice of the application
// context, opened on the invoice selection value (positive: that INV7 record; 0 or less: a new
// invoice). CUST6, GROUPS, INV7, ITM5, PMT and Prod5 must be open. Afterwards the selection
// value tells the caller what happened: unchanged after Cancel and after Save of an existing
// invoice; the stored invoice's record after Save of a new one answered "No" to "Add another
// invoice?" (0 when answered "Yes" and the next one cancelled); after Delete the last invoice
// in number order, or 0.
class TInvoice final : public DocumentEditor
{
    Q_OBJECT
public:
    TInvoice(masters::EditorContext &context, invoicing::CurrentInvoice &invoice,
             TItemDef &itemDialog, TPmtDef &paymentDialog, TPickPmt &paymentChooser,
             QWidget *parent = nullptr);

    QPushButton *billToButton() const { return m_billToButton; }
    QPushButton *billToEditButton() const { return m_billToEdit; }
    QPlainTextEdit *billToBox() const { return m_billTo; }
    QPushButton *shipToButton() const { return m_shipToButton; }
    QPushButton *shipToEditButton() const { return m_shipToEdit; }
    QPlainTextEdit *shipToBox() const { return m_shipTo; }
    QLineEdit *noteBox() const { return m_note; }
    QLineEdit *memoBox() const { return m_memo; }
    QPushButton *addPaymentButton() const { return m_addPayment; }
    QPushButton *editPaymentButton() const { return m_editPayment; }
    QGroupBox *paymentGroup() const { return m_paymentGroup; }
    MoneyBox *paymentsBox() const { return m_payments; }
    MoneyBox *amountDueBox() const { return m_due; }

protected:
    void open() override;
    bool BtnSaveClick() override;
    void BtnDeleteClick() override;
    Parts parts() override;
    int documentNumber() const override { return m_invoice.header.IvNo; }
    void displayMore() override;
    void showTotal(double total, bool exact) override;
    void keepTypedTexts() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showAddresses();
    // "Payments:" and "Amount Due:" from the total and the payments as shown.
    void showPayments();
    void BtnBillToClick();
    void BtnBillToEditClick();
    void BtnShipToClick();
    void BtnShipToEditClick();
    void BAddPmtClick();
    void BEditPmtClick();
    // The whole invoice from the tables, or a new one, as the selection value says.
    void startOrLoad();

    invoicing::CurrentInvoice &m_invoice;
    TPmtDef &m_paymentDialog;
    TPickPmt &m_paymentChooser;
    QPushButton *m_billToButton, *m_billToEdit, *m_shipToButton, *m_shipToEdit;
    QPlainTextEdit *m_billTo, *m_shipTo;
    QLineEdit *m_note, *m_memo;
    QPushButton *m_processCard;
    QGroupBox *m_paymentGroup;
    QPushButton *m_addPayment, *m_editPayment;
    MoneyBox *m_payments, *m_due;
};
