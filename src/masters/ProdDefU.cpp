/*
 * An editor for one Prod5 product record. The constructor builds a box for each product field.
 * open() fills those boxes from the shared buffer m_store.product. BtnSaveClick checks the
 * entries, copies them back into that buffer and stores it. The value m_store.selection.product
 * decides whether an existing record is edited or a new one is made: openOn turns it into -1 for a
 * new record, and BtnSaveClick and BtnDeleteClick act on it later. Delete removes the product's
 * purchases first and then marks the product record itself as deleted.
 */
#include "ProdDefU.h"

#include "EnterMovesFocus.h"
#include "MoneyBox.h"
#include "Products.h"
#include "RecordOps.h"
#include "core/Prompts.h"
#include "data/DataStore.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using data::TableId;

TProdDef::TProdDef(masters::EditorContext &context, QWidget *parent)
    : RecordEditor(context, QStringLiteral("Product Definition"), 430, parent)
{
    setObjectName(QStringLiteral("TProdDef"));
    // A box takes as many characters as its field keeps.
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        // The object name doubles as the Prod5 field name passed to StoredTextLength, so each name
        // given below must match its field exactly.
        e->setMaxLength(data::StoredTextLength(TableId::Prod5, name));
        return e;
    };
    auto money = [this](const char *name, const masters::MoneyFormat &format) {
        auto *m = new MoneyBox(format, m_store.locale, m_store.prompts(), this);
        m->setObjectName(QLatin1String(name));
        return m;
    };
    auto check = [this](const char *name, const QString &caption) {
        auto *c = new QCheckBox(caption, this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    m_id = edit("PrID");
    m_description = edit("PDesc");
    m_line2 = edit("IComm");
    m_price = money("UPrice", masters::kPrice);
    m_tax1 = check("LTax1", QStringLiteral("Shipping"));
    m_tax2 = check("LTax2", QStringLiteral("Sales Tax"));
    m_licence = edit("RCode");
    m_inventory = check("lInven", QStringLiteral("Inventory Item"));
    m_reorder = money("REORDER", masters::kReorderLevel);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("PMemo"));
    // Without this, Tab would insert a tab character into the memo instead of moving on to the
    // next widget.
    m_text->setTabChangesFocus(true);

    auto *form = new QFormLayout;
    body()->addLayout(form);
    form->addRow(QStringLiteral("Product ID"), m_id);
    form->addRow(QStringLiteral("Description"), m_description);
    form->addRow(QString(), m_line2);
    form->addRow(QStringLiteral("Unit Price"), m_price);
    auto *checks = new QHBoxLayout;
    checks->addWidget(m_tax1);
    checks->addWidget(m_tax2);
    checks->addStretch();
    form->addRow(QString(), checks);
    form->addRow(QStringLiteral("License Code:"), m_licence);
    form->addRow(QString(), m_inventory);
    form->addRow(QStringLiteral("Reorder Level:"), m_reorder);
    body()->addWidget(new QLabel(QStringLiteral("Product Text (Printed at the Bottom of Invoices)"), this));
    body()->addWidget(m_text);
    // Only the single-line boxes and the two money boxes are listed; the check boxes and the memo
    // are left out.
    EnterMovesFocus::install(this, {m_id, m_description, m_line2, m_price, m_licence, m_reorder});
}

void TProdDef::open()
{
    // Rebuilt on every open, before setValue below fills the boxes.
    m_price->buildMask();
    m_reorder->buildMask();
    int &selection = m_store.selection.product;
    data::ProductBuffer &p = m_store.product;
    // True only when the selection names a record that could be reached; otherwise the buffer is
    // reset so that a new product starts from default values.
    if (openOn(TableId::Prod5, selection))
        m_store.LoadProd5();
    else
        p = data::ProductBuffer{};
    // The captions set in the constructor are replaced here, on each open, with the settings'
    // ShipLine and TaxLine texts.
    m_tax1->setText(m_store.settings.ShipLine.trimmed());
    m_tax2->setText(m_store.settings.TaxLine.trimmed());
    m_id->setText(p.PrID.trimmed());
    m_description->setText(p.PDesc.trimmed());
    m_line2->setText(p.IComm.trimmed());
    m_licence->setText(p.RCode.trimmed());
    m_price->setValue(p.UPrice);
    m_reorder->setValue(p.REORDER);
    m_tax1->setChecked(p.LTax1);
    m_tax2->setChecked(p.LTax2);
    m_inventory->setChecked(p.lInven);
    m_text->setPlainText(p.PMemo.trimmed());
    m_id->setFocus();
}

bool TProdDef::BtnSaveClick()
{
    core::Prompts &prompts = m_store.prompts();
    // The text is trimmed, so an ID made only of spaces counts as blank.
    if (m_id->text().trimmed().isEmpty()) {
        prompts.information(QStringLiteral("Blank Product ID not allowed"));
        return false;
    }
    // The second line is listed under "Description" because it sits in the Description row, so a
    // warning about either box names that caption.
    if (!textsStorable({{QStringLiteral("Product ID"), m_id->text()},
                        {QStringLiteral("Description"), m_description->text()},
                        {QStringLiteral("Description"), m_line2->text()},
                        {QStringLiteral("License Code"), m_licence->text()},
                        {QStringLiteral("Product Text"), m_text->toPlainText()}}))
        return false;
    data::ProductBuffer &p = m_store.product;
    const QString id = masters::ProductIdOf(m_id->text());
    // The lookup runs only when the ID differs from the loaded one, so saving a product under its
    // own ID never finds itself. For a new product the buffer was cleared and the ID is non-blank,
    // so the lookup always runs.
    if (id != p.PrID.trimmed() && masters::ProductIdTaken(m_store, id)) {
        prompts.information(QStringLiteral("Duplicate Product ID's are not allowed"));
        return false;
    }
    const std::optional<double> price = m_price->value();
    // An empty value ends the save with false, and the window stays open with its entries.
    if (!price)
        return false;
    const std::optional<double> reorder = m_reorder->value();
    if (!reorder)
        return false;
    // This comes after every check, so a save that is refused never positions on or appends a
    // record.
    if (!masters::GoOrAppend(m_store, TableId::Prod5, m_store.selection.product,
                             QStringLiteral("Unable to Append record . . Please try again.")))
        return false;
    p.PrID = id;
    p.RCode = m_licence->text().trimmed();
    p.PDesc = m_description->text().trimmed();
    p.IComm = m_line2->text().trimmed();
    p.PMemo = m_text->toPlainText().trimmed();
    p.UPrice = *price;
    p.REORDER = *reorder;
    p.LTax1 = m_tax1->isChecked();
    p.LTax2 = m_tax2->isChecked();
    p.lInven = m_inventory->isChecked();
    // ONHAND stays as loaded (0 for a new product). A record marked deleted stays marked.
    return m_store.writeOnce([this] { m_store.StoreProd5(); });
}

void TProdDef::BtnDeleteClick()
{
    const int selection = m_store.selection.product;
    // If the record cannot be reached, the window stays open and nothing is deleted.
    if (!masters::GoRecord(m_store, TableId::Prod5, selection))
        return;
    // The record is reloaded so that the purchases are deleted under the stored PrID, not under
    // whatever the box holds.
    m_store.LoadProd5();
    // The purchases go before the product record is marked.
    masters::DeleteProductPurchases(m_store, m_store.product.PrID.trimmed());
    masters::MarkDeleted(m_store, TableId::Prod5, selection);
    closeWith(Deleted);
}
