/*
 * Lets the user choose one payment row from a modal list. pick() fills the table with the rows'
 * date and amount texts, keeps the caller's callback and runs the dialog until it closes, then
 * drops the callback. Select uses the current row and a double click uses the clicked row; both go
 * through choose(), which ignores an index outside the table. Otherwise it calls the callback with
 * the 0-based index and then accepts, so the chooser closes after whatever the callback did.
 */
#include "PickPmtU.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TPickPmt::TPickPmt(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TPickPmt"));
    setWindowTitle(QStringLiteral("Select Payment"));
    setModal(true);
    m_rows = new QTableWidget(0, 2, this);
    m_rows->setObjectName(QStringLiteral("rows"));
    m_rows->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Amount")});
    m_rows->verticalHeader()->hide();
    m_rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rows->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->horizontalHeader()->setStretchLastSection(true);
    m_select = new QPushButton(QStringLiteral("Select"), this);
    m_select->setObjectName(QStringLiteral("BtnSelect"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    for (QPushButton *b : {m_select, m_cancel}) b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_select);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_rows);
    layout->addLayout(buttons);
    // With no row current, currentRow() is -1, which choose() ignores.
    connect(m_select, &QPushButton::clicked, this, [this] { choose(m_rows->currentRow()); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_rows, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { choose(row); });
    resize(300, 260);
}

void TPickPmt::pick(const invoicing::PaymentList &payments,
                    const std::function<void(int)> &onSelect)
{
    m_onSelect = onSelect;
    m_rows->clearContents();
    m_rows->setRowCount(int(payments.size()));
    for (int r = 0; r < int(payments.size()); ++r) {
        m_rows->setItem(r, 0, new QTableWidgetItem(payments[size_t(r)].date));
        auto *amount = new QTableWidgetItem(payments[size_t(r)].amount);
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_rows->setItem(r, 1, amount);
    }
    // The first row is highlighted so Select works at once; with an empty list nothing is current
    // and Select does nothing.
    if (!payments.empty()) m_rows->setCurrentCell(0, 0);
    m_rows->setFocus();
    exec();
    // The callback is dropped once exec() returns, so a later choose() outside pick() calls
    // nothing.
    m_onSelect = nullptr;
}

void TPickPmt::choose(int row)
{
    // In a three-row table, row -1 or row 3 does nothing and the dialog stays open.
    if (row < 0 || row >= m_rows->rowCount()) return;
    if (m_onSelect) m_onSelect(row);
    accept();
}
