// The report viewer and the date-span dialog, driven through their widgets offscreen.

#include "support/ModalScript.h"
#include "support/Mounts.h"

#include "core/Clock.h"
#include "core/Dates.h"
#include "core/Prompts.h"
#include "reports/DateSpanU.h"
#include "reports/RecordingDevice.h"
#include "reports/ReportState.h"
#include "reports/ReportU.h"
#include "reports/RptUtil.h"

#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include <cstring>

using namespace reports;
using testsupport::ModalScript;

class ViewerWindowsTest : public QObject
{
    Q_OBJECT

private:
    // Shared by every slot and rebuilt by init before each one. makeScript fills it, and the
    // viewers and the date-span dialog read it and change it.
    ReportState state;
    core::ScriptedPrompts prompts;
    // The printer the report state points to. Clearing `present` makes printing report that there
    // is no printer.
    RecordingPrinter printer;

    // Starts a report `width` columns wide and adds `rows` rows. Row i holds its number in cell 0
    // and the word Total in cell 1, which export as "      0   Total".
    void makeScript(int rows, int width = 60)
    {
        state.width = width;
        state.cells = 4;
        state.printer = &printer;
        state.reportFont = QFont(QStringLiteral("DejaVu Sans Mono"), 10);
        StartReport(state, prompts);
        for (int i = 0; i < rows; ++i) {
            AddRow(state);
            state.script.setCell(i, 0, QStringLiteral("R07") + QString::number(i));
            state.script.setCell(i, 1, QStringLiteral("L10Total"));
        }
        // Whatever StartReport showed is cleared, so later checks on shown() count only the test's
        // own prompts.
        prompts.clear();
    }

    // Resizes the viewer so that exactly `rows` rows are visible.
    void showRows(TReportF &viewer, int rows)
    {
        // The viewer is kept from maximising so that the sizes set below hold.
        viewer.setMaximizeOnShow(false);
        viewer.resize(700, 400);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        const int lh = viewer.metrics().lineHeight;
        QVERIFY(lh > 0);
        const int canvas = viewer.findChild<QWidget *>(QStringLiteral("reportCanvas"))->height();
        // The canvas needs rows x lineHeight plus half a line: with a line height of 16 and 40
        // rows that is 648 pixels. The window grows or shrinks by the canvas's shortfall.
        viewer.resize(700, viewer.height() + rows * lh + lh / 2 - canvas);
        // QTRY_COMPARE keeps polling, because the resize reaches the viewer through the event
        // loop.
        QTRY_COMPARE(viewer.visibleRows(), rows);
    }

    void wheel(QWidget *w, int dy)
    {
        // Only the angle delta is set. 120 is one standard wheel notch, and a negative value
        // scrolls down.
        QWheelEvent e(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, dy),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }

    // Scripts the modal dialogs in the order they open: the save dialog, then the overwrite
    // question if one is expected, then the save dialog again when overwriting is declined. It
    // returns what the file holds afterwards, or "(no file)".
    QByteArray exportWith(TReportF &viewer, const char *action, const QString &file,
                          bool expectOverwrite, bool overwrite)
    {
        ModalScript script;
        script.then("SaveDialog1", [file](QWidget *w) {
            auto *dialog = static_cast<QFileDialog *>(w);
            // Typed as a user would: the dialog reads the name box when it accepts.
            dialog->setDirectory(QFileInfo(file).absolutePath());
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
                ->setText(QFileInfo(file).fileName());
            QMetaObject::invokeMethod(dialog, "accept");
        });
        if (expectOverwrite)
            script.then("QMessageBox", [overwrite](QWidget *w) {
                auto *box = static_cast<QMessageBox *>(w);
                box->button(overwrite ? QMessageBox::Yes : QMessageBox::No)->click();
            });
        // A declined overwrite leaves the save dialog up for another name, and this step rejects
        // it.
        if (expectOverwrite && !overwrite)
            script.then("SaveDialog1", [](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
        viewer.findChild<QAction *>(QLatin1String(action))->trigger();
        // QVERIFY2 returns from the function that holds it on failure. Wrapping it in a lambda
        // lets it return void while exportWith still returns its bytes.
        [&] { QVERIFY2(script.done(), qPrintable(script.failure())); }();
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
    }

private slots:
    void init()
    {
        state = ReportState();
        // Dates are pinned to the M/d/yy format.
        state.locale = core::Locale::pinned(QStringLiteral("M/d/yy"), u'.');
        prompts.clear();
    }

    void shortScriptShowsEveryRowWithoutScrollBar()
    {
        makeScript(5);
        TReportF viewer(state, prompts);
        showRows(viewer, 40);
        // Five rows fit in forty, so there is nothing to scroll.
        QVERIFY(!viewer.scrollBar()->isEnabled());
        QCOMPARE(viewer.firstRow(), 0);
        QCOMPARE(viewer.windowTitle(), QStringLiteral("Report"));
    }

    void scrollRangeAndWheel()
    {
        makeScript(100);
        TReportF viewer(state, prompts);
        showRows(viewer, 40);
        QScrollBar *bar = viewer.scrollBar();
        QVERIFY(bar->isEnabled());
        QCOMPARE(bar->minimum(), 0);
        // The scroll range runs from 0 to 100 - 40 = 60, the page step is 40 - 1 = 39, and one
        // step is one row.
        QCOMPARE(bar->maximum(), 60);
        QCOMPARE(bar->pageStep(), 39);
        QCOMPARE(bar->singleStep(), 1);

        wheel(&viewer, -120);
        QCOMPARE(viewer.firstRow(), 1);
        wheel(&viewer, -360); // one row per step whatever the distance
        QCOMPARE(viewer.firstRow(), 2);
        wheel(&viewer, 120);
        wheel(&viewer, 120);
        // Three steps up from row 2 stop at 0.
        wheel(&viewer, 120); // at the top already
        QCOMPARE(viewer.firstRow(), 0);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(viewer.firstRow(), 39);
        bar->setValue(60);
        QCOMPARE(viewer.firstRow(), 60);
        // From row 60, forty visible rows end at row 99, the last one.
        QCOMPARE(viewer.firstRow() + viewer.visibleRows() - 1, 99);
        wheel(&viewer, -120); // at the bottom already
        QCOMPARE(viewer.firstRow(), 60);

        // Over the rows or over the scroll bar itself, a wheel step is one row.
        bar->setValue(10);
        wheel(viewer.findChild<QWidget *>(QStringLiteral("reportCanvas")), -120);
        QCOMPARE(viewer.firstRow(), 11);
        wheel(bar, -120);
        QCOMPARE(viewer.firstRow(), 12);
        wheel(bar, 240);
        QCOMPARE(viewer.firstRow(), 11);
    }

    void wideReportShrinksTheScreenFont()
    {
        makeScript(3, 85);
        // At 14 points, 85 columns do not fit in a 900-pixel window.
        state.reportFont.setPointSize(14);
        TReportF viewer(state, prompts);
        viewer.setMaximizeOnShow(false);
        viewer.resize(900, 300);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        const int usable = viewer.metrics().usableWidth;
        auto widthAt = [](int points) {
            QFont f(QStringLiteral("DejaVu Sans Mono"), points);
            // The width of the report in a given size: 85 times the advance of one character.
            return 85 * QFontMetrics(f).horizontalAdvance(u'B');
        };
        const int points = viewer.metrics().font.pointSize();
        QVERIFY2(points < 14, qPrintable(QString::number(points)));
        QVERIFY(widthAt(points) <= usable);
        QVERIFY(widthAt(points + 1) > usable); // one point at a time: the largest that fits

        viewer.resize(250, 300);
        // No size fits in 250 pixels, so the font stops at the floor and the report stays wider
        // than the window.
        QTRY_COMPARE(viewer.metrics().font.pointSize(), kScreenFloorPoints);
        QVERIFY(85 * viewer.metrics().columnWidth > viewer.metrics().usableWidth);
    }

    void exportsPaddedAndTabbedTextAndAsksBeforeOverwriting()
    {
        makeScript(2);
        // The row holding EJECT and the image row each export as an empty line, which explains the
        // two trailing CR LF pairs.
        AddRow(state);
        state.script.setCell(2, 0, QStringLiteral("EJECT"));
        AddRow(state);
        state.script.setCell(3, 0, QStringLiteral("IL01logo.bmp"));
        state.script.setAttribute(3, QStringLiteral("S 1.00 1.00"));
        TReportF viewer(state, prompts);
        viewer.show();
        QTemporaryDir dir;
        // Kept so that the check at the end proves exporting leaves the working directory
        // unchanged.
        const QString cwd = QDir::currentPath();

        const QString text = dir.filePath(QStringLiteral("r.txt"));
        QCOMPARE(exportWith(viewer, "AsciiText1", text, false, false),
                 QByteArray("      0   Total\r\n      1   Total\r\n\r\n\r\n"));
        QCOMPARE(viewer.saveDialog()->windowTitle(), QStringLiteral("Export Report"));
        // The save dialog is titled "Export Report". The padded text defaults to the txt suffix
        // and the tab-delimited text to asc.
        QCOMPARE(viewer.saveDialog()->defaultSuffix(), QStringLiteral("txt"));

        const QString tabbed = dir.filePath(QStringLiteral("r.asc"));
        QCOMPARE(exportWith(viewer, "TabDelimited1", tabbed, false, false),
                 QByteArray("0\tTotal\r\n1\tTotal\r\n\r\n\r\n"));
        QCOMPARE(viewer.saveDialog()->defaultSuffix(), QStringLiteral("asc"));

        // Over the padded file: declined keeps it, accepted writes it anew.
        const QByteArray padded = exportWith(viewer, "AsciiText1", text, true, true);
        // Overwrite declined: the file keeps the padded text that was written just before.
        QCOMPARE(exportWith(viewer, "TabDelimited1", text, true, false), padded);
        QCOMPARE(exportWith(viewer, "TabDelimited1", text, true, true),
                 QByteArray("0\tTotal\r\n1\tTotal\r\n\r\n\r\n"));
        QCOMPARE(QDir::currentPath(), cwd);
        QVERIFY(prompts.shown().isEmpty());
    }

    void cancelledExportWritesNothing()
    {
        makeScript(2);
        TReportF viewer(state, prompts);
        viewer.show();
        QTemporaryDir dir;
        ModalScript script;
        script.then("SaveDialog1", [&](QWidget *w) {
            // A name is chosen but the dialog is rejected, so no file may appear.
            static_cast<QFileDialog *>(w)->selectFile(dir.filePath(QStringLiteral("x.txt")));
            static_cast<QDialog *>(w)->reject();
        });
        viewer.findChild<QAction *>(QStringLiteral("AsciiText1"))->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        QVERIFY(prompts.shown().isEmpty());
    }

    void exportRefusesAFolderThatDoesNotExist()
    {
        makeScript(2);
        TReportF viewer(state, prompts);
        viewer.show();
        QTemporaryDir dir;
        ModalScript script;
        script.then("SaveDialog1", [&](QWidget *w) {
            auto *dialog = static_cast<QFileDialog *>(w);
            dialog->setDirectory(dir.path());
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
                ->setText(QStringLiteral("nosuch/r.txt"));
            // Queued, so this step returns before the dialog handles the accept and raises its
            // message box, which the next step then answers.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        script.then("QMessageBox", [&](QWidget *w) {
            auto *box = static_cast<QMessageBox *>(w);
            QVERIFY(box->text().contains(QStringLiteral("Directory not found")));
            box->button(QMessageBox::Ok)->click();
        });
        // The dialog stays for another name.
        script.then("SaveDialog1", [](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
        viewer.findChild<QAction *>(QStringLiteral("AsciiText1"))->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        // The missing folder is not created.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("nosuch"))));
        QVERIFY(prompts.shown().isEmpty());
    }

    // A folder that cannot be written, and a disk that fills up half-way: "Unable to save to: "
    // and the name; a file already there keeps its old text.
    void exportThatCannotBeWrittenSaysSo()
    {
        // 4,000 rows make the export large enough to outgrow the 64 KB disk mounted below.
        makeScript(4000);
        TReportF viewer(state, prompts);
        viewer.show();
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(folder));
        const QString name = folder + QStringLiteral("/r.txt");
        {
            testsupport::Mounts mounts(folder.toStdString());
            // A non-zero result is an errno value; where a read-only bind cannot be made, the test
            // is skipped rather than failed.
            if (const int err = mounts.bindReadOnly())
                QSKIP(qPrintable(QStringLiteral("cannot mount read-only here: ") +
                                 QString::fromLocal8Bit(strerror(err))));
            // Nothing can be created in a read-only folder, so no file exists afterwards.
            QCOMPARE(exportWith(viewer, "AsciiText1", name, false, false), QByteArray("(no file)"));
            QCOMPARE(prompts.shown(),
                     QStringList{QStringLiteral("information: Unable to save to: ") + name});
        }
        prompts.clear();
        {
            testsupport::Mounts mounts(folder.toStdString());
            if (const int err = mounts.tmpfs(64 * 1024))
                QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here: ") +
                                 QString::fromLocal8Bit(strerror(err))));
            QFile old(name);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old text\r\n");
            old.close();
            // 4,000 rows of 15 characters and CR LF do not fit in 64 KB.
            QCOMPARE(exportWith(viewer, "AsciiText1", name, true, true), QByteArray("old text\r\n"));
            QCOMPARE(prompts.shown(),
                     QStringList{QStringLiteral("information: Unable to save to: ") + name});
            // Hidden files are listed too: no partial or temporary file is left beside r.txt.
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"r.txt"});
        }
    }

    void anEmptyReportIsNotShown()
    {
        makeScript(0);
        state.titleLines = {QStringLiteral("Nothing")};
        TReportF viewer(state, prompts);
        {
            // No step: a viewer that opens anyway is closed and fails the test.
            ModalScript none(2000);
            // With no rows, showReport returns false and opens no window.
            QVERIFY(!viewer.showReport());
            QVERIFY2(none.done(), qPrintable(none.failure()));
        }
        QVERIFY(!viewer.isVisible());
        // The title lines are cleared even when no viewer is shown.
        QVERIFY(state.titleLines.isEmpty());

        makeScript(3);
        state.titleLines = {QStringLiteral("Something")};
        ModalScript script;
        script.then("TReportF", [&](QWidget *w) {
            QCOMPARE(static_cast<TReportF *>(w)->visibleRows() > 0, true);
            // The viewer runs modally, so it is closed through its own exit action.
            w->findChild<QAction *>(QStringLiteral("mExit"))->trigger();
        });
        QVERIFY(viewer.showReport());
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QVERIFY(state.titleLines.isEmpty());
        // Showing the report clears the title lines but keeps the rows.
        QCOMPARE(state.script.rowCount(), 3);
    }

    void printWithoutPrinterSaysSo()
    {
        makeScript(2);
        // With `present` cleared, Print shows a single prompt saying that no printer is installed.
        printer.present = false;
        TReportF viewer(state, prompts);
        viewer.show();
        viewer.findChild<QAction *>(QStringLiteral("mPrint"))->trigger();
        QCOMPARE(prompts.shown().size(), 1);
        QVERIFY(prompts.shown().first().contains(QStringLiteral("No printer is installed")));
    }

    void dateSpanPeriod()
    {
        // The clock is pinned to 20 May 2024 for this test, so MonthSpan sets the period to 1 May
        // through 31 May.
        core::ScopedClock clock(QDate(2024, 5, 20));
        TDateSpan dialog(state, prompts);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("DateSpan"));
        QCOMPARE(dialog.Label1->text(), QStringLiteral("Print Beginning:"));
        QCOMPARE(dialog.Label2->text(), QStringLiteral("Ending:"));
        MonthSpan(state);
        const double may1 = core::dayFromDate(QDate(2024, 5, 1));

        // Start after end is refused and the dialog stays; equal dates are accepted.
        ModalScript script;
        script.then("TDateSpan", [&](QWidget *) {
            QCOMPARE(dialog.DateTimePicker1->date(), QDate(2024, 5, 1));
            QCOMPARE(dialog.DateTimePicker2->date(), QDate(2024, 5, 31));
            // The flag is already set while the dialog is open, and only an accepted OK clears it.
            QVERIFY(state.cancelled);
            dialog.DateTimePicker1->setDate(QDate(2024, 6, 2));
            dialog.DateTimePicker2->setDate(QDate(2024, 6, 1));
            dialog.LMDBOK->click();
            QVERIFY(dialog.isVisible());
            // An end before the start is refused with this message, and the dialog stays open.
            QCOMPARE(prompts.shown(),
                     QStringList{QStringLiteral("information: Ending Date must be greater than "
                                                "or equal to Starting Date.")});
            // Equal dates are accepted: both become 2 June.
            dialog.DateTimePicker2->setDate(QDate(2024, 6, 2));
            dialog.LMDBOK->click();
        });
        QVERIFY(dialog.runPeriod());
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QVERIFY(!state.cancelled);
        QCOMPARE(core::dateFromDay(state.startDate), QDate(2024, 6, 2));
        QCOMPARE(core::dateFromDay(state.endDate), QDate(2024, 6, 2));

        // Cancel takes the changed dates but leaves the flag set; closing keeps the old ones.
        ModalScript cancel;
        cancel.then("TDateSpan", [&](QWidget *) {
            dialog.DateTimePicker1->setDate(QDate(2024, 5, 1));
            dialog.LMDBCancel->click();
        });
        QVERIFY(!dialog.runPeriod());
        QVERIFY(state.cancelled);
        // The start moves from 2 June back to the 1 May chosen before Cancel.
        QCOMPARE(state.startDate, may1);
        ModalScript close;
        close.then("TDateSpan", [&](QWidget *) {
            dialog.DateTimePicker1->setDate(QDate(2020, 1, 1));
            dialog.close();
        });
        // The flag is cleared first, so the check after closing shows that closing sets it again.
        state.cancelled = false;
        QVERIFY(!dialog.runPeriod());
        QVERIFY(state.cancelled);
        QCOMPARE(state.startDate, may1);

        // A span refused by OK is not taken: closing the window then keeps the old dates.
        const double end = state.endDate;
        ModalScript refused;
        refused.then("TDateSpan", [&](QWidget *) {
            dialog.DateTimePicker1->setDate(QDate(2024, 7, 2));
            dialog.DateTimePicker2->setDate(QDate(2024, 7, 1));
            dialog.LMDBOK->click();
            QVERIFY(dialog.isVisible());
            dialog.close();
        });
        QVERIFY(!dialog.runPeriod());
        QVERIFY2(refused.done(), qPrintable(refused.failure()));
        QVERIFY(state.cancelled);
        QCOMPARE(state.startDate, may1);
        QCOMPARE(state.endDate, end);
    }

    void dateSpanSingleDate()
    {
        TDateSpan dialog(state, prompts);
        state.startDate = core::dayFromDate(QDate(2024, 5, 20));
        // The end date comes before the start, but no refusal follows, because a single date is
        // never compared with it.
        state.endDate = core::dayFromDate(QDate(2020, 1, 1)); // never compared
        ModalScript script;
        script.then("TDateSpan", [&](QWidget *) {
            // In single-date mode the second picker and its label are hidden, and the label text
            // and window title come from the arguments.
            QVERIFY(dialog.DateTimePicker2->isHidden());
            QVERIFY(dialog.Label2->isHidden());
            QCOMPARE(dialog.Label1->text(), QStringLiteral("Delete If No Order After"));
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Delete Customers"));
            dialog.LMDBOK->click();
        });
        QVERIFY(dialog.runSingleDate(QStringLiteral("Delete If No Order After"),
                                     QStringLiteral("Delete Customers")));
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QVERIFY(prompts.shown().isEmpty());
        QCOMPARE(core::dateFromDay(state.startDate), QDate(2024, 5, 20));
        // After the run, the dialog is back in period form: the second picker shows again, with
        // the default label and title.
        QVERIFY(!dialog.DateTimePicker2->isHidden());
        QCOMPARE(dialog.Label1->text(), QStringLiteral("Print Beginning"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Date Span"));
    }
};

// Creates the application object and runs each private slot as a test, calling init before each
// one.
QTEST_MAIN(ViewerWindowsTest)
#include "ViewerWindowsTest.moc"
