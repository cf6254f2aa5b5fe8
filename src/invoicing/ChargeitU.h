#pragma once

#include "invoicing/CardExchange.h"
#include "invoicing/CardInvoice.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class MoneyBox;
class QLineEdit;
class QPushButton;

namespace data {
class DataStore;
}

// The waits of a card exchange in the program: the real clock, and a wait that keeps the event
// loop running so the windows stay painted. While the exchange is busy the busy cursor shows
// and `window` is disabled, so a click or key pressed meanwhile is dropped rather than kept for
// whatever window comes up next.
class WindowWaits : public invoicing::CardWaits
{
public:
    explicit WindowWaits(QWidget *window);
    ~WindowWaits() override;

    qint64 now() override;
    void wait(int ms) override;
    void busy(bool on) override;

private:
    QPointer<QWidget> m_window;
    bool m_busy = false;
};

// The card dialog ("Credit Card Processing"): amount, card number, expiry, security code,
// address, zip and invoice number, "Submit" and "Cancel". Made once and reused. The caller
// fills it (prefill()), runs it and reads result(): the card answer, the amount and the card
// label. "Submit" checks the boxes (the amount must be a number; the invoice number only
// digits; no box may hold what would break the record), submits the transaction through the
// card folder of the settings (SubmitCardForm()) and closes; "Cancel" and the close button
// submit nothing. After every transaction, and on Cancel, the card number, expiry and security
// code are emptied, their undo history included: they reach no file but the request.
class TChargeit final : public QDialog
{
    Q_OBJECT
public:
    explicit TChargeit(data::DataStore &store, QWidget *parent = nullptr);
    ~TChargeit() override;

    // The boxes for a new transaction; the result cleared.
    void prefill(const invoicing::CardPrefill &prefill);
    // Shows the dialog modally, the focus on "Amount:".
    int run();
    const invoicing::CardResult &result() const { return m_result; }
    // The clock and waits of the exchange; null (the default) for the window's own. Not owned.
    void setWaits(invoicing::CardWaits *waits);
    // True while a transaction waits for its answer.
    bool waiting() const { return m_waiting; }

    MoneyBox *amountBox() const { return m_amount; }
    QLineEdit *cardNumberBox() const { return m_cardNumber; }
    QLineEdit *expiryBox() const { return m_expiry; }
    QLineEdit *securityCodeBox() const { return m_securityCode; }
    QLineEdit *addressBox() const { return m_address; }
    QLineEdit *zipBox() const { return m_zip; }
    QLineEdit *invoiceBox() const { return m_invoice; }
    QPushButton *submitButton() const { return m_submit; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Escape and the close button: as "Cancel", but not while an answer is awaited.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BtnSubmitClick();
    void BtnCancelClick();
    // Empties the card number, expiry and security code.
    void clearCard();

    data::DataStore &m_store;
    invoicing::CardExchange m_exchange;
    WindowWaits m_ownWaits;
    invoicing::CardWaits *m_waits;
    invoicing::CardResult m_result;
    bool m_waiting = false;
    MoneyBox *m_amount;
    QLineEdit *m_cardNumber, *m_expiry, *m_securityCode, *m_address, *m_zip, *m_invoice;
    QPushButton *m_submit, *m_cancel;
};

// What "Process Credit Card" needs: the store (settings, prompts, locale; CUST6 open, as in the
// invoice editor), the card dialog, and the help window.
struct ChargeContext
{
    data::DataStore &store;
    TChargeit &dialog;
    std::function<void(int topic)> showHelp;
};

// The invoice editor's "Process Credit Card" on `invoice`. With card processing off, help
// topic 1200 and nothing else. Otherwise the card dialog opens prefilled from the invoice
// (CardPrefillFor()); an approved sale or return then adds a payment row dated today with the
// amount submitted, sets IMemo to the card label and adds the remark line to REM
// (RecordCardResult()). True when the invoice changed, so the editor shows its payments,
// amount due, "Credit Card or Note" and remarks again. The invoice must hold what the editor's
// boxes show before the call.
bool ProcessCard(ChargeContext &context, invoicing::CurrentInvoice &invoice);
