/*
 * Builds and reads radio-button groups whose ids run 1, 2, 3 and so on, so a stored number maps
 * straight onto a button.
 */
#include "SetupChoices.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace invoicing {

QButtonGroup *AddChoices(QGroupBox *box, const QString &objectName, const QStringList &captions)
{
    auto *group = new QButtonGroup(box);
    group->setObjectName(objectName);
    auto *layout = new QVBoxLayout(box);
    for (int i = 0; i < captions.size(); ++i) {
        auto *choice = new QRadioButton(captions.at(i), box);
        // Object names follow the ids, for example name1, name2 and name3.
        choice->setObjectName(objectName + QString::number(i + 1));
        group->addButton(choice, i + 1);
        layout->addWidget(choice);
    }
    return group;
}

void MarkChoice(QButtonGroup *group, int value)
{
    // An exclusive group cannot be emptied by unchecking its marked button.
    group->setExclusive(false);
    // With three buttons, a value of 0 or 4 leaves all of them unchecked.
    for (QAbstractButton *b : group->buttons()) b->setChecked(group->id(b) == value);
    group->setExclusive(true);
}

int ChosenValue(const QButtonGroup *group)
{
    const int id = group->checkedId();
    // checkedId() is -1 when none is checked, which is returned as 0.
    return id > 0 ? id : 0;
}

} // namespace invoicing
