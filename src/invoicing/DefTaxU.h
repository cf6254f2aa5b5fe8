#pragma once

#include "SetupDialog.h"

class MoneyBox;
class QButtonGroup;
class QLineEdit;

// "Invoice & Tax Setup": the titles of invoices and estimates, the labels and rates of the two
// computed lines, whether line 2 is charged on line 1, and how computed lines are rounded.
// Opening fills the boxes from the settings; "Save" writes the settings record (a rate that is
// not a number stops it first); "Cancel" changes nothing.
class TTaxDef final : public invoicing::SetupDialog
{
    Q_OBJECT
public:
    TTaxDef(data::DataStore &store, std::function<void(int topic)> showHelp,
            QWidget *parent = nullptr);

    QLineEdit *invoiceTitle() const { return m_invTitle; }
    QLineEdit *estimateTitle() const { return m_estTitle; }
    QLineEdit *label(int line) const { return line == 1 ? m_shipLine : m_taxLine; }
    MoneyBox *rate(int line) const { return line == 1 ? m_rate1 : m_rate2; }
    // "No", "Yes", "When Tax on Items" as ids 1 to 3; "Normal", "Up", "Down" likewise.
    QButtonGroup *chargedOnLine1() const { return m_shipTax; }
    QButtonGroup *rounding() const { return m_taxRound; }

    static constexpr int kHelpTopic = 630;

private:
    void FormShow() override;
    bool BtnSaveClick() override;

    QLineEdit *m_invTitle;
    QLineEdit *m_estTitle;
    QLineEdit *m_shipLine;
    QLineEdit *m_taxLine;
    MoneyBox *m_rate1;
    MoneyBox *m_rate2;
    QButtonGroup *m_shipTax;
    QButtonGroup *m_taxRound;
};
