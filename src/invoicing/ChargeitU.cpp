/*
 * Implements the card dialog, its waits and the "Process Credit Card" command. WindowWaits gives
 * the card exchange its clock and its waiting. now() reads one monotonic timer, wait() runs a
 * nested event loop, and busy() pairs the wait cursor with disabling the window. TChargeit builds
 * and orders the boxes. On Submit it checks the form and holds m_waiting across SubmitCardForm(),
 * so that Escape, the close button and a second Submit are ignored until the answer is in.
 * ProcessCard() prefills the dialog from the invoice, runs it and hands result() to
 * RecordCardResult() with today's day number.
 */
#include "ChargeitU.h"

#include "CardRecords.h"
#include "CardSubmit.h"

#include "core/Clock.h"
#include "core/Dates.h"
#include "core/Prompts.h"
#include "data/DataStore.h"
#include "masters/EnterMovesFocus.h"
#include "masters/MoneyBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kCardHelpTopic = 1200;
// "!#######.00", shown as "%10.2f".
constexpr masters::MoneyFormat kCardAmount{7, 2, 10};

// The timer is a function-local static started on the first call, so every call measures from the
// same start. Only differences between values have meaning.
qint64 monotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}

// Enter on a focused button presses it; elsewhere the boxes move the focus on.
class EnterPressesButton final : public QObject
{
public:
    using QObject::QObject;

protected:
    // Only key presses are considered. Whatever pressFocusedButton() returns decides whether the
    // key is consumed.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        return EnterMovesFocus::pressFocusedButton(static_cast<QWidget *>(watched),
                                                   static_cast<QKeyEvent *>(event));
    }
};

} // namespace

WindowWaits::WindowWaits(QWidget *window) : m_window(window) {}

// If the waits are destroyed while busy, this restores the override cursor and re-enables the
// window, so the cursor stack is left balanced.
WindowWaits::~WindowWaits()
{
    if (m_busy) busy(false);
}

qint64 WindowWaits::now()
{
    return monotonicMs();
}

void WindowWaits::wait(int ms)
{
    // Every event is handled, painting included; input cannot reach the disabled window, and
    // the other windows are behind a modal one.
    QEventLoop loop;
    // The loop is the timer's context, so the quit cannot reach a loop that no longer exists.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void WindowWaits::busy(bool on)
{
    // Repeated calls with the same state change nothing. Each setOverrideCursor is therefore
    // matched by exactly one restoreOverrideCursor.
    if (on == m_busy) return;
    m_busy = on;
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // m_window is a QPointer and is null once the widget is deleted, hence the checks on both
        // branches.
        if (m_window) m_window->setEnabled(false);
    } else {
        if (m_window) m_window->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
}

// m_ownWaits is declared before m_waits, so it exists when m_waits is pointed at it. It is given
// the dialog itself, so the dialog is what gets disabled during an exchange.
TChargeit::TChargeit(data::DataStore &store, QWidget *parent)
    : QDialog(parent), m_store(store), m_exchange(store.prompts()), m_ownWaits(this),
      m_waits(&m_ownWaits)
{
    setObjectName(QStringLiteral("TChargeit"));
    setWindowTitle(QStringLiteral("Credit Card Processing"));
    setModal(true);

    // A limit of 0 leaves QLineEdit's default maximum length in place.
    auto box = [this](const char *name, int limit) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        if (limit > 0) e->setMaxLength(limit);
        return e;
    };
    m_amount = new MoneyBox(kCardAmount, store.locale, store.prompts(), this);
    m_amount->setObjectName(QStringLiteral("Amount"));
    m_cardNumber = box("CardNumber", 19);
    // The expiry needs no length limit: its input mask "00/00" already fixes the length.
    m_expiry = box("Expiration", 0);
    m_expiry->setInputMask(QStringLiteral("00/00"));
    m_securityCode = box("SecurityCode", 4);
    m_address = box("Address", 0);
    m_zip = box("Zip", invoicing::kCardZipLength);
    m_invoice = box("InvoiceNo", 6);
    // Nothing typed here is offered again by an input method or a drag.
    for (QLineEdit *e : {m_cardNumber, m_expiry, m_securityCode}) {
        e->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
        e->setDragEnabled(false);
    }

    // Wide enough to show what each box may hold.
    const int character = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    m_cardNumber->setMinimumWidth(character * 22);
    m_address->setMinimumWidth(character * 34);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Amount:"), m_amount);
    form->addRow(QStringLiteral("Card Number:"), m_cardNumber);
    form->addRow(QStringLiteral("Expiration  MM/YY"), m_expiry);
    form->addRow(QStringLiteral("Security Code:"), m_securityCode);
    form->addRow(QStringLiteral("Address"), m_address);
    form->addRow(QStringLiteral("Zip Code"), m_zip);
    form->addRow(QStringLiteral("Invoice #"), m_invoice);

    m_submit = new QPushButton(QStringLiteral("Submit"), this);
    m_submit->setObjectName(QStringLiteral("BtnSubmit"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    // Neither button is default or auto-default, so Enter in a box does not submit. Enter moves
    // the focus through the boxes, and only presses a button that has the focus.
    for (QPushButton *b : {m_submit, m_cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_submit);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    QWidget *order[] = {m_amount, m_cardNumber, m_expiry, m_securityCode, m_address,
                        m_zip,    m_invoice,    m_submit, m_cancel};
    // Pairs each widget with the next one: the nine widgets give eight setTabOrder calls.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    EnterMovesFocus::install(
        this, {m_amount, m_cardNumber, m_expiry, m_securityCode, m_address, m_zip, m_invoice});
    // The filter is a child of the dialog and is deleted with it.
    installEventFilter(new EnterPressesButton(this));

    connect(m_submit, &QPushButton::clicked, this, [this] { BtnSubmitClick(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
}

TChargeit::~TChargeit() = default;

void TChargeit::setWaits(invoicing::CardWaits *waits)
{
    // Null goes back to the dialog's own waits. The caller must keep any waits it passes alive
    // while the dialog can submit.
    m_waits = waits ? waits : &m_ownWaits;
}

void TChargeit::prefill(const invoicing::CardPrefill &prefill)
{
    // The dialog is reused, so the result of the previous transaction is cleared before the next
    // one.
    m_result = {};
    m_amount->buildMask();
    m_amount->setText(prefill.amount);
    clearCard();
    m_address->setText(prefill.address);
    m_zip->setText(prefill.zip);
    m_invoice->setText(prefill.invoice);
}

int TChargeit::run()
{
    m_amount->setFocus();
    m_amount->selectAll();
    return exec();
}

void TChargeit::clearCard()
{
    // setText() starts the undo history afresh, so no earlier text can be brought back.
    for (QLineEdit *e : {m_cardNumber, m_expiry, m_securityCode})
        e->setText(QString());
}

void TChargeit::BtnSubmitClick()
{
    // The exchange's waits run the event loop while an answer is awaited. This flag stops a second
    // submission from starting meanwhile.
    if (m_waiting) return;
    const std::optional<double> amount = m_amount->value();
    // An amount that is not a number submits nothing and leaves the dialog open.
    if (!amount) return;
    core::Prompts &prompts = m_store.prompts();
    // Writing the parsed number back makes form.amount the box's formatted text of the same value
    // that amountValue holds.
    m_amount->setValue(*amount);

    invoicing::CardForm form;
    form.amount = m_amount->text();
    form.amountValue = *amount;
    form.cardNumber = m_cardNumber->text();
    // With an input mask, displayText() gives the text as shown, including the "/" and any blank
    // positions.
    form.expiry = m_expiry->displayText();
    form.securityCode = m_securityCode->text();
    form.address = m_address->text();
    form.zip = m_zip->text();
    form.invoice = m_invoice->text();
    if (!invoicing::IsCardInvoiceNumber(form.invoice)) {
        prompts.information(invoicing::kInvoiceNumberRefused);
        m_invoice->setFocus();
        return;
    }
    const QString problem = invoicing::CardFormProblem(form);
    if (!problem.isEmpty()) {
        prompts.information(problem);
        return;
    }

    // The answer is preset to kTimeoutAnswer and then replaced by what SubmitCardForm() returns.
    m_result.answer = invoicing::kTimeoutAnswer;
    m_result.amount = form.amount;
    m_result.label = invoicing::CardLabel(form.cardNumber);
    // reject() and closeEvent() ignore requests while this flag is set.
    m_waiting = true;
    m_result.answer = invoicing::SubmitCardForm(
        m_exchange, *m_waits, prompts, m_store.settings.ChargeDir.trimmed(), form, m_store.locale);
    m_waiting = false;
    // The local copy of the card details is emptied along with the boxes.
    form = {};
    clearCard();
    // The dialog is accepted whatever the answer was; the caller reads the outcome from result().
    accept();
}

void TChargeit::BtnCancelClick()
{
    clearCard();
    // An empty answer is what a cancelled dialog leaves in its result.
    m_result.answer.clear();
    QDialog::reject();
}

void TChargeit::reject()
{
    if (m_waiting) return;
    BtnCancelClick();
}

void TChargeit::closeEvent(QCloseEvent *event)
{
    if (m_waiting) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool ProcessCard(ChargeContext &context, invoicing::CurrentInvoice &invoice)
{
    data::DataStore &store = context.store;
    // With card processing off, help is shown only if a help callback was given.
    if (!store.settings.Charge) {
        if (context.showHelp) context.showHelp(kCardHelpTopic);
        return false;
    }
    TChargeit &dialog = context.dialog;
    dialog.prefill(invoicing::CardPrefillFor(store, invoice));
    // The return value of exec() is not used; only result() is passed on to be recorded.
    dialog.run();
    const double today = core::dayFromDate(core::Clock::current().today());
    return invoicing::RecordCardResult(invoice, dialog.result(), today, store.locale);
}
