#pragma once

#include "invoicing/Documents.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTableWidget;

// The payment chooser ("Select Payment"): the payment rows of the current invoice under "Date"
// and "Amount", their texts as they stand. "Select" or a double click on a row hands the row's
// index to the caller's `onSelect` (which opens the payment dialog over the chooser) and then
// closes the chooser, whatever the dialog did; "Cancel" closes it.
class TPickPmt final : public QDialog
{
    Q_OBJECT
public:
    explicit TPickPmt(QWidget *parent = nullptr);

    void pick(const invoicing::PaymentList &payments, const std::function<void(int)> &onSelect);

    QTableWidget *rows() const { return m_rows; }

private:
    void choose(int row);

    QTableWidget *m_rows;
    QPushButton *m_select;
    QPushButton *m_cancel;
    std::function<void(int)> m_onSelect;
};
