/*
 * Shows one of five paged pick lists as a kRows-row table with a scroll bar, a seek box and a
 * status label. Every key, scroll action, slider release and seek edit becomes a call on the
 * PagedList m_list, followed by redraw(). redraw() copies m_list's rows, highlight and bar
 * position back into the widgets. m_drawing is set while the window changes its own widgets, so
 * their change signals do not feed back into m_list. pick() sets the title, headers and sizes,
 * then runs the dialog modally, and choose() writes the chosen record into the table's selection
 * value.
 */
#include "PagedPickU.h"

#include "PickTable.h"
#include "data/DataStore.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

using masters::PagedKind;
using masters::PagedList;


// Purchases gets its own captions for the New and Select buttons. Each kind gets its own object
// name.
TPagedPick::TPagedPick(data::DataStore &store, PagedKind kind, QWidget *parent)
    : PickWindow(store, pickTableOf(kind),
                 kind == PagedKind::Purchases ? QStringLiteral("Add New Purchase")
                                              : QStringLiteral("New"),
                 kind == PagedKind::Purchases ? QStringLiteral("Edit Selected")
                                              : QStringLiteral("Select"),
                 parent),
      m_list(store, kind)
{
    switch (kind) {
    case PagedKind::Customers: setObjectName("TPickCust"); break;
    case PagedKind::Products: setObjectName("TPickProd"); break;
    case PagedKind::Invoices: setObjectName("TPickInv"); break;
    case PagedKind::Estimates: setObjectName("TPickEst"); break;
    case PagedKind::Purchases: setObjectName("TPickPur"); break;
    }
    setUpLayout();
}

void TPagedPick::setUpLayout()
{
    // The table always has exactly kRows rows and no scroll bars of its own. Paging is done by
    // m_list and shown on m_bar.
    m_rows = new QTableWidget(PagedList::kRows, 0, this);
    m_rows->setObjectName("rows");
    m_rows->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_rows->verticalHeader()->hide();
    m_rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rows->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab leaves the table rather than moving between its cells.
    m_rows->setTabKeyNavigation(false);
    // Key presses in the table reach eventFilter first.
    m_rows->installEventFilter(this);
    // Current-cell changes made by redraw are ignored. A move by the user becomes m_list's
    // highlight and refreshes the status.
    connect(m_rows, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_drawing) return;
        m_list.setHighlightRow(row);
        drawStatus();
    });
    connect(m_rows, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        m_list.setHighlightRow(row);
        choose();
    });

    m_bar = new QScrollBar(Qt::Vertical, this);
    m_bar->setObjectName("scrollBar");
    // The bar's fixed 0 to 100 range is the scale that thumb() and scrollBarValue() share.
    m_bar->setRange(0, 100);
    m_bar->setPageStep(10);
    connect(m_bar, &QScrollBar::actionTriggered, this, &TPagedPick::scrollAction);
    // Dragging the thumb moves nothing until it is released. The released position is then handed
    // to m_list.
    connect(m_bar, &QScrollBar::sliderReleased, this, [this] {
        m_list.thumb(m_bar->sliderPosition());
        redraw();
    });

    m_seekCaption = new QLabel(this);
    m_seekCaption->setObjectName("seekCaption");
    m_seek = new QLineEdit(this);
    m_seek->setObjectName("seek");
    m_seekCaption->setBuddy(m_seek);
    m_seek->installEventFilter(this);
    // For lists sought by number, the seek box takes digits only, up to six, and no more than the
    // list's seek length.
    if (m_list.seekDigitsOnly()) {
        m_seek->setMaxLength(m_list.seekMaxLength());
        m_seek->setValidator(
            new QRegularExpressionValidator(QRegularExpression("[0-9]{0,6}"), m_seek));
    }
    // Each edit of the seek text seeks the list again, except while pick() clears the box.
    connect(m_seek, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_drawing) return;
        m_list.seek(text);
        redraw();
    });
    m_statusCaption = new QLabel(this);
    m_statusCaption->setObjectName("statusCaption");
    m_status = new QLabel(this);
    m_status->setObjectName("status");
    m_status->setFrameShape(QFrame::Panel);
    m_status->setFrameShadow(QFrame::Sunken);
    // The status label is at least as wide as twenty 'M' characters.
    m_status->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 20);


    auto *grid = new QHBoxLayout;
    grid->setSpacing(0);
    grid->addWidget(m_rows, 1);
    grid->addWidget(m_bar);
    auto *seekRow = new QHBoxLayout;
    seekRow->addWidget(m_seekCaption);
    seekRow->addWidget(m_seek, 1);
    seekRow->addSpacing(12);
    seekRow->addWidget(m_statusCaption);
    seekRow->addWidget(m_status, 1);
    QHBoxLayout *buttons = buttonRow();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(seekRow);
    layout->addLayout(buttons);
}

int TPagedPick::pick()
{
    // The wait cursor covers the list's preparation and is restored before exec(), so it is not
    // shown during the modal loop.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    switch (m_list.kind()) {
    case PagedKind::Customers: setWindowTitle(QStringLiteral("Select Customer")); break;
    case PagedKind::Products: setWindowTitle(QStringLiteral("PickProd")); break;
    case PagedKind::Invoices: setWindowTitle(QStringLiteral("Select Invoice")); break;
    case PagedKind::Estimates:
        setWindowTitle(QStringLiteral("Pick ") + m_store.settings.EstTitle.trimmed());
        break;
    case PagedKind::Purchases: setWindowTitle(QStringLiteral("PickPur")); break;
    }
    // Clearing the box with m_drawing set keeps the seek handler from seeking on an empty text
    // before the list is prepared.
    m_drawing = true;
    m_seek->clear();
    m_drawing = false;
    m_list.show();

    // Headers: the customer columns follow the ordering preference.
    const QStringList headers = m_list.headers();
    m_rows->setColumnCount(int(headers.size()));
    m_rows->setHorizontalHeaderLabels(headers);
    const int rowHeight = m_rows->verticalHeader()->defaultSectionSize();
    // The minimum height fits the header, all kRows rows and the frame, so every row shows without
    // scrolling.
    m_rows->setMinimumHeight(m_rows->horizontalHeader()->sizeHint().height() +
                             rowHeight * PagedList::kRows + 2 * m_rows->frameWidth());
    m_seekCaption->setText(m_list.seekCaption());
    const bool hasStatus = !m_list.statusCaption().isEmpty();
    m_statusCaption->setText(m_list.statusCaption());
    m_statusCaption->setVisible(hasStatus);
    m_status->setVisible(hasStatus);

    // An empty list disables Select and the rows. New and Cancel stay available.
    const bool empty = m_list.isEmpty();
    m_select->setEnabled(!empty);
    m_rows->setEnabled(!empty);
    // A fresh fit sizes the columns from widths and headings only. redraw() then widens them for
    // the texts it draws.
    fitColumns(true);
    redraw();
    QApplication::restoreOverrideCursor();
    return exec();
}

void TPagedPick::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_list.isEmpty()) m_seek->setFocus();
}

// All kRows rows are written each time, and missing cells get empty text, so nothing from the
// previous page is left behind. Items are created on the first draw.
void TPagedPick::redraw()
{
    m_drawing = true;
    const int columns = m_rows->columnCount();
    for (int r = 0; r < PagedList::kRows; ++r) {
        const masters::PickRow &row = m_list.rows()[size_t(r)];
        for (int c = 0; c < columns; ++c) {
            QTableWidgetItem *item = m_rows->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                m_rows->setItem(r, c, item);
            }
            item->setText(c < row.cells.size() ? row.cells[c] : QString());
        }
    }
    const int highlight = m_list.highlightRow();
    if (highlight >= 0 && !m_list.isEmpty()) {
        // The current column is kept when the highlighted row moves. qMax turns "no current
        // column" (-1) into column 0.
        m_rows->setCurrentCell(highlight, qMax(0, m_rows->currentColumn()));
    } else {
        m_rows->setCurrentCell(-1, -1);
        m_rows->clearSelection();
    }
    m_bar->setVisible(m_list.scrollBarVisible());
    m_bar->setValue(m_list.scrollBarValue());
    // m_drawing is cleared before the columns are fitted and the status is drawn, since those
    // change no cell and fire no handler.
    m_drawing = false;
    fitColumns(false);
    drawStatus();
}

int TPagedPick::cellMargins() const
{
    // The item delegate keeps this margin on either side of a cell's text, and elides a text
    // wider than what is left; one pixel more on either side for rounding.
    const int margin = m_rows->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_rows) + 1;
    // If the style reports a focus-frame margin of 2, each side gets 3 pixels, giving 2 * 3 + 2 =
    // 8 pixels.
    return 2 * margin + 2;
}

// Example: a column given 6 characters is measured as six copies of whichever of '0', 'M' or 'W'
// is widest in the table font. It is then compared with the heading width plus the header margins.
void TPagedPick::fitColumns(bool fresh)
{
    // A column is as many characters wide as the list gives it, measured as that many of the
    // font's widest character (so a proportional font cannot cut a number, and character
    // widths that are not whole pixels add up), or as wide as the longest text it has shown
    // (a date in a longer short date format) and its heading. Fresh, the texts of the last
    // showing are not measured; the pages drawn afterwards only widen a column.
    const std::vector<int> widths = m_list.widths();
    const QFontMetricsF fm(m_rows->font());
    QHeaderView *header = m_rows->horizontalHeader();
    const QFontMetricsF headings(header->font());
    const int headingMargins =
        2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 2;
    int total = 0;
    for (int c = 0; c < m_rows->columnCount(); ++c) {
        qreal text = 0;
        if (c < int(widths.size()))
            for (const QChar widest : {QLatin1Char('0'), QLatin1Char('M'), QLatin1Char('W')})
                text = std::max(text, fm.horizontalAdvance(QString(widths[size_t(c)], widest)));
        // The cell texts are measured only when the fit is not fresh.
        for (int r = 0; r < m_rows->rowCount() && !fresh; ++r)
            if (const QTableWidgetItem *item = m_rows->item(r, c))
                text = std::max(text, fm.horizontalAdvance(item->text()));
        const QTableWidgetItem *heading = m_rows->horizontalHeaderItem(c);
        int width = std::max(qCeil(text) + cellMargins(),
                             qCeil(headings.horizontalAdvance(heading ? heading->text() : QString()))
                                 + headingMargins);
        // After the first fit, a column is never made narrower than it already is.
        if (!fresh)
            width = std::max(width, m_rows->columnWidth(c));
        if (width != m_rows->columnWidth(c))
            m_rows->setColumnWidth(c, width);
        total += width;
    }
    // The table's minimum width is the sum of the columns plus the frame. Since there is no
    // horizontal bar, this keeps every column fully visible.
    m_rows->setMinimumWidth(total + 2 * m_rows->frameWidth());
}

void TPagedPick::drawStatus() { m_status->setText(m_list.statusText()); }

void TPagedPick::scrollAction(int action)
{
    // Each bar action is mapped to the matching list move. Other actions, such as moving the
    // slider, return without a redraw.
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: m_list.lineDown(); break;
    case QAbstractSlider::SliderSingleStepSub: m_list.lineUp(); break;
    case QAbstractSlider::SliderPageStepAdd: m_list.pageDown(); break;
    case QAbstractSlider::SliderPageStepSub: m_list.pageUp(); break;
    case QAbstractSlider::SliderToMinimum: m_list.home(); break;
    case QAbstractSlider::SliderToMaximum: m_list.end(); break;
    default: return;  // the thumb moves the page when it is released
    }
    redraw();
    // The bar shows where the list is, not where the action would have put the thumb.
    m_bar->setSliderPosition(m_list.scrollBarValue());
}

bool TPagedPick::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are handled, and none while the list is empty. All other events go to the
    // dialog.
    if (event->type() != QEvent::KeyPress || m_list.isEmpty())
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool inRows = watched == m_rows;
    const int row = m_rows->currentRow();
    switch (key->key()) {
    case Qt::Key_PageDown: m_list.pageDown(); break;
    case Qt::Key_PageUp: m_list.pageUp(); break;
    case Qt::Key_Home: m_list.home(); break;
    case Qt::Key_End: m_list.end(); break;
    case Qt::Key_Up:
        // Up anywhere but the table's top row is left to the table. At the top row the list
        // scrolls by one line and the highlight stays on row 0.
        if (!inRows || row != 0) return false;
        m_list.lineUp(0);
        break;
    case Qt::Key_Down:
        // Down in the seek box moves the focus into the table.
        if (!inRows) {
            m_rows->setFocus();
            return true;
        }
        // Down before the last row is the table's own move. On the last row the list scrolls by
        // one line.
        if (row != PagedList::kRows - 1) return false;
        m_list.lineDown(PagedList::kRows - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // From the seek box as from the list: the highlighted row is chosen.
        choose();
        return true;
    default: return false;
    }
    // Keys handled here redraw the page and are consumed.
    redraw();
    return true;
}

void TPagedPick::choose()
{
    const long recNo = m_list.chosenRecord();
    // A record number of 0 or less means no record is chosen, and the window stays open.
    if (recNo <= 0) return;
    selection() = int(recNo);
    accept();
}
