/*
 * Builds and runs the mail setup window: six line edits described by a table of object names,
 * captions and stored lengths, plus the authentication box and four buttons. settingOf() maps each
 * box index to its field of data::Settings, so filling, saving and test sending all loop over the
 * same six indices in the same order. Save first checks that every box's text fits the Cp1252
 * character set, then trims the texts, writes the settings record and accepts. The test path works
 * on a copy of the settings and never writes.
 */
#include "EMailSetupU.h"

#include "core/Cp1252.h"
#include "core/Prompts.h"
#include "data/DataStore.h"
#include "mail/MailSender.h"
#include "masters/DialogButton.h"
#include "masters/EnterMovesFocus.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One box of the window. kBoxes and settingOf() must list the six settings in the same order,
// since the same loop counter indexes both.
struct Box
{
    const char *name;
    const char *caption;
    int length; // what the settings record keeps of it
};

const Box kBoxes[6] = {
    {"MailHost", "Outgoing Mail Host", 69},   {"MailID", "Mail User ID", 128},
    {"MailPass", "Mail Password", 69},        {"MailAddr", "Sender's EMail Address", 69},
    {"MailName", "Sender's Name", 69},        {"MailReply", "Reply To Address", 69},
};

// Valid only for an index from 0 to 5, matching kBoxes row by row.
QString *settingOf(data::Settings &s, int index)
{
    QString *fields[6] = {&s.MailHost, &s.MailID,   &s.MailPass,
                          &s.MailAddr, &s.MailName, &s.MailReply};
    return fields[index];
}

} // namespace

TEMailSetup::TEMailSetup(data::DataStore &store, mail::SmtpOptions options,
                         std::function<void(int)> showHelp, QWidget *parent)
    : QDialog(parent), m_store(store), m_options(std::move(options)),
      m_showHelp(std::move(showHelp))
{
    setObjectName(QStringLiteral("TEMailSetup"));
    setWindowTitle(QStringLiteral("EMail Setup"));
    setModal(true);
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    outer->addLayout(form);
    for (int i = 0; i < 6; ++i) {
        auto *b = new QLineEdit(this);
        b->setObjectName(QLatin1String(kBoxes[i].name));
        // The line edit refuses typing past what the settings record keeps, so a 70th character of
        // the host never gets in.
        b->setMaxLength(kBoxes[i].length);
        b->setMinimumWidth(300);
        form->addRow(QLatin1String(kBoxes[i].caption), b);
        m_boxes[i] = b;
    }
    m_auth = new QCheckBox(QStringLiteral("Allow Authentication"), this);
    m_auth->setObjectName(QStringLiteral("MailAuth"));
    form->addRow(QString(), m_auth);
    auto *buttons = new QHBoxLayout;
    // Enter never presses a button: in the password box it does nothing at all.
    auto button = [&](const char *name, const QString &caption) {
        QPushButton *b = masters::DialogButton(this, name, caption);
        buttons->addWidget(b);
        return b;
    };
    m_test = button("BtnTest", QStringLiteral("Send Test Message"));
    buttons->addStretch();
    m_save = button("BtnSave", QStringLiteral("Save"));
    m_cancel = button("BtnCancel", QStringLiteral("Cancel"));
    m_help = button("BtnHelp", QStringLiteral("Help"));
    outer->addLayout(buttons);
    EnterMovesFocus::install(this, {m_boxes[0], m_boxes[1], m_boxes[3], m_boxes[4], m_boxes[5]});
    connect(m_save, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_test, &QPushButton::clicked, this, [this] { BtnTestClick(); });
    // Help does nothing when no callback was given.
    connect(m_help, &QPushButton::clicked, this, [this] {
        if (m_showHelp)
            m_showHelp(kHelpTopic);
    });
}

void TEMailSetup::run()
{
    // Always refills from the stored settings, so edits left in an earlier cancelled run are
    // dropped.
    for (int i = 0; i < 6; ++i)
        m_boxes[i]->setText(*settingOf(m_store.settings, i));
    m_auth->setChecked(m_store.settings.MailAuth);
    m_boxes[0]->setFocus();
    exec();
}

bool TEMailSetup::textsStorable()
{
    for (int i = 0; i < 6; ++i) {
        // A null QChar means every character of the box fits. The first box with an unfit
        // character gets the warning and the focus, and the boxes after it are not checked.
        const QChar bad = core::firstCharacterNotInCp1252(m_boxes[i]->text());
        if (bad.isNull())
            continue;
        m_store.prompts().warning(QStringLiteral("The character \"%1\" in \"%2\" cannot be "
                                                 "stored. Please remove or replace it.")
                                      .arg(bad, QLatin1String(kBoxes[i].caption)));
        m_boxes[i]->setFocus();
        return false;
    }
    return true;
}

void TEMailSetup::BtnSaveClick()
{
    if (!textsStorable())
        return;
    // Texts are trimmed only when stored; the check above ran on the untrimmed text, which holds
    // the same characters plus blanks.
    for (int i = 0; i < 6; ++i)
        *settingOf(m_store.settings, i) = m_boxes[i]->text().trimmed();
    m_store.settings.MailAuth = m_auth->isChecked();
    // The record is written before accept(), so the new values are on record by the time run()
    // returns.
    m_store.writeSettings();
    accept();
}

void TEMailSetup::BtnTestClick()
{
    // What the boxes hold now, in a copy: the test stores nothing and leaves the settings the
    // program runs with as they were.
    data::Settings trial = m_store.settings;
    for (int i = 0; i < 6; ++i)
        *settingOf(trial, i) = m_boxes[i]->text().trimmed();
    trial.MailAuth = m_auth->isChecked();
    // The check runs on the trimmed copy, so a host of only blanks counts as empty and no sender
    // is built.
    if (!mail::MailServerConfigured(trial)) {
        m_store.prompts().information(
            QStringLiteral("Please fill in \"Outgoing Mail Host\" and \"Sender's EMail "
                           "Address\" to send a test message."));
        return;
    }
    mail::MailSender sender(trial, m_store.prompts(), m_options);
    mail::MailMessage m;
    // The test message has one recipient, the sender's own address.
    m.recipients = {trial.MailAddr};
    m.subject = QStringLiteral("Quillory test message");
    m.body = QStringLiteral("This message was sent by Quillory to test the mail settings.");
    // Since MailServerConfigured(trial) held, the outcome can only be Sent or Failed. The sender
    // has already shown any failure, so only success is reported here.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const mail::MailSender::Outcome outcome = sender.send(m);
    QApplication::restoreOverrideCursor();
    if (outcome == mail::MailSender::Outcome::Sent)
        m_store.prompts().information(
            QStringLiteral("The test message to %1 was accepted by %2.")
                .arg(trial.MailAddr, trial.MailHost));
}
