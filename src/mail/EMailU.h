#pragma once

#include "mail/MailSender.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace data {
class DataStore;
}

// The e-mail dialog ("Email"): the recipient list ("To:", one entry shown at a time, every
// entry receives the message), "Subject:", the body, "Send" and "Cancel". Made once and
// reused; every message of the program leaves through it.
//
// Callers use it in one of two ways:
// - compose: setMessage() (the subject and body may stay empty), then compose(), which shows
//   the first recipient, clears the sent flag and runs the dialog modally. "Send" sends and
//   closes; a failed send leaves the dialog open (the error has been shown). "Cancel" and the
//   window's close button send nothing.
// - send without showing: setMessage(), then send().
// In both cases sent() afterwards tells whether a server accepted the message for every
// recipient; a "mailto:" send and a cancelled dialog leave it clear. outcome() is what the
// last send reported (Failed when the dialog was cancelled before any send), and delivered()
// for how many recipients of that send the message was taken (mail::MailSender::delivered()).
class TEMailF final : public QDialog
{
    Q_OBJECT
public:
    // `store` gives the mail settings (read at each send) and the prompts. Tests pass the
    // SMTP options of their server and an opener that records "mailto:" addresses.
    explicit TEMailF(data::DataStore &store, mail::SmtpOptions options = {},
                     mail::MailSender::UrlOpener opener = {}, QWidget *parent = nullptr);

    // Replaces the recipient list, the subject and the body.
    void setMessage(const mail::MailMessage &message);
    // What the dialog holds now: every recipient entry, the subject and body as typed.
    mail::MailMessage message() const;

    void compose();
    mail::MailSender::Outcome send();
    bool sent() const { return m_sender.sent(); }
    mail::MailSender::Outcome outcome() const { return m_outcome; }
    int delivered() const { return m_delivered; }

    QComboBox *toBox() const { return m_to; }
    QLineEdit *subjectBox() const { return m_subject; }
    QPlainTextEdit *bodyBox() const { return m_body; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void BtnSendClick();

    mail::MailSender m_sender;
    mail::MailSender::Outcome m_outcome = mail::MailSender::Outcome::Failed;
    int m_delivered = 0;
    QComboBox *m_to;
    QLineEdit *m_subject;
    QPlainTextEdit *m_body;
    QPushButton *m_send;
    QPushButton *m_cancel;
};
