// The modal-window script helper: a window that does not close must end the test with a
// failure within the time limit, whatever it does when asked to close.

#include "support/ModalScript.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace {

// A dialog that ignores Cancel and Escape, as an editor with a refusal loop would.
class Stubborn : public QDialog
{
public:
    Stubborn() { setObjectName(QStringLiteral("Stubborn")); }
    void reject() override {}
};

} // namespace

class ModalScriptTest : public QObject
{
    Q_OBJECT
private slots:
    void windowLeftOpenByTheLastStepFails_data()
    {
        QTest::addColumn<bool>("withStep");
        QTest::newRow("acted on by the last step") << true;
        QTest::newRow("no step for it") << false;
    }
    void windowLeftOpenByTheLastStepFails()
    {
        QFETCH(bool, withStep);
        Stubborn dialog;
        testsupport::ModalScript script(200);
        if (withStep)
            script.then("Stubborn", [](QWidget *) {});
        // Should the script not end it, this test must not hang either.
        QTimer::singleShot(8000, &dialog, &QWidget::hide);
        QElapsedTimer clock;
        clock.start();
        dialog.exec();
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(!script.done());
        QVERIFY2(script.failure().contains(withStep ? QStringLiteral("still open")
                                                    : QStringLiteral("unexpected")),
                 qPrintable(script.failure()));
    }

    void stepThatClosesTheWindowSucceeds()
    {
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("Plain"));
        testsupport::ModalScript script(2000);
        script.then("Plain", [](QWidget *w) { static_cast<QDialog *>(w)->accept(); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY2(script.done(), qPrintable(script.failure()));
    }

    void windowThatNeverComesFails()
    {
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("Other"));
        testsupport::ModalScript script(200);
        script.then("Expected", [](QWidget *) {});
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(script.failure().contains(QStringLiteral("timed out waiting for Expected")));
    }
};

QTEST_MAIN(ModalScriptTest)
#include "ModalScriptTest.moc"
