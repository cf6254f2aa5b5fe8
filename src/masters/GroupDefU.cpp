/*
 * Edits one customer group record through the store's shared group buffer and its group selection
 * value. open() loads the selected record into the buffer, or resets the buffer, and shows its
 * number and name. Save checks the name, gives a new record (number 0) the next group number up to
 * 99, positions or appends the record, then stores it inside a single writeOnce call. Delete has
 * the user pick another group, moves this group's customers into it, marks this group deleted and
 * closes the editor.
 */
#include "GroupDefU.h"

#include "EnterMovesFocus.h"
#include "Groups.h"
#include "Numbering.h"
#include "Picker.h"
#include "RecordOps.h"
#include "core/Prompts.h"
#include "data/DataStore.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

using data::TableId;

namespace {
// Group numbers are keyed in two characters.
constexpr int kLastGroupNumber = 99;
}

TGroupDef::TGroupDef(masters::EditorContext &context, QWidget *parent)
    : RecordEditor(context, QStringLiteral("Customer Group Definition"), 420, parent)
{
    setObjectName(QStringLiteral("TGroupDef"));
    auto *form = new QFormLayout;
    body()->addLayout(form);
    // The number is read-only and takes no focus, so the name is the only field the user edits or
    // tabs to.
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("nGroup"));
    m_number->setReadOnly(true);
    m_number->setFocusPolicy(Qt::NoFocus);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("cGroup"));
    // The name cannot be typed longer than the text width stored for cGroup.
    m_name->setMaxLength(data::StoredTextLength(TableId::GROUPS, "cGroup"));
    form->addRow(QStringLiteral("Group Number:"), m_number);
    form->addRow(QStringLiteral("Customer Group:"), m_name);
    EnterMovesFocus::install(this, {m_name});
}

void TGroupDef::open()
{
    int &selection = m_store.selection.group;
    data::GroupBuffer &g = m_store.group;
    if (openOn(TableId::GROUPS, selection))
        m_store.LoadGROUPS();
    else
        g = data::GroupBuffer{};
    // The number is right-justified in two places, so 7 shows as " 7", matching the two-character
    // group numbers.
    m_number->setText(QString::number(g.nGroup).rightJustified(2, QLatin1Char(' ')));
    m_name->setText(g.cGroup.trimmed());
    m_name->setFocus();
}

bool TGroupDef::BtnSaveClick()
{
    if (m_name->text().trimmed().isEmpty()) {
        m_store.prompts().information(QStringLiteral("Can't Save Blank Name"));
        return false;
    }
    if (!textsStorable({{QStringLiteral("Customer Group"), m_name->text()}}))
        return false;
    data::GroupBuffer &g = m_store.group;
    g.cGroup = m_name->text();
    // A number of 0 marks a record that has never been saved. It gets its number only here, after
    // the name checks have passed.
    const bool isNew = g.nGroup == 0;
    if (isNew) {
        const int number = masters::NextGroupNumber(m_store);
        // A number above 99 would need three characters. Save stops here and leaves the buffer's
        // number at 0.
        if (number > kLastGroupNumber) {
            m_store.prompts().information(QStringLiteral(
                "All group numbers from 1 to 99 are in use. Please delete a group first."));
            return false;
        }
        g.nGroup = number;
    }
    if (!masters::GoOrAppend(m_store, TableId::GROUPS, m_store.selection.group,
                             QStringLiteral("Unable to add record at this time. Please try later."))) {
        if (isNew)
            g.nGroup = 0;  // the number is taken back, so a later Save appends again
        return false;
    }
    // Storing the buffer and recalling a deleted record run together in one writeOnce call, and
    // its result is Save's result.
    return m_store.writeOnce([this] {
        m_store.StoreGROUPS();
        masters::RecallIfDeleted(m_store, TableId::GROUPS);
    });
}

void TGroupDef::BtnDeleteClick()
{
    const int self = m_store.selection.group;
    const int number = m_store.group.nGroup;
    if (!m_store.prompts().confirmOkCancel(QStringLiteral("Move Customers in ")
                                           + m_store.group.cGroup.trimmed()
                                           + QStringLiteral(" to a selected group")))
        return;
    // The target list shares the group selection value: when no other group is chosen it is
    // set back, so that a later Save still writes this group's record.
    int &selection = m_store.selection.group;
    // There is no "New" here. The chosen group's record number is written into the same selection
    // value that this editor uses.
    const bool chosen = m_context.picker.pickOrCreate(masters::PickTable::Groups, false);
    const int target = selection;
    // Cancelled, this same group, or a target that cannot be reached: the selection and buffer go
    // back to this group and nothing is moved.
    if (!chosen || target == self || !masters::GoRecord(m_store, TableId::GROUPS, target)) {
        selection = self;
        if (masters::GoRecord(m_store, TableId::GROUPS, self))
            m_store.LoadGROUPS();
        return;
    }
    // Loading the target replaces the buffer, which is why this group's record and number were
    // read before the pick.
    m_store.LoadGROUPS();
    masters::MoveGroupMembers(m_store, number, m_store.group.nGroup);
    masters::MarkDeleted(m_store, TableId::GROUPS, self);
    // With the group deleted, the selection is left at 0.
    selection = 0;
    closeWith(Deleted);
}
