/*
 * A modal pick window over the short list of groups or labels held in m_list. pick() refills the
 * list widget from m_list.lines() and runs the window. The highlight travels both ways: a row
 * change by the user goes to m_list.setHighlightLine, while a seek or an opening moves m_list's
 * highlight and drawHighlight copies it back to the widget. m_drawing is set while the code itself
 * changes the widgets, so the signals they send do not feed back into m_list. Every ending of the
 * window passes through done(), which closes m_list.
 */
#include "ShortPickU.h"

#include "PickTable.h"
#include "data/DataStore.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using masters::ShortKind;

TShortPick::TShortPick(data::DataStore &store, ShortKind kind, QWidget *parent)
    : PickWindow(store,
                 kind == ShortKind::Groups ? masters::PickTable::Groups
                                           : masters::PickTable::Labels,
                 QStringLiteral("New"), QStringLiteral("Select"), parent),
      m_list(store, kind)
{
    const bool groups = kind == ShortKind::Groups;
    setObjectName(groups ? "TPickGroup" : "TPickLab");
    setWindowTitle(groups ? QStringLiteral("PickGroup") : QStringLiteral("PickLab"));

    m_lines = new QListWidget(this);
    m_lines->setObjectName("lines");
    m_lines->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The list is at least 52 widths of the character '0' wide, in the fixed-width system font.
    m_lines->setMinimumWidth(QFontMetrics(m_lines->font()).horizontalAdvance(QLatin1Char('0')) *
                             52);
    m_lines->installEventFilter(this);
    connect(m_lines, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_drawing) m_list.setHighlightLine(row);
    });
    connect(m_lines, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // The highlight moves to the clicked row before choosing, since the click may not have
        // changed the current row.
        m_list.setHighlightLine(m_lines->row(item));
        choose();
    });

    m_seekCaption = new QLabel(QStringLiteral("Seek:"), this);
    m_seekCaption->setObjectName("seekCaption");
    m_seek = new QLineEdit(this);
    m_seek->setObjectName("seek");
    m_seek->setMaxLength(masters::ShortList::kSeekMaxLength);
    m_seek->installEventFilter(this);
    m_seekCaption->setBuddy(m_seek);
    // The seek caption and box are shown only for groups.
    m_seekCaption->setVisible(groups);
    m_seek->setVisible(groups);
    connect(m_seek, &QLineEdit::textChanged, this, [this](const QString &text) {
        // While the code is clearing the box itself, no seek runs.
        if (m_drawing) return;
        m_list.seek(text);
        drawHighlight();
    });


    auto *seekRow = new QHBoxLayout;
    seekRow->addWidget(m_seekCaption);
    seekRow->addWidget(m_seek, 1);
    QHBoxLayout *buttons = buttonRow();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lines, 1);
    layout->addLayout(seekRow);
    layout->addLayout(buttons);
}

int TShortPick::pick()
{
    // The seek box is cleared and the rows refilled with m_drawing set, so the signals those calls
    // send do not move m_list's highlight. drawHighlight then shows m_list's own highlight.
    m_drawing = true;
    m_seek->clear();
    m_list.show();
    m_lines->clear();
    m_lines->addItems(m_list.lines());
    m_drawing = false;
    drawHighlight();
    (m_list.hasSeek() ? static_cast<QWidget *>(m_seek) : m_lines)->setFocus();
    return exec();
}

void TShortPick::done(int result)
{
    // m_list is closed on every ending, whether accept, reject or the window's close.
    m_list.close();
    QDialog::done(result);
}

void TShortPick::drawHighlight()
{
    m_drawing = true;
    const int line = m_list.highlightLine();
    m_lines->setCurrentRow(line);
    // A line below 0 sets no current row and clears any selection, so no row is shown as
    // highlighted.
    if (line < 0) m_lines->clearSelection();
    m_drawing = false;
}

bool TShortPick::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the group list, and in its seek box as in the list, chooses the highlighted line.
    if ((watched == m_lines || watched == m_seek) && event->type() == QEvent::KeyPress &&
        m_list.kind() == ShortKind::Groups) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            // The Enter press is consumed here, so it never reaches the dialog's own handling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TShortPick::choose()
{
    // The window closes only when m_list accepts the choice; otherwise it stays open.
    if (m_list.choose()) accept();
}
