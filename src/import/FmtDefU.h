#pragma once

#include "masters/RecordEditor.h"

#include <array>

class QLabel;
class QLineEdit;

// The import format editor ("Import Format Definition"): one ImportF record, opened on the
// format selection value (positive: the format whose record is in the format buffer; 0: a new
// format of the kind the caller put in the buffer). ImportF must be open. After Save of a new
// format the selection value is its record number; after Cancel on a new format it is -1.
// Formats are only added and changed, so the Delete button is hidden.
class TFmtDef final : public masters::RecordEditor
{
    Q_OBJECT
public:
    explicit TFmtDef(masters::EditorContext &context, QWidget *parent = nullptr);

    int &selection() { return m_selection; }

    QLineEdit *nameBox() const { return m_name; }
    // Slot boxes Fld1 to Fld13 (index 0 is Fld1).
    QLineEdit *slotBox(int slot) const { return m_slots[size_t(slot - 1)]; }
    QLabel *slotCaption(int slot) const { return m_captions[size_t(slot - 1)]; }
    QLineEdit *delimiterBox() const { return m_delimiter; }
    QLineEdit *fieldCountBox() const { return m_fieldCount; }

protected:
    void open() override;
    bool BtnSaveClick() override;

private:
    QLineEdit *numberBox(const char *name, int digits);

    int m_selection = 0;
    QLineEdit *m_name;
    std::array<QLineEdit *, 13> m_slots{};
    std::array<QLabel *, 13> m_captions{};
    std::array<QWidget *, 4> m_headings{};  // "Field", "Number" over each column
    QLineEdit *m_delimiter;
    QLineEdit *m_fieldCount;
};
