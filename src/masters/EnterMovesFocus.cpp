/*
 * Gives chosen boxes an event filter that turns Enter into a move to the next control, and lets a
 * window press its focused button with Enter. install puts one filter, owned by `owner`, on every
 * box; eventFilter tests the key with isEnter and then calls focusNext.
 */
#include "EnterMovesFocus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

void EnterMovesFocus::install(QObject *owner, std::initializer_list<QWidget *> boxes)
{
    auto *filter = new EnterMovesFocus(owner);
    for (QWidget *box : boxes)
        box->installEventFilter(filter);
}

namespace {

bool isEnter(const QKeyEvent *key)
{
    // Enter with Ctrl or Alt is passed on unchanged; Shift+Enter still counts.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
           && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

bool EnterMovesFocus::pressFocusedButton(QWidget *window, QKeyEvent *event)
{
    if (!isEnter(event))
        return false;
    auto *button = qobject_cast<QPushButton *>(window->focusWidget());
    if (!button || !button->isEnabled() || !button->isVisible())
        return false;
    button->click();
    return true;
}

void EnterMovesFocus::focusNext(QWidget *from)
{
    // Not a Tab sent to the box: a date box takes Tab to move between its day, month and
    // year, and Enter would then need a press per section.
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        // Skips controls inside `from`, such as a date box's own text, and controls of other
        // windows; the loop ends back at `from` when nothing qualifies.
        if (from->isAncestorOf(w) || w->window() != from->window())
            continue;
        // A control with a focus proxy is skipped, because the proxy's target is reached on its
        // own turn.
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled()
            && w->isVisibleTo(from->window()) && !w->focusProxy()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool EnterMovesFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    if (!isEnter(static_cast<QKeyEvent *>(event)))
        return false;
    focusNext(static_cast<QWidget *>(watched));
    // Returning true eats Enter, so no default button ever sees it.
    return true;
}
