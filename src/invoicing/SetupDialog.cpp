/*
 * Gives the setup windows a shared modal frame with Save, Cancel and Help buttons. Subclasses
 * build their boxes and call finishLayout() to add the button row. run() calls FormShow() to fill
 * the boxes, then exec(). Save closes the window only when the subclass's BtnSaveClick() returns
 * true. textsStorable() lets a subclass reject any text holding a character outside code page 1252
 * before anything is written.
 */
#include "SetupDialog.h"

#include "core/Cp1252.h"
#include "core/Prompts.h"
#include "data/DataStore.h"
#include "masters/DialogButton.h"
#include "masters/EnterMovesFocus.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace invoicing {

SetupDialog::SetupDialog(data::DataStore &store, const QString &title, int helpTopic,
                         std::function<void(int)> showHelp, QWidget *parent)
    : QDialog(parent), m_store(store)
{
    setWindowTitle(title);
    setModal(true);
    auto button = [this](const char *name, const QString &caption) {
        return masters::DialogButton(this, name, caption);
    };
    m_save = button("BtnSave", QStringLiteral("Save"));
    m_cancel = button("BtnCancel", QStringLiteral("Cancel"));
    m_help = button("BtnHelp", QStringLiteral("Help"));
    // A false return from BtnSaveClick() leaves the window open with everything the user typed
    // still in the boxes.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (BtnSaveClick()) accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The callback is moved into the lambda, so the dialog keeps its own copy; an empty one makes
    // Help do nothing.
    connect(m_help, &QPushButton::clicked, this, [showHelp = std::move(showHelp), helpTopic] {
        if (showHelp) showHelp(helpTopic);
    });
}

bool SetupDialog::run()
{
    // FormShow() runs before every exec(), so each showing reloads stored values and drops
    // anything left from a cancelled showing.
    FormShow();
    return exec() == QDialog::Accepted;
}

void SetupDialog::finishLayout(QBoxLayout *content)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_help);
    content->addLayout(buttons);
}

void SetupDialog::keyPressEvent(QKeyEvent *event)
{
    if (EnterMovesFocus::pressFocusedButton(this, event)) return;
    QDialog::keyPressEvent(event);
}

bool SetupDialog::textsStorable(std::initializer_list<std::pair<QString, QString>> captionAndText)
{
    for (const auto &[caption, text] : captionAndText) {
        const QChar bad = core::firstCharacterNotInCp1252(text);
        // A null character means every character of this text fits, so the next pair is checked.
        if (bad.isNull()) continue;
        m_store.prompts().warning(QStringLiteral("The character \"%1\" in \"%2\" cannot be "
                                                 "stored. Please remove or replace it.")
                                      .arg(bad, caption));
        // Only the first failing pair is reported; the pairs after it are not checked, so one
        // warning appears per save.
        return false;
    }
    return true;
}

} // namespace invoicing
