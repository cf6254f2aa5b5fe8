#pragma once

// A push button of a window or dialog, named for the tests and the help, that Enter does not
// press: Enter moves the focus in the program's windows, and only a click or the button's own
// key presses a button.

class QPushButton;
class QString;
class QWidget;

namespace masters {

QPushButton *DialogButton(QWidget *parent, const char *objectName, const QString &caption);

} // namespace masters
