/*
 * Builds and runs the line-item dialog. The constructor lays out three text boxes, three money
 * boxes and two ticks, and makes leaving the price or quantity box recompute the shown total. The
 * caller loads values with setFields() and reads them back with fields(). open() prepares the
 * money boxes and tick captions each time the dialog is shown, and BtnSaveClick() decides whether
 * Save is taken. The product and total boxes are read-only and take no focus, so only the
 * descriptions, the two numbers and the ticks are edited.
 */
#include "ItemDefU.h"

#include "Arithmetic.h"
#include "MoneyFormats.h"
#include "data/DataStore.h"
#include "masters/EnterMovesFocus.h"
#include "masters/MoneyBox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using data::TableId;

TItemDef::TItemDef(masters::EditorContext &context, QWidget *parent)
    : RecordEditor(context, QStringLiteral("Invoice Line Item"), 1120, parent)
{
    setObjectName(QStringLiteral("TItemDef"));
    auto text = [this](const char *name, int limit) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(limit);
        return e;
    };
    auto money = [this](const char *name, const masters::MoneyFormat &format) {
        auto *m = new MoneyBox(format, m_store.locale, m_store.prompts(), this);
        m->setObjectName(QLatin1String(name));
        return m;
    };
    // The length limit comes from the stored width of ITM5's PrID field, while the two
    // descriptions are limited to a fixed 27 characters.
    m_product = text("PrID", data::StoredTextLength(TableId::ITM5, "PrID"));
    m_product->setReadOnly(true);
    m_product->setFocusPolicy(Qt::NoFocus);
    m_description = text("PDesc", 27);
    m_secondLine = text("IComm", 27);
    m_price = money("UPR", invoicing::kPriceFormat);
    m_quantity = money("Qty", invoicing::kQuantityFormat);
    m_total = money("Total", invoicing::kAmountFormat);
    m_total->setReadOnly(true);
    m_total->setFocusPolicy(Qt::NoFocus);
    m_line1 = new QCheckBox(this);
    m_line1->setObjectName(QStringLiteral("LTax1"));
    m_line2 = new QCheckBox(this);
    m_line2->setObjectName(QStringLiteral("LTax2"));

    auto *form = new QFormLayout;
    body()->addLayout(form);
    form->addRow(QStringLiteral("Product"), m_product);
    form->addRow(QStringLiteral("Description"), m_description);
    form->addRow(QString(), m_secondLine);
    form->addRow(QStringLiteral("Unit Price"), m_price);
    form->addRow(QStringLiteral("Quantity"), m_quantity);
    form->addRow(QStringLiteral("Total"), m_total);
    auto *checks = new QHBoxLayout;
    checks->addWidget(m_line1);
    checks->addWidget(m_line2);
    checks->addStretch();
    form->addRow(QString(), checks);
    // Minimum widths are counted in widths of 'M' in the box's font: at 9 pixels per 'M', each of
    // the three text boxes is at least 198 pixels wide.
    const int ch = m_description->fontMetrics().horizontalAdvance(QLatin1Char('M'));
    for (QLineEdit *e : {m_product, m_description, m_secondLine})
        e->setMinimumWidth(ch * 22);

    // The product and total boxes take no focus, so the tab order runs description, second line,
    // price, quantity, both ticks, then Save.
    setTabOrder(m_description, m_secondLine);
    setTabOrder(m_secondLine, m_price);
    setTabOrder(m_price, m_quantity);
    setTabOrder(m_quantity, m_line1);
    setTabOrder(m_line1, m_line2);
    setTabOrder(m_line2, saveButton());
    EnterMovesFocus::install(this, {m_description, m_secondLine, m_price, m_quantity});
    // The total is recomputed only when a number box is left, not on each keystroke.
    connect(m_price, &MoneyBox::left, this, [this] { showTotal(); });
    connect(m_quantity, &MoneyBox::left, this, [this] { showTotal(); });
}

void TItemDef::setFields(const invoicing::ItemFields &fields, double total)
{
    m_product->setText(fields.product);
    m_description->setText(fields.description);
    m_secondLine->setText(fields.secondLine);
    m_price->setText(fields.unitPrice);
    m_quantity->setText(fields.quantity);
    m_line1->setChecked(fields.line1);
    m_line2->setChecked(fields.line2);
    // The total is taken from the caller and not recomputed here; it stays as given until a number
    // box is left.
    m_total->setValue(total);
}

// The numbers come back as the boxes' texts and are not parsed here.
invoicing::ItemFields TItemDef::fields() const
{
    invoicing::ItemFields f;
    f.product = m_product->text();
    f.description = m_description->text();
    f.secondLine = m_secondLine->text();
    f.unitPrice = m_price->text();
    f.quantity = m_quantity->text();
    f.line1 = m_line1->isChecked();
    f.line2 = m_line2->isChecked();
    return f;
}

void TItemDef::open()
{
    // Masks are rebuilt and tick captions are re-read from the settings on every open, so a
    // changed ShipLine or TaxLine shows the next time the dialog opens.
    for (MoneyBox *m : {m_price, m_quantity, m_total}) m->buildMask();
    m_line1->setText(m_store.settings.ShipLine.trimmed());
    m_line2->setText(m_store.settings.TaxLine.trimmed());
    m_description->setFocus();
}

void TItemDef::showTotal()
{
    const std::optional<double> price = masters::MoneyValue(m_price->text(), m_store.locale);
    const std::optional<double> quantity =
        masters::MoneyValue(m_quantity->text(), m_store.locale);
    // If either text cannot be read, for example a price of "abc", the previous total stays on
    // show.
    if (price && quantity) m_total->setValue(invoicing::ItemDialogTotal(*price, *quantity));
}

bool TItemDef::BtnSaveClick()
{
    // A box without a number would put a row into the list that every sum reads as 0.
    if (!m_price->value() || !m_quantity->value()) return false;
    // Both description texts are checked under the one caption "Description".
    return textsStorable({{QStringLiteral("Description"), m_description->text()},
                          {QStringLiteral("Description"), m_secondLine->text()}});
}
