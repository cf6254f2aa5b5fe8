/*
 * Provides the "Invoice & Tax Setup" dialog: the invoice and estimate titles, the labels and
 * percentages of two computed lines, and two groups of choices. FormShow() rebuilds the percentage
 * masks and fills every box from the store's settings. BtnSaveClick() checks all four texts and
 * both rates before it changes anything. Only after that does it copy the values into the settings
 * and write them once.
 */
#include "DefTaxU.h"

#include "MoneyFormats.h"
#include "SetupChoices.h"
#include "data/Catalogue.h"
#include "data/DataStore.h"
#include "masters/EnterMovesFocus.h"
#include "masters/MoneyBox.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The object name is the settings field name, and StoredTextLength() looks the field up by that
// name, so the two must match.
QLineEdit *textBox(QWidget *parent, const char *field, int limit = 0)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(field));
    // No box takes more than the settings record keeps of it.
    const int stored = data::StoredTextLength(data::TableId::QLR3A, field);
    // The box's limit is the smaller of `limit` and the stored length; with no limit given, it is
    // the stored length. Example: a limit of 40 on a field that stores 30 characters lets the box
    // take 30.
    box->setMaxLength(limit > 0 ? std::min(limit, stored) : stored);
    return box;
}

} // namespace

TTaxDef::TTaxDef(data::DataStore &store, std::function<void(int)> showHelp, QWidget *parent)
    : SetupDialog(store, QStringLiteral("Invoice & Tax Setup"), kHelpTopic, std::move(showHelp),
                  parent)
{
    setObjectName(QStringLiteral("TTaxDef"));
    auto *outer = new QVBoxLayout(this);
    auto *titles = new QFormLayout;
    m_invTitle = textBox(this, "InvTitle", 40);
    m_estTitle = textBox(this, "EstTitle");
    titles->addRow(QStringLiteral("Invoice Title:"), m_invTitle);
    titles->addRow(QStringLiteral("Quote / Estimate Title:"), m_estTitle);
    outer->addLayout(titles);

    auto *lines = new QGridLayout;
    lines->addWidget(new QLabel(QStringLiteral("Line Label"), this), 0, 1);
    lines->addWidget(new QLabel(QStringLiteral("Percentage"), this), 0, 2);
    // Both rate boxes share kPercentFormat and use the store's locale and prompts.
    auto percentage = [this](const char *name) {
        auto *box = new MoneyBox(invoicing::kPercentFormat, m_store.locale, m_store.prompts(),
                                 this);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    m_shipLine = textBox(this, "ShipLine");
    m_taxLine = textBox(this, "TaxLine");
    m_rate1 = percentage("TaxRate1");
    m_rate2 = percentage("TaxRate2");
    lines->addWidget(new QLabel(QStringLiteral("Computed 1"), this), 1, 0);
    lines->addWidget(m_shipLine, 1, 1);
    lines->addWidget(m_rate1, 1, 2);
    lines->addWidget(new QLabel(QStringLiteral("Computed 2"), this), 2, 0);
    lines->addWidget(m_taxLine, 2, 1);
    lines->addWidget(m_rate2, 2, 2);
    outer->addLayout(lines);

    auto *choices = new QHBoxLayout;
    auto *shipTax = new QGroupBox(QStringLiteral("Tax 2 charged on Tax 1"), this);
    // The settings values for ShipTax and TaxRound are shown by MarkChoice() and read back by
    // ChosenValue().
    m_shipTax = invoicing::AddChoices(
        shipTax, QStringLiteral("ShipTax"),
        {QStringLiteral("No"), QStringLiteral("Yes"), QStringLiteral("When Tax on Items")});
    auto *taxRound = new QGroupBox(QStringLiteral(" Round Computed Tax "), this);
    m_taxRound = invoicing::AddChoices(
        taxRound, QStringLiteral("TaxRound"),
        {QStringLiteral("Normal"), QStringLiteral("Up"), QStringLiteral("Down")});
    choices->addWidget(shipTax);
    choices->addWidget(taxRound);
    outer->addLayout(choices);
    finishLayout(outer);
    // Enter moves through both titles and then row by row: each line's label, then its rate.
    EnterMovesFocus::install(this, {m_invTitle, m_estTitle, m_shipLine, m_rate1, m_taxLine,
                                    m_rate2});
}

void TTaxDef::FormShow()
{
    const data::Settings &s = m_store.settings;
    // The masks are rebuilt on every show, before values are put into the boxes.
    m_rate1->buildMask();
    m_rate2->buildMask();
    // Texts are trimmed when shown and trimmed again when saved, so a round trip adds no leading
    // or trailing spaces.
    m_invTitle->setText(s.InvTitle.trimmed());
    m_estTitle->setText(s.EstTitle.trimmed());
    m_shipLine->setText(s.ShipLine.trimmed());
    m_taxLine->setText(s.TaxLine.trimmed());
    m_rate1->setValue(s.TaxRate1);
    m_rate2->setValue(s.TaxRate2);
    invoicing::MarkChoice(m_shipTax, s.ShipTax);
    invoicing::MarkChoice(m_taxRound, s.TaxRound);
    m_invTitle->setFocus();
}

bool TTaxDef::BtnSaveClick()
{
    // Each text is checked together with the label of its box. A refusal stops the save before
    // either rate is read or anything is stored.
    if (!textsStorable({{QStringLiteral("Invoice Title:"), m_invTitle->text()},
                        {QStringLiteral("Quote / Estimate Title:"), m_estTitle->text()},
                        {QStringLiteral("Computed 1"), m_shipLine->text()},
                        {QStringLiteral("Computed 2"), m_taxLine->text()}}))
        return false;
    // Both rates are read before anything is stored: one that is not a number stops the save.
    const std::optional<double> rate1 = m_rate1->value();
    if (!rate1) return false;
    const std::optional<double> rate2 = m_rate2->value();
    if (!rate2) return false;
    data::Settings &s = m_store.settings;
    s.InvTitle = m_invTitle->text().trimmed();
    s.EstTitle = m_estTitle->text().trimmed();
    s.ShipLine = m_shipLine->text().trimmed();
    s.TaxLine = m_taxLine->text().trimmed();
    s.TaxRate1 = *rate1;
    s.TaxRate2 = *rate2;
    s.ShipTax = invoicing::ChosenValue(m_shipTax);
    s.TaxRound = invoicing::ChosenValue(m_taxRound);
    // The settings are written once, after every field has been assigned.
    m_store.writeSettings();
    return true;
}
