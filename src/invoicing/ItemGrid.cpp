/*
 * Shows a document's item rows as a read-only, five-column table of fixed-pitch text. The
 * constructor sets column widths in character units and starts with blank rows. showItems()
 * rebuilds every cell from the list and keeps the highlighted row where it can, and
 * highlightedRow() reports that row counting from 1. After blank() or showItems(), every cell of
 * every row holds an item.
 */
#include "ItemGrid.h"

#include "EditorRules.h"

#include <QFontDatabase>
#include <QHeaderView>

ItemGrid::ItemGrid(QWidget *parent) : QTableWidget(kVisibleRows, 5, parent)
{
    setObjectName(QStringLiteral("items"));
    setHorizontalHeaderLabels({QStringLiteral("Product ID"), QStringLiteral("Description"),
                               QStringLiteral("Price"), QStringLiteral("Quantity"),
                               QStringLiteral("Total")});
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The cells hold blank-padded texts laid out in character columns.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Widths are counted in digits of the fixed font: 12 + 29 + 10 + 11 + 15 = 77 characters
    // across.
    const int ch = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int widths[] = {12, 29, 10, 11, 15};
    for (int c = 0; c < 5; ++c) setColumnWidth(c, widths[c] * ch);
    // The description takes what room the window gives.
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Each row is the font's height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    blank();
}

void ItemGrid::blank()
{
    clearContents();
    setRowCount(kVisibleRows);
    for (int r = 0; r < kVisibleRows; ++r)
        for (int c = 0; c < 5; ++c) setItem(r, c, new QTableWidgetItem);
}

void ItemGrid::showItems(const invoicing::ItemList &items, const core::Locale &locale)
{
    // The row is read before blank(), which can shrink the grid back to four rows and drop it.
    const int current = currentRow();
    blank();
    // Six items grow the grid to six rows; two items leave four rows, the last two blank.
    if (int(items.size()) > rowCount()) setRowCount(int(items.size()));
    for (int r = 0; r < rowCount(); ++r) {
        if (r >= int(items.size())) {
            for (int c = 0; c < 5; ++c)
                if (!item(r, c)) setItem(r, c, new QTableWidgetItem);
            continue;
        }
        const std::array<QString, 5> texts = invoicing::GridTexts(items[size_t(r)], locale);
        for (int c = 0; c < 5; ++c) {
            auto *cell = new QTableWidgetItem(texts[size_t(c)]);
            // Columns 2 to 4 are numbers and are right-aligned.
            if (c >= 2) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            setItem(r, c, cell);
        }
    }
    // The highlight is put back only if its row still exists. For example, row 5 is lost when a
    // list of six shrinks to three, because the grid returns to four rows.
    if (current >= 0 && current < rowCount()) setCurrentCell(current, 0);
}

int ItemGrid::highlightedRow() const
{
    // Turns the 0-based current row into a count from 1: row 0 gives 1, and none (-1) gives 0.
    return currentRow() >= 0 ? currentRow() + 1 : 0;
}

QSize ItemGrid::sizeHint() const
{
    // The hint always asks for four data rows, so extra rows added for a longer list scroll
    // instead of growing the window.
    int width = 2 * frameWidth();
    for (int c = 0; c < columnCount(); ++c) width += columnWidth(c);
    const int height = horizontalHeader()->sizeHint().height()
                       + kVisibleRows * verticalHeader()->defaultSectionSize() + 2 * frameWidth();
    return {width, height};
}
