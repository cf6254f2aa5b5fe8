/*
 * The base window of the record editors. The constructor lays out the body and the button row and
 * connects the four buttons. Save closes the window with Saved only when BtnSaveClick returns
 * true. Delete calls BtnDeleteClick. Cancel and the window's close both end with Cancelled. run()
 * resets the result, calls the editor's open(), runs the window modally and returns the code that
 * closeWith left. Within open(), an editor calls openOn to choose between editing a record and
 * making a new one.
 */
#include "RecordEditor.h"

#include "DialogButton.h"

#include "EnterMovesFocus.h"
#include "RecordOps.h"
#include "core/Cp1252.h"
#include "core/Prompts.h"
#include "data/DataStore.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace masters {

RecordEditor::RecordEditor(EditorContext &context, const QString &title, int helpTopic,
                           QWidget *parent)
    : QDialog(parent), m_context(context), m_store(context.store), m_helpTopic(helpTopic)
{
    setWindowTitle(title);
    setModal(true);
    auto *outer = new QVBoxLayout(this);
    m_body = new QVBoxLayout;
    outer->addLayout(m_body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto button = [&](const char *name, const QString &caption) {
        QPushButton *b = DialogButton(this, name, caption);
        buttons->addWidget(b);
        return b;
    };
    m_save = button("BtnSave", QStringLiteral("Save"));
    m_delete = button("BtnDelete", QStringLiteral("Delete"));
    m_cancel = button("BtnCancel", QStringLiteral("Cancel"));
    m_help = button("BtnHelp", QStringLiteral("Help"));
    outer->addLayout(buttons);
    m_buttons = buttons;
    // When the save is refused, the window stays open with everything the user entered.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (BtnSaveClick())
            closeWith(Saved);
    });
    connect(m_delete, &QPushButton::clicked, this, [this] { BtnDeleteClick(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeWith(Cancelled); });
    connect(m_help, &QPushButton::clicked, this, [this] {
        // The help callback may be empty, in which case Help does nothing.
        if (m_context.showHelp)
            m_context.showHelp(m_helpTopic);
    });
}

QPushButton *RecordEditor::addButton(const char *objectName, const QString &caption)
{
    QPushButton *b = DialogButton(this, objectName, caption);
    // The button goes at the index of Save, so each added button sits just before Save, in the
    // order the calls are made.
    m_buttons->insertWidget(m_buttons->indexOf(m_save), b);
    return b;
}

int RecordEditor::run()
{
    // The window can be run more than once, so each run starts again from Cancelled.
    m_result = Cancelled;
    open();
    exec();
    return m_result;
}

void RecordEditor::closeWith(Result result)
{
    m_result = result;
    // done ends exec() with the same code that run() returns.
    done(result);
}

bool RecordEditor::openOn(data::TableId table, int &selection)
{
    // A selection of 0 or below is never tried. For example, 0 means a new record, and the
    // selection becomes -1.
    const bool existing = selection > 0 && GoRecord(m_store, table, selection);
    if (!existing)
        selection = -1;
    m_delete->setEnabled(existing);
    return existing;
}

// Escape and the close button both come here, so they end the run as Cancelled.
void RecordEditor::reject() { closeWith(Cancelled); }

void RecordEditor::keyPressEvent(QKeyEvent *event)
{
    // When Enter pressed a focused button, the event stops here; every other key gets the dialog's
    // usual handling.
    if (EnterMovesFocus::pressFocusedButton(this, event))
        return;
    QDialog::keyPressEvent(event);
}

bool RecordEditor::textsStorable(
    std::initializer_list<std::pair<QString, QString>> captionAndText)
{
    for (const auto &[caption, text] : captionAndText) {
        const QChar bad = core::firstCharacterNotInCp1252(text);
        // A null character means the whole text is storable. The loop stops at the first text that
        // is not, so only one box is reported.
        if (bad.isNull())
            continue;
        m_store.prompts().warning(QStringLiteral("The character \"%1\" in \"%2\" cannot be "
                                                 "stored. Please remove or replace it.")
                                      .arg(bad, caption));
        return false;
    }
    return true;
}

} // namespace masters
