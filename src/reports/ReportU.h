#pragma once

#include "ScriptDrawing.h"

#include <QDialog>

class QAction;
class QFileDialog;
class QMenuBar;
class QScrollBar;

namespace core {
class Prompts;
}

namespace reports {

struct ReportState;
class ReportCanvas;

// The report viewer: shows the current report state's script scaled to the window, one screen
// of rows at a time, and prints it, saves it as PDF or exports it as text. It never changes
// the script. Created once and shown modally by every report.
class TReportF final : public QDialog
{
    Q_OBJECT
public:
    TReportF(ReportState &state, core::Prompts &prompts, QWidget *parent = nullptr);
    ~TReportF() override;

    // The end of every report: the viewer, modally, when the script has a row, then
    // FinishReport. False when there was nothing to show (a report that found no record).
    bool showReport();

    // The screen metrics of the last set-up (fitted font, columns, centring).
    const DrawMetrics &metrics() const { return m_metrics; }
    int visibleRows() const { return m_visibleRows; }
    int firstRow() const { return m_firstRow; }
    QScrollBar *scrollBar() const { return ScrollBar1; }
    QFileDialog *saveDialog() const { return SaveDialog1; }
    // Whether the window is maximized each time it is shown (tests of small windows turn it off).
    void setMaximizeOnShow(bool on) { m_maximizeOnShow = on; }

    // Draws the rows in view on `painter` (the canvas's paint event).
    void paintRows(QPainter &painter, const QRect &area);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void setUpMetrics();
    void ScrollBar1Change(int position);
    void FormMouseWheelDown();
    void FormMouseWheelUp();
    void mPrintClick();
    void SaveAsPdfClick();
    void AsciiText1Click();
    void TabDelimited1Click();
    void exportText(bool tabs);

    ReportState &m_state;
    core::Prompts &m_prompts;
    QMenuBar *m_menu;
    QAction *mExit;
    QAction *mPrint;
    QAction *mSaveAsPdf;
    QAction *AsciiText1;
    QAction *TabDelimited1;
    ReportCanvas *m_canvas;
    QScrollBar *ScrollBar1;
    QFileDialog *SaveDialog1;
    DrawMetrics m_metrics;
    int m_visibleRows = 0;
    int m_firstRow = 0;
    bool m_maximizeOnShow = true;
};

} // namespace reports
