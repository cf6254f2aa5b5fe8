/*
 * ScriptedPrompts logs each prompt with a kind prefix. Questions take the next queued answer,
 * while information and warning boxes take none, so the script only has to list answers to
 * questions.
 */
#include "Prompts.h"

namespace core {

// An empty queue returns the same empty string that `answer(false)` queues, so a missing answer
// reads as negative.
QString ScriptedPrompts::next() { return m_answers.isEmpty() ? QString() : m_answers.takeFirst(); }

void ScriptedPrompts::information(const QString &text, const QString &)
{
    m_shown.append(QStringLiteral("information: ") + text);
}

void ScriptedPrompts::warning(const QString &text, const QString &)
{
    m_shown.append(QStringLiteral("warning: ") + text);
}

bool ScriptedPrompts::confirmOkCancel(const QString &text, const QString &)
{
    m_shown.append(QStringLiteral("okcancel: ") + text);
    // Any non-empty answer counts as yes, including text queued with `answerText`.
    return !next().isEmpty();
}

bool ScriptedPrompts::warningOkCancel(const QString &text, const QString &)
{
    m_shown.append(QStringLiteral("warnokcancel: ") + text);
    return !next().isEmpty();
}

bool ScriptedPrompts::confirmYesNo(const QString &text, const QString &)
{
    m_shown.append(QStringLiteral("yesno: ") + text);
    return !next().isEmpty();
}

bool ScriptedPrompts::askText(const QString &text, QString *value, const QString &title)
{
    m_shown.append(QStringLiteral("text: ") + text);
    // The offered value is recorded before it may be overwritten.
    m_textPrompts.append(title + QStringLiteral(": ") + *value);
    const QString a = next();
    // When cancelled, `*value` keeps the text that was offered.
    if (a.isEmpty()) return false;
    *value = a;
    return true;
}

QString ScriptedPrompts::openFile(const QString &title, const QString &, const QString &)
{
    m_shown.append(QStringLiteral("open: ") + title);
    // The queued answer serves as the chosen path; an empty one means the dialog was cancelled.
    return next();
}

QString ScriptedPrompts::saveFile(const QString &title, const QString &, const QString &)
{
    m_shown.append(QStringLiteral("save: ") + title);
    return next();
}

QString ScriptedPrompts::chooseDirectory(const QString &title, const QString &)
{
    m_shown.append(QStringLiteral("directory: ") + title);
    return next();
}

} // namespace core
