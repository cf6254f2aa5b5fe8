/*
 * The import format editor shows a name box, thirteen numbered slot boxes in two columns, a
 * delimiter box and a field-count box, and each number box turns into a whole number when the user
 * leaves it. open() puts the ImportF record, or a cleared buffer of the caller's kind, into the
 * boxes and shows only the slots that kind uses. BtnSaveClick() copies the boxes into a copy of
 * the buffer, reaches or appends the record, then puts the copy back and stores it.
 */
#include "FmtDefU.h"

#include "ImportFormat.h"
#include "masters/EnterMovesFocus.h"
#include "masters/RecordOps.h"
#include "data/DataStore.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using data::TableId;

namespace {

// Leaving a number box: anything that is not a whole number becomes "0", a number is trimmed.
void normaliseNumber(QLineEdit *box)
{
    // Text that does not parse as an int becomes "0"; parsed text is kept trimmed. For example "
    // 12 " becomes "12", while "" or "1a" becomes "0".
    bool ok = false;
    const QString text = box->text().trimmed();
    text.toInt(&ok);
    box->setText(ok ? text : QStringLiteral("0"));
}

int numberOf(QLineEdit *box)
{
    // The box is normalised first, so the number stored is the one the box shows afterwards.
    normaliseNumber(box);
    return box->text().toInt();
}

} // namespace

TFmtDef::TFmtDef(masters::EditorContext &context, QWidget *parent)
    : RecordEditor(context, QStringLiteral("Import Format Definition"), 470, parent)
{
    setObjectName(QStringLiteral("TFmtDef"));
    deleteButton()->hide();
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("FmtName"));
    m_name->setMaxLength(30);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Format Name"), this));
    nameRow->addWidget(m_name, 1);
    body()->addLayout(nameRow);

    // Two columns of slots, each under the headings "Field" / "Number".
    auto *grid = new QGridLayout;
    body()->addLayout(grid);
    for (int column = 0; column < 2; ++column) {
        auto *field = new QLabel(QStringLiteral("Field"), this);
        auto *number = new QLabel(QStringLiteral("Number"), this);
        grid->addWidget(field, 0, column * 2);
        grid->addWidget(number, 0, column * 2 + 1);
        m_headings[size_t(column * 2)] = field;
        m_headings[size_t(column * 2 + 1)] = number;
    }
    QList<QWidget *> focusOrder{m_name};
    for (int slot = 1; slot <= import::kSlotCount; ++slot) {
        // Slots 1 to 7 fill rows 1 to 7 of the left column, and slot 8 starts the right column at
        // row 1. Row 0 holds the headings.
        const int column = slot <= 7 ? 0 : 1;
        const int row = slot <= 7 ? slot : slot - 7;
        auto *caption = new QLabel(this);
        caption->setObjectName(QStringLiteral("caption%1").arg(slot));
        QLineEdit *box = numberBox(QStringLiteral("Fld%1").arg(slot).toLatin1().constData(), 2);
        grid->addWidget(caption, row, column * 2);
        grid->addWidget(box, row, column * 2 + 1);
        m_captions[size_t(slot - 1)] = caption;
        m_slots[size_t(slot - 1)] = box;
        focusOrder.append(box);
    }
    m_delimiter = numberBox("DELIM", 3);
    m_fieldCount = numberBox("nFields", 2);
    auto *delimiterRow = new QHBoxLayout;
    delimiterRow->addWidget(new QLabel(QStringLiteral("ASCII Value of Delimiter"), this));
    delimiterRow->addWidget(m_delimiter);
    delimiterRow->addWidget(new QLabel(QStringLiteral("9 = Tab"), this));
    delimiterRow->addWidget(new QLabel(QStringLiteral("44 = Comma"), this));
    delimiterRow->addStretch();
    body()->addLayout(delimiterRow);
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("Total Fields/Record"), this));
    countRow->addWidget(m_fieldCount);
    countRow->addStretch();
    body()->addLayout(countRow);
    focusOrder.append(m_delimiter);
    focusOrder.append(m_fieldCount);
    // Each box gets its own Enter handler, installed in order: the name, slots 1 to 13, the
    // delimiter, then the field count.
    for (QWidget *w : focusOrder)
        EnterMovesFocus::install(this, {w});
}

QLineEdit *TFmtDef::numberBox(const char *name, int digits)
{
    auto *box = new QLineEdit(this);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(digits);
    // The width fits the digit count plus three more zero widths, plus 12 pixels. With 2 digits
    // that is five zero widths plus 12.
    box->setMaximumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * (digits + 3) + 12);
    connect(box, &QLineEdit::editingFinished, this, [box] { normaliseNumber(box); });
    return box;
}

void TFmtDef::open()
{
    data::ImportFormatBuffer &f = m_store.importFormat;
    // When no record is reached, as for a new format, the buffer is cleared but keeps the kind the
    // caller put in it.
    if (!openOn(TableId::ImportF, m_selection))
        import::ClearFormat(f, import::FormatKind(f));
    else
        m_store.LoadImportF();
    // Any kind value other than Products is shown as a customer format.
    const auto kind = import::FormatKind(f) == int(import::ImportKind::Products)
                          ? import::ImportKind::Products
                          : import::ImportKind::Customers;
    m_name->setText(f.FmtName.trimmed());
    for (int slot = 1; slot <= import::kSlotCount; ++slot) {
        // Slots past SlotCount(kind) stay hidden but still get their value, so saving writes them
        // back unchanged.
        const bool shown = slot <= import::SlotCount(kind);
        m_captions[size_t(slot - 1)]->setText(import::SlotCaption(kind, slot));
        m_captions[size_t(slot - 1)]->setVisible(shown);
        m_slots[size_t(slot - 1)]->setVisible(shown);
        m_slots[size_t(slot - 1)]->setText(QString::number(import::Slot(f, slot)));
    }
    // The right-hand "Field"/"Number" headings show only for customer formats.
    m_headings[2]->setVisible(kind == import::ImportKind::Customers);
    m_headings[3]->setVisible(kind == import::ImportKind::Customers);
    m_delimiter->setText(QString::number(import::Delimiter(f)));
    m_fieldCount->setText(QString::number(import::FieldCount(f)));
    m_name->setFocus();
}

bool TFmtDef::BtnSaveClick()
{
    if (!textsStorable({{QStringLiteral("Format Name"), m_name->text()}}))
        return false;
    data::ImportFormatBuffer &f = m_store.importFormat;
    // The values are read before the record is reached: reaching it may load nothing, but the
    // buffer must hold what the boxes show when it is stored.
    data::ImportFormatBuffer typed = f;
    typed.FmtName = m_name->text();
    // values is indexed by the slot number itself (1 to 13), not slot minus one; the delimiter and
    // field count have their own indices.
    for (int slot = 1; slot <= import::kSlotCount; ++slot)
        typed.values[size_t(slot)] = numberOf(m_slots[size_t(slot - 1)]);
    typed.values[import::kDelimiterIndex] = numberOf(m_delimiter);
    typed.values[import::kFieldCountIndex] = numberOf(m_fieldCount);
    if (!masters::GoOrAppend(m_store, TableId::ImportF, m_selection,
                             QStringLiteral("Unable to add record at this time. Please try later.")))
        return false;
    // The typed copy is put back only after the record is reached, so whatever reaching it loaded
    // into the buffer is overwritten by the boxes.
    f = typed;
    m_store.StoreImportF();
    return true;
}
