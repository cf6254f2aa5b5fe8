/*
 * Builds and runs the Print Labels dialog: a stock list, starting column and row boxes with arrow
 * buttons, and a choice of printer or PDF file. run() sets the target, calls FormShow() to reload
 * the stocks and reset the position, and copies m_choice out only when BtnOKClick() accepted.
 * Selecting a stock loads it into the store's label buffer through LoadStock(), and across() reads
 * NAcross from that buffer, so the column limit follows the selected stock. The column and row are
 * clamped when their box loses focus, when an arrow steps them, and again on OK.
 */
#include "LabPrintU.h"

#include "data/DataStore.h"
#include "masters/EnterMovesFocus.h"
#include "reports/PdfFile.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A number box of `digits` digits.
QLineEdit *numberBox(QWidget *parent, const char *name, int digits)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(digits);
    box->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(digits)), box));
    // The width fits two more characters than the box allows, plus 8 pixels; for the one-digit
    // column box that is three zero widths.
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QString(digits + 2, u'0')) + 8);
    return box;
}

QToolButton *arrow(QWidget *parent, const char *name, Qt::ArrowType type)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setArrowType(type);
    b->setFixedSize(18, 12);
    // Taking no focus means a click on an arrow does not trigger the box's focus-out clamp;
    // auto-repeat keeps stepping while the arrow is held down.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
    return b;
}

// A number box with its up and down arrows stacked beside it.
QHBoxLayout *withArrows(QLineEdit *box, QToolButton *up, QToolButton *down)
{
    auto *arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(up);
    arrows->addWidget(down);
    auto *row = new QHBoxLayout;
    row->setSpacing(1);
    row->addWidget(box);
    row->addLayout(arrows);
    row->addStretch();
    return row;
}

// The row box holds two digits, so the arrows stop at row 99.
constexpr int kLastRow = 99;  // two digits

} // namespace

TLabPrint::TLabPrint(data::DataStore &store, QWidget *parent) : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("TLabPrint"));
    setWindowTitle(QStringLiteral("Print Labels"));
    setModal(true);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("LabelStock"));
    ComboBox1->setMinimumWidth(ComboBox1->fontMetrics().horizontalAdvance(QString(32, u'M')));
    Edit1 = numberBox(this, "StartColumn", 1);
    Edit2 = numberBox(this, "StartRow", 2);
    m_columnUp = arrow(this, "ColumnUp", Qt::UpArrow);
    m_columnDown = arrow(this, "ColumnDown", Qt::DownArrow);
    m_rowUp = arrow(this, "RowUp", Qt::UpArrow);
    m_rowDown = arrow(this, "RowDown", Qt::DownArrow);
    m_toPrinter = new QRadioButton(QStringLiteral("Printer"), this);
    m_toPrinter->setObjectName(QStringLiteral("ToPrinter"));
    m_toPdf = new QRadioButton(QStringLiteral("PDF file"), this);
    m_toPdf->setObjectName(QStringLiteral("ToPdf"));
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    // Neither button can become the default, so Enter in a number box is left to EnterMovesFocus
    // instead of pressing OK.
    BtnOK->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Label Stock:"), this), 0, 0);
    grid->addWidget(ComboBox1, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Starting Column:"), this), 1, 0);
    grid->addLayout(withArrows(Edit1, m_columnUp, m_columnDown), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Row:"), this), 1, 2, Qt::AlignRight);
    grid->addLayout(withArrows(Edit2, m_rowUp, m_rowDown), 1, 3);
    auto *target = new QHBoxLayout;
    target->addWidget(m_toPrinter);
    target->addWidget(m_toPdf);
    target->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Print to:"), this), 2, 0);
    grid->addLayout(target, 2, 1, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    EnterMovesFocus::install(this, {Edit1, Edit2});
    // The dialog filters the boxes' events so that losing focus clamps whatever was typed; see
    // eventFilter().
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TLabPrint::ComboBox1Change);
    connect(m_columnUp, &QToolButton::clicked, this, [this] { stepColumn(1); });
    connect(m_columnDown, &QToolButton::clicked, this, [this] { stepColumn(-1); });
    // Down the sheet is the next row.
    connect(m_rowDown, &QToolButton::clicked, this, [this] { stepRow(1); });
    connect(m_rowUp, &QToolButton::clicked, this, [this] { stepRow(-1); });
    connect(BtnOK, &QPushButton::clicked, this, &TLabPrint::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TLabPrint::run(labels::PrintChoice &choice, bool printerAvailable)
{
    m_toPrinter->setEnabled(printerAvailable);
    (printerAvailable ? m_toPrinter : m_toPdf)->setChecked(true);
    FormShow();
    if (exec() != QDialog::Accepted)
        return false;
    choice = m_choice;
    return true;
}

void TLabPrint::FormShow()
{
    // Clearing the choice first means nothing from an earlier showing can be returned by this one.
    m_choice = {};
    m_stocks = labels::StockList(m_store);
    {
        // Blocking signals while the list is rebuilt stops clear() and addItem() from loading one
        // stock after another; the default stock is then loaded once by the explicit call below.
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->clear();
        for (const labels::StockEntry &s : m_stocks)
            ComboBox1->addItem(s.name);
        ComboBox1->setCurrentIndex(
            labels::DefaultStockIndex(m_stocks, m_store.settings.LabID));
    }
    ComboBox1Change(ComboBox1->currentIndex());
    Edit1->setText(QStringLiteral("1"));
    Edit2->setText(QStringLiteral("1"));
    Edit1->setFocus();
}

void TLabPrint::ComboBox1Change(int index)
{
    // An index of -1 from an empty list, or any index past the end, loads nothing and leaves the
    // label buffer as it was.
    if (index >= 0 && size_t(index) < m_stocks.size())
        labels::LoadStock(m_store, m_stocks[size_t(index)].record);
}

int TLabPrint::across() const
{
    // With no stock selected, the column limit is 1.
    return ComboBox1->currentIndex() >= 0 ? m_store.label.NAcross : 1;
}

void TLabPrint::Edit1Exit()
{
    Edit1->setText(QString::number(labels::LimitColumn(Edit1->text(), across())));
}

void TLabPrint::Edit2Exit()
{
    Edit2->setText(QString::number(labels::LimitRow(Edit2->text())));
}

void TLabPrint::stepColumn(int by)
{
    const int column = Edit1->text().trimmed().toInt() + by;
    // An empty box reads as 0, so Up gives 1. qMax keeps the upper bound at least 1 even for a
    // stock with NAcross 0. For example, column 3 on a three-across stock plus 1 gives 4, which is
    // clamped back to 3.
    Edit1->setText(QString::number(qBound(1, column, qMax(1, across()))));
}

void TLabPrint::stepRow(int by)
{
    const int row = Edit2->text().trimmed().toInt() + by;
    // For example, row 1 stepped up gives 0, which is clamped to 1; row 99 stepped down gives 100,
    // which is clamped to 99.
    Edit2->setText(QString::number(qBound(1, row, kLastRow)));
}

bool TLabPrint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == Edit1)
            Edit1Exit();
        else if (watched == Edit2)
            Edit2Exit();
    }
    // The event is always passed on and never consumed, so the boxes still handle their own focus
    // loss.
    return QDialog::eventFilter(watched, event);
}

void TLabPrint::BtnOKClick()
{
    const int index = ComboBox1->currentIndex();
    // A bad index, or a stock that fails to reload, closes the dialog as if it were cancelled, so
    // run() returns false.
    if (index < 0 || size_t(index) >= m_stocks.size()) {
        reject();
        return;
    }
    if (!labels::LoadStock(m_store, m_stocks[size_t(index)].record)) {
        reject();
        return;
    }
    labels::PrintChoice choice;
    choice.stock = m_store.label;
    choice.column = labels::LimitColumn(Edit1->text(), m_store.label.NAcross);
    choice.row = labels::LimitRow(Edit2->text());
    // The limited values are written back so that the boxes show the position that will actually
    // be used.
    Edit1->setText(QString::number(choice.column));
    Edit2->setText(QString::number(choice.row));
    if (m_toPdf->isChecked()) {
        // No file chosen: the dialog stays, so the printer or Cancel can still be chosen.
        choice.pdfFile =
            reports::ChoosePdfFile(m_store.prompts(), QStringLiteral("Print Labels to PDF"));
        if (choice.pdfFile.isEmpty())
            return;
    }
    // The default stock is remembered only after any PDF file has been chosen, so backing out of
    // the file chooser leaves the default unchanged.
    labels::RememberDefaultStock(m_store, m_stocks[size_t(index)].name);
    m_choice = choice;
    accept();
}
