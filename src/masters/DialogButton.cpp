/*
 * Creates a named push button that never becomes an auto-default, so Enter in its window never
 * presses it.
 */
#include "DialogButton.h"

#include <QPushButton>

namespace masters {

QPushButton *DialogButton(QWidget *parent, const char *objectName, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(objectName));
    b->setAutoDefault(false);
    return b;
}

} // namespace masters
