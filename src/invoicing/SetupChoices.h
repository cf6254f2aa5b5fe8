#pragma once

#include <QString>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QWidget;

namespace invoicing {

// A group of choices stored as a number from 1: the choice at position n - 1 is marked for the
// value n, none for a value outside them; the value of the group is the marked position + 1,
// or 0 when none is marked.
QButtonGroup *AddChoices(QGroupBox *box, const QString &objectName, const QStringList &captions);
void MarkChoice(QButtonGroup *group, int value);
int ChosenValue(const QButtonGroup *group);

} // namespace invoicing
