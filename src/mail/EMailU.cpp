/*
 * Builds the Email dialog around one mail::MailSender made from the store's settings and prompts
 * and kept for the dialog's whole life. setMessage() loads the three widgets and message() reads
 * them back, so send() sends exactly what is shown at that moment. compose() resets the sender's
 * flag and the stored outcome and count before running modally. The Send button goes through
 * send() and closes the dialog unless the pass failed.
 */
#include "EMailU.h"

#include "data/DataStore.h"
#include "masters/EnterMovesFocus.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TEMailF::TEMailF(data::DataStore &store, mail::SmtpOptions options,
                 mail::MailSender::UrlOpener opener, QWidget *parent)
    : QDialog(parent), m_sender(store.settings, store.prompts(), std::move(options),
                                std::move(opener))
{
    setObjectName(QStringLiteral("TEMailF"));
    setWindowTitle(QStringLiteral("Email"));
    setModal(true);
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    outer->addLayout(form);
    m_to = new QComboBox(this);
    m_to->setObjectName(QStringLiteral("To"));
    // The list is not editable, so recipients come only from setMessage(). message() collects
    // every entry, not just the visible one.
    m_to->setEditable(false);
    m_to->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_to->setMinimumContentsLength(40);
    form->addRow(QStringLiteral("To:"), m_to);
    m_subject = new QLineEdit(this);
    m_subject->setObjectName(QStringLiteral("Subject"));
    form->addRow(QStringLiteral("Subject:"), m_subject);
    m_body = new QPlainTextEdit(this);
    m_body->setObjectName(QStringLiteral("Body"));
    // Without wrapping, the lines the user sees are the lines sent; the body encoder adds its own
    // soft breaks to long lines.
    m_body->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_body->setMinimumSize(520, 300);
    outer->addWidget(m_body, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_send = new QPushButton(QStringLiteral("Send"), this);
    m_send->setObjectName(QStringLiteral("BtnSend"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    for (QPushButton *b : {m_send, m_cancel}) {
        // Enter in a box moves the focus; it must never send by accident.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    EnterMovesFocus::install(this, {m_to, m_subject});
    connect(m_send, &QPushButton::clicked, this, [this] { BtnSendClick(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TEMailF::setMessage(const mail::MailMessage &message)
{
    m_to->clear();
    m_to->addItems(message.recipients);
    m_subject->setText(message.subject);
    m_body->setPlainText(message.body);
}

mail::MailMessage TEMailF::message() const
{
    mail::MailMessage m;
    for (int i = 0; i < m_to->count(); ++i)
        m.recipients.append(m_to->itemText(i));
    m.subject = m_subject->text();
    m.body = m_body->toPlainText();
    return m;
}

void TEMailF::compose()
{
    m_sender.clearSent();
    // Reset before exec(), so a cancelled dialog reports Failed and 0 delivered instead of the
    // previous send's results.
    m_outcome = mail::MailSender::Outcome::Failed;
    m_delivered = 0;
    if (m_to->count() > 0)
        m_to->setCurrentIndex(0);
    m_subject->setFocus();
    exec();
}

mail::MailSender::Outcome TEMailF::send()
{
    // Sending blocks until every recipient is handled; the busy cursor says so.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_outcome = m_sender.send(message());
    QApplication::restoreOverrideCursor();
    // Copied once the pass has finished, so delivered() holds the count of this dialog's last
    // send.
    m_delivered = m_sender.delivered();
    return m_outcome;
}

void TEMailF::BtnSendClick()
{
    // A mailto hand-off also closes the dialog; only Failed keeps it open, with the entries intact
    // for correction.
    if (send() != mail::MailSender::Outcome::Failed)
        accept();
}
