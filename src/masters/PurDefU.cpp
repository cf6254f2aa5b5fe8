/*
 * An editor for one Pur5 purchase record: a product chosen from the product list, a date, a
 * quantity and a total cost. The product box can change only through BtnProductClick. That method
 * shares m_store.selection.product with the pick list and keeps the chosen Prod5 record number in
 * m_chosenProduct. After a save that stored the purchase, the product chosen during this opening
 * is also stored with lInven set. Delete only marks the purchase.
 */
#include "PurDefU.h"

#include "EnterMovesFocus.h"
#include "MoneyBox.h"
#include "Picker.h"
#include "Products.h"
#include "RecordOps.h"
#include "core/Clock.h"
#include "core/Dates.h"
#include "core/Prompts.h"
#include "data/DataStore.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using data::TableId;

TPurDef::TPurDef(masters::EditorContext &context, QWidget *parent)
    : RecordEditor(context, QStringLiteral("Inventory Purchase Definition"), 450, parent)
{
    setObjectName(QStringLiteral("TPurDef"));
    m_productButton = new QPushButton(QStringLiteral("Product"), this);
    m_productButton->setObjectName(QStringLiteral("BtnProduct"));
    m_productButton->setAutoDefault(false);
    m_product = new QLineEdit(this);
    m_product->setObjectName(QStringLiteral("PURProd"));
    // The box is read-only and takes no focus, so the product button is the only way to set it.
    m_product->setReadOnly(true);
    m_product->setFocusPolicy(Qt::NoFocus);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("PURDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(m_store.locale.shortDateFormat());
    m_quantity = new MoneyBox(masters::kQuantity, m_store.locale, m_store.prompts(), this);
    m_quantity->setObjectName(QStringLiteral("PURQty"));
    m_cost = new MoneyBox(masters::kTotalCost, m_store.locale, m_store.prompts(), this);
    m_cost->setObjectName(QStringLiteral("PURCost"));

    auto *productRow = new QHBoxLayout;
    productRow->addWidget(m_productButton);
    productRow->addWidget(m_product, 1);
    auto *form = new QFormLayout;
    body()->addLayout(productRow);
    body()->addLayout(form);
    form->addRow(QStringLiteral("Date Acquired"), m_date);
    form->addRow(QStringLiteral("Quantity"), m_quantity);
    form->addRow(QStringLiteral("Total Cost"), m_cost);
    // The product box is left out of the tab order because it takes no focus.
    setTabOrder(m_productButton, m_date);
    setTabOrder(m_date, m_quantity);
    setTabOrder(m_quantity, m_cost);
    EnterMovesFocus::install(this, {m_date, m_quantity, m_cost});
    connect(m_productButton, &QPushButton::clicked, this, [this] { BtnProductClick(); });
}

void TPurDef::open()
{
    m_quantity->buildMask();
    m_cost->buildMask();
    // 0 means no product was chosen during this opening, so a choice made in an earlier run is
    // never applied again.
    m_chosenProduct = 0;
    int &selection = m_store.selection.purchase;
    data::PurchaseBuffer &p = m_store.purchase;
    if (openOn(TableId::Pur5, selection)) {
        m_store.LoadPur5();
    } else {
        p = data::PurchaseBuffer{};
        // A new purchase is dated today, stored as the day number that dayFromDate gives.
        p.PURDate = core::dayFromDate(core::Clock::current().today());
    }
    m_product->setText(p.PURProd.trimmed());
    const QDate date = core::dateFromDay(p.PURDate);
    // A stored date that does not convert falls back to today.
    m_date->setDate(date.isValid() ? date : core::Clock::current().today());
    m_quantity->setValue(p.PURQty);
    m_cost->setValue(p.PURCost);
    m_productButton->setFocus();
}

void TPurDef::BtnProductClick()
{
    // The list opens on the first product.
    DATA4 *products = m_store.data(TableId::Prod5);
    int &selection = m_store.selection.product;
    // d4top returns 0 when it reached a record, and the shared selection then becomes that
    // record's number; an empty table leaves 0.
    selection = d4top(products) == 0 ? int(d4recNo(products)) : 0;
    // If the list is left without a choice, the box and m_chosenProduct keep their values.
    if (!m_context.picker.pickOrCreate(masters::PickTable::Products, true))
        return;
    if (!masters::GoRecord(m_store, TableId::Prod5, selection))
        return;
    m_store.LoadProd5();
    // The record number is kept so that BtnSaveClick can return to this product after storing the
    // purchase.
    m_chosenProduct = selection;
    m_product->setText(m_store.product.PrID.trimmed());
}

bool TPurDef::BtnSaveClick()
{
    // The box is empty until a product is picked, or loaded with the purchase.
    if (m_product->text().trimmed().isEmpty()) {
        m_store.prompts().information(QStringLiteral("Product Selection Required."));
        return false;
    }
    const std::optional<double> quantity = m_quantity->value();
    if (!quantity)
        return false;
    const std::optional<double> cost = m_cost->value();
    if (!cost)
        return false;
    // This comes after every check, so a refused save never appends a record.
    if (!masters::GoOrAppend(m_store, TableId::Pur5, m_store.selection.purchase,
                             QStringLiteral("Unable to Append record . . Please try again.")))
        return false;
    data::PurchaseBuffer &p = m_store.purchase;
    p.PURProd = masters::ProductIdOf(m_product->text());
    p.PURDate = core::dayFromDate(m_date->date());
    p.PURQty = *quantity;
    p.PURCost = *cost;
    // If the purchase cannot be stored, the product is left untouched.
    if (!m_store.writeOnce([this] { m_store.StorePur5(); }))
        return false;
    // The product is updated only when it was picked during this opening. This store's result does
    // not change the return value, because the purchase is already stored.
    if (m_chosenProduct > 0 && masters::GoRecord(m_store, TableId::Prod5, m_chosenProduct)) {
        m_store.LoadProd5();
        m_store.product.lInven = true;
        m_store.writeOnce([this] { m_store.StoreProd5(); });
    }
    return true;
}

void TPurDef::BtnDeleteClick()
{
    // Delete is enabled only when openOn reached the record, so the selection here names that
    // record.
    masters::MarkDeleted(m_store, TableId::Pur5, m_store.selection.purchase);
    closeWith(Deleted);
}
