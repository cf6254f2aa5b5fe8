/*
 * Shows a report in a dialog and handles printing, PDF and text export. The dialog stacks a menu
 * bar, a rule and a canvas with a vertical scroll bar over the shared ReportState. The scroll
 * bar's value is always the first row drawn: showing, resizing and the wheel all act through it,
 * and paintRows draws from there down through DrawRow with the metrics fitted in setUpMetrics. The
 * menu prints through the state's printer, writes a PDF under a temporary name before placing it,
 * or exports plain or tab-delimited text through QSaveFile. ExportDialog checks the chosen folder,
 * and ReportCanvas passes its painting to the viewer.
 */
#include "ReportU.h"

#include "PainterDevice.h"
#include "PdfFile.h"
#include "PlainText.h"
#include "ReportState.h"
#include "RptUtil.h"
#include "core/Prompts.h"

#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace reports {

// The export dialog. It asks before replacing a file (as every save dialog here does) and
// refuses a name in a folder that does not exist.
class ExportDialog final : public QFileDialog
{
public:
    ExportDialog(QWidget *parent, const QString &caption) : QFileDialog(parent, caption) {}

    void accept() override
    {
        const QStringList files = selectedFiles();
        // With no name selected, the choice is left to the base accept.
        if (!files.isEmpty() && !files.first().isEmpty()) {
            const QFileInfo chosen(files.first());
            // A chosen directory is passed on unchanged. A file whose folder does not exist keeps
            // the dialog open behind the warning.
            if (!chosen.isDir() && !chosen.absoluteDir().exists()) {
                QMessageBox::warning(this, windowTitle(),
                                     QStringLiteral("%1\nDirectory not found.\nPlease verify the "
                                                    "correct directory name was given.")
                                         .arg(QDir::toNativeSeparators(chosen.absolutePath())));
                return;
            }
        }
        QFileDialog::accept();
    }
};

// The white area left of the scroll bar on which the rows are drawn.
class ReportCanvas final : public QWidget
{
public:
    explicit ReportCanvas(TReportF *viewer) : QWidget(viewer), m_viewer(viewer)
    {
        setObjectName(QStringLiteral("reportCanvas"));
        // paintRows fills the damaged area white itself, so Qt need not clear the canvas first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        // Only the damaged rectangle is filled, and the visible rows are redrawn in full over it.
        m_viewer->paintRows(painter, event->rect());
    }

private:
    TReportF *m_viewer;
};

namespace {

const QString kNoPrinter = QStringLiteral(
    "No printer is installed, so the report cannot be printed. \"Save as PDF\" keeps it as a "
    "file.");

} // namespace

TReportF::TReportF(ReportState &state, core::Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_state(state), m_prompts(prompts)
{
    setObjectName(QStringLiteral("TReportF"));
    setWindowTitle(QStringLiteral("Report"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    m_menu = new QMenuBar(this);
    mExit = m_menu->addAction(QStringLiteral("E&xit"));
    mExit->setObjectName(QStringLiteral("mExit"));
    mPrint = m_menu->addAction(QStringLiteral("Print"));
    mPrint->setObjectName(QStringLiteral("mPrint"));
    mSaveAsPdf = m_menu->addAction(QStringLiteral("Save as PDF"));
    mSaveAsPdf->setObjectName(QStringLiteral("mSaveAsPdf"));
    QMenu *exportMenu = m_menu->addMenu(QStringLiteral("&Export"));
    exportMenu->setObjectName(QStringLiteral("mExport"));
    AsciiText1 = exportMenu->addAction(QStringLiteral("Ascii &Text"));
    AsciiText1->setObjectName(QStringLiteral("AsciiText1"));
    TabDelimited1 = exportMenu->addAction(QStringLiteral("Tab &Delimited"));
    TabDelimited1->setObjectName(QStringLiteral("TabDelimited1"));

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: gray; border: none"));
    m_canvas = new ReportCanvas(this);
    ScrollBar1 = new QScrollBar(Qt::Vertical, this);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));

    auto *rows = new QHBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(m_canvas, 1);
    rows->addWidget(ScrollBar1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->setMenuBar(m_menu);
    outer->addWidget(rule);
    outer->addLayout(rows, 1);

    SaveDialog1 = new ExportDialog(this, QStringLiteral("Export Report"));
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    SaveDialog1->setDirectory(QDir::currentPath());

    connect(mExit, &QAction::triggered, this, &QDialog::accept);
    connect(mPrint, &QAction::triggered, this, &TReportF::mPrintClick);
    connect(mSaveAsPdf, &QAction::triggered, this, &TReportF::SaveAsPdfClick);
    connect(AsciiText1, &QAction::triggered, this, &TReportF::AsciiText1Click);
    connect(TabDelimited1, &QAction::triggered, this, &TReportF::TabDelimited1Click);
    // Every change of the scroll bar's value moves the first drawn row and repaints.
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TReportF::ScrollBar1Change);
    // The wheel moves one row wherever it turns: over the rows and over the scroll bar, which
    // would otherwise move three.
    m_canvas->installEventFilter(this);
    ScrollBar1->installEventFilter(this);
}

bool TReportF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && (watched == m_canvas || watched == ScrollBar1)) {
        // The dialog's own handler gets the wheel, and the event is consumed so neither widget
        // scrolls by itself.
        wheelEvent(static_cast<QWheelEvent *>(event));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

TReportF::~TReportF() = default;

void TReportF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each showing starts at the top row, with metrics for the size the dialog has now.
    FormShow();
}

void TReportF::FormShow()
{
    if (m_maximizeOnShow)
        setWindowState(windowState() | Qt::WindowMaximized);
    m_firstRow = 0;
    setUpMetrics();
    ScrollBar1->setValue(0);
}

void TReportF::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Before the first showing the canvas has no final size; FormShow measures it then.
    if (isVisible())
        setUpMetrics();
}

void TReportF::setUpMetrics()
{
    // Layouts settle sizes lazily; the canvas must have its real size before measuring.
    if (layout())
        layout()->activate();
    // The device has no printer and is used here only to measure on the canvas.
    PainterDevice screen(m_canvas, nullptr);
    m_metrics = FitReportFont(screen, m_state.reportFont, m_state.width, m_canvas->width(),
                              kScreenFloorPoints);
    // Example: a 600-pixel canvas with 20-pixel lines shows 30 rows. For 100 rows the range
    // becomes 0 to 70 and the page step 29, so paging keeps one row in view.
    m_visibleRows = m_metrics.lineHeight > 0 ? m_canvas->height() / m_metrics.lineHeight : 0;
    const int rows = m_state.script.rowCount();
    // With signals blocked, a value clamped by setRange causes no repaint per step; m_firstRow
    // reads the clamped value afterwards.
    const QSignalBlocker block(ScrollBar1);
    if (m_visibleRows < rows) {
        ScrollBar1->setEnabled(true);
        ScrollBar1->setRange(0, rows - m_visibleRows);
        ScrollBar1->setSingleStep(1);
        ScrollBar1->setPageStep(std::max(1, m_visibleRows - 1));
    } else {
        // When every row fits, the range 0 to 0 forces the first row back to 0.
        ScrollBar1->setRange(0, 0);
        ScrollBar1->setEnabled(false);
    }
    m_firstRow = ScrollBar1->value();
    m_canvas->update();
}

void TReportF::paintRows(QPainter &painter, const QRect &area)
{
    PainterDevice screen(m_canvas, nullptr);
    screen.setPainter(&painter);
    screen.fillWhite(area);
    screen.setFont(m_metrics.font);
    if (m_metrics.lineHeight <= 0)
        return;
    // Example: first row 70, 30 visible rows and 100 rows draw rows 70 to 99. An empty script
    // gives -1 and draws nothing.
    const int last = std::min(m_firstRow + m_visibleRows, m_state.script.rowCount()) - 1;
    int y = 0;
    for (int r = m_firstRow; r <= last; ++r)
        y = DrawRow(screen, m_state, m_metrics, r, y, DrawTarget::Screen, 0);
    // The painter belongs to this paint event, so the device lets go of it before the painter is
    // destroyed.
    screen.setPainter(nullptr);
}

bool TReportF::showReport()
{
    // An empty script never opens the dialog, but FinishReport still runs and false is returned.
    const bool rows = !m_state.script.isEmpty();
    if (rows)
        exec();
    FinishReport(m_state);
    return rows;
}

void TReportF::ScrollBar1Change(int position)
{
    m_firstRow = position;
    m_canvas->update();
}

void TReportF::wheelEvent(QWheelEvent *event)
{
    // One row per wheel step, whatever the distance.
    const int dy = event->angleDelta().y();
    // A purely horizontal wheel (dy 0) moves nothing but is still consumed.
    if (dy < 0)
        FormMouseWheelDown();
    else if (dy > 0)
        FormMouseWheelUp();
    event->accept();
}

void TReportF::FormMouseWheelDown()
{
    if (ScrollBar1->value() < ScrollBar1->maximum())
        ScrollBar1->setValue(ScrollBar1->value() + 1);
}

void TReportF::FormMouseWheelUp()
{
    if (ScrollBar1->value() > ScrollBar1->minimum())
        ScrollBar1->setValue(ScrollBar1->value() - 1);
}

void TReportF::mPrintClick()
{
    // A null printer and an unavailable one both get the same message.
    if (!m_state.printer || !m_state.printer->available()) {
        m_prompts.information(kNoPrinter);
        return;
    }
    const std::unique_ptr<PrintDevice> device = m_state.printer->open();
    QString error;
    if (!device) {
        m_prompts.information(QStringLiteral("The printer could not be opened."));
        return;
    }
    // When PrintScript fails it fills `error`, which is shown as is.
    if (!PrintScript(m_state, *device, &error))
        m_prompts.information(error);
}

void TReportF::SaveAsPdfClick()
{
    const QString name = ChoosePdfFile(m_prompts, QStringLiteral("Save as PDF"));
    if (name.isEmpty())
        return;
    // The pages of the current printer, so the file shows what "Print" would print.
    QPageLayout layout;
    // Without a printer the layout stays a default-constructed QPageLayout. The opened device
    // lives only long enough to read its layout.
    if (m_state.printer && m_state.printer->available())
        if (const std::unique_ptr<PrintDevice> printer = m_state.printer->open())
            layout = printer->pageLayout();
    const QString temporary = PartialPdfName(name);
    bool ok = false;
    {
        PdfDevice pdf(temporary, layout);
        ok = PrintScript(m_state, pdf, nullptr, PaperFit::WidthAndPages);
    }
    if (ok) {
        PlacePdfFile(m_prompts, temporary, name);
    } else {
        QFile::remove(temporary);
        m_prompts.information(QStringLiteral("Unable to save to: ") + name);
    }
}

void TReportF::AsciiText1Click() { exportText(false); }

void TReportF::TabDelimited1Click() { exportText(true); }

void TReportF::exportText(bool tabs)
{
    const QString cwd = QDir::currentPath();
    if (tabs) {
        // Tab-delimited exports use the .asc suffix and plain ones use .txt.
        SaveDialog1->setDefaultSuffix(QStringLiteral("asc"));
        SaveDialog1->setNameFilter(QStringLiteral("Delimited files (*.asc *.ASC)"));
    } else {
        SaveDialog1->setDefaultSuffix(QStringLiteral("txt"));
        SaveDialog1->setNameFilter(QStringLiteral("Text files (*.txt *.TXT)"));
    }
    // Opens in the working directory, not wherever a dialog was last left.
    SaveDialog1->setDirectory(cwd);
    // The name from the previous export is cleared.
    SaveDialog1->selectFile(QString());
    const bool chosen = SaveDialog1->exec() == QDialog::Accepted;
    // The working directory is set back to the one read before the dialog opened, whatever the
    // dialog left current.
    QDir::setCurrent(cwd);
    const QStringList files = SaveDialog1->selectedFiles();
    if (!chosen || files.isEmpty() || files.first().isEmpty())
        return;
    const QString name = files.first();
    // The whole file is written aside and renamed into place: an export that fails half-way
    // leaves the old file as it was.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        m_prompts.information(QStringLiteral("Unable to save to: ") + name);
        return;
    }
    PlainTextOptions options;
    options.tabs = tabs;
    // Without commit, QSaveFile discards the partial file, so a failed write leaves any existing
    // file as it was.
    if (!WritePlainText(m_state, options, file) || !file.commit())
        m_prompts.information(QStringLiteral("Unable to save to: ") + name);
}

} // namespace reports
