#pragma once

#include "mail/SmtpClient.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace data {
class DataStore;
}

// The mail setup ("EMail Setup"): the six mail settings and "Allow Authentication". Opening
// fills the boxes from the settings; "Save" puts each box trimmed into its setting and writes
// the settings record; "Cancel" (or the close button) changes nothing. Enter moves to the next
// box in every box but "Mail Password". "Send Test Message" sends one message to the sender's
// address with what the boxes hold now, saved or not, and says how it went; it stores nothing.
class TEMailSetup final : public QDialog
{
    Q_OBJECT
public:
    TEMailSetup(data::DataStore &store, mail::SmtpOptions options,
                std::function<void(int topic)> showHelp, QWidget *parent = nullptr);

    // Fills the boxes and runs the window modally.
    void run();

    // MailHost, MailID, MailPass, MailAddr, MailName, MailReply, in the window's order.
    QLineEdit *box(int index) const { return m_boxes[index]; }
    QCheckBox *authCheck() const { return m_auth; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *testButton() const { return m_test; }
    QPushButton *helpButton() const { return m_help; }

    static constexpr int kHelpTopic = 655;

private:
    void BtnSaveClick();
    void BtnTestClick();
    bool textsStorable();

    data::DataStore &m_store;
    mail::SmtpOptions m_options;
    std::function<void(int)> m_showHelp;
    QLineEdit *m_boxes[6] = {};
    QCheckBox *m_auth;
    QPushButton *m_save;
    QPushButton *m_cancel;
    QPushButton *m_test;
    QPushButton *m_help;
};
