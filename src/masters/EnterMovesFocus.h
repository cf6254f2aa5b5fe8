#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

// In every single-line box (and date box) Enter moves the focus to the next control, as Tab
// does, in one press, and is not passed on (so it never presses a dialog's default button).
// Multi-line boxes are not given this behaviour and keep Enter as a line break.
class EnterMovesFocus final : public QObject
{
    Q_OBJECT
public:
    // Gives `boxes` the behaviour; the filter is owned by `owner`.
    static void install(QObject *owner, std::initializer_list<QWidget *> boxes);
    // For a window's keyPressEvent: Enter on a focused push button presses it (the buttons of
    // the editors and lists are not default buttons, so Qt would do nothing). True when the
    // key was used.
    static bool pressFocusedButton(QWidget *window, QKeyEvent *event);
    // Moves the focus from `from` to the next control of its window's tab order that takes
    // the focus by Tab (controls inside `from`, as the date box's own text, are passed over).
    static void focusNext(QWidget *from);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
