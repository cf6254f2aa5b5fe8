#pragma once

#include "invoicing/Documents.h"

#include <QTableWidget>

namespace core {
class Locale;
}

// The item grid of the invoice and estimate editors: a header row ("Product ID",
// "Description", "Price", "Quantity", "Total") over at least four data rows, one per item row
// (EditorRules.h GridTexts()), more added as the list needs them. Whole rows are selected;
// nothing is edited in place.
class ItemGrid final : public QTableWidget
{
    Q_OBJECT
public:
    static constexpr int kVisibleRows = 4;

    explicit ItemGrid(QWidget *parent = nullptr);

    // Blanks every data row, grows the grid when the list has more rows than it, and fills
    // one data row per item row.
    void showItems(const invoicing::ItemList &items, const core::Locale &locale);
    // Back to four blank data rows.
    void blank();
    // The highlighted data row, 1 for the first; 0 when none is.
    int highlightedRow() const;

    QSize sizeHint() const override;
};
