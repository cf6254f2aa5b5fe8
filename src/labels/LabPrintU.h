#pragma once

#include "LabelGen.h"
#include "LabelStocks.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace data {
class DataStore;
}

// The label print dialog ("Print Labels"): the label stock, the starting column and row on the
// first sheet, and whether the labels go to the printer or into a PDF file on the printer's
// pages (to check a sheet's alignment before using label stock). Created once; every showing
// starts afresh on the default stock, column 1 and row 1.
class TLabPrint final : public QDialog
{
    Q_OBJECT
public:
    TLabPrint(data::DataStore &store, QWidget *parent = nullptr);

    // Shows the dialog over the open LABELS table. `printerAvailable` false leaves only the PDF
    // file. True for "OK" with a stock chosen: `choice` holds it (also in the label buffer),
    // the starting position and the PDF file when one was chosen; "OK" made a newly chosen
    // stock the default and wrote the settings. False for "Cancel", the window's close button,
    // or "OK" with no stock.
    bool run(labels::PrintChoice &choice, bool printerAvailable);

    QComboBox *stockList() const { return ComboBox1; }
    QLineEdit *columnBox() const { return Edit1; }
    QLineEdit *rowBox() const { return Edit2; }
    QToolButton *columnUp() const { return m_columnUp; }
    QToolButton *columnDown() const { return m_columnDown; }
    QToolButton *rowUp() const { return m_rowUp; }
    QToolButton *rowDown() const { return m_rowDown; }
    QRadioButton *printerTarget() const { return m_toPrinter; }
    QRadioButton *pdfTarget() const { return m_toPdf; }
    QPushButton *okButton() const { return BtnOK; }
    QPushButton *cancelButton() const { return BtnCancel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void ComboBox1Change(int index);
    void Edit1Exit();
    void Edit2Exit();
    void stepColumn(int by);
    void stepRow(int by);
    void BtnOKClick();
    int across() const;

    data::DataStore &m_store;
    std::vector<labels::StockEntry> m_stocks;
    labels::PrintChoice m_choice;
    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QToolButton *m_columnUp, *m_columnDown, *m_rowUp, *m_rowDown;
    QRadioButton *m_toPrinter, *m_toPdf;
    QPushButton *BtnOK;
    QPushButton *BtnCancel;
};
