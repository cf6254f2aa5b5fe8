// The e-mail dialog and the mail setup as a user meets them, over a real data directory and,
// where mail leaves, a real SMTP server on loopback or the system's "mailto:" handler.

#include "SmtpTestServer.h"
#include "support/ModalScript.h"

#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "data/Maintenance.h"
#include "mail/EMailSetupU.h"
#include "mail/EMailU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>

using testsupport::ModalScript;
namespace stdfs = std::filesystem;

// Stands in for the desktop's mail program: what QDesktopServices hands to "mailto:".
class UrlSink : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to the handler, kept in arrival order so the tests can count them and read
    // one by its index.
    QList<QUrl> urls;
public slots:
    // A slot, so QDesktopServices::setUrlHandler can call it by the name "open" for each "mailto:"
    // URL.
    void open(const QUrl &url) { urls.append(url); }
};

// Each private slot is one test: it builds a Program, lets a ModalScript act on the modal dialog
// while it is open, and then checks the captions, the prompts, the stored settings or what the
// server or the URL sink received.
class EMailWindowsTest : public QObject
{
    Q_OBJECT

    struct Program
    {
        // The data directory for the test. The supplied files are copied here, and the directory
        // is removed when the Program goes.
        QTemporaryDir dir;
        // Collects every message the code shows. The tests compare shown() with the exact texts,
        // so one unexpected prompt fails a check.
        core::ScriptedPrompts prompts;
        core::RecordingStatus status;
        // Counted by the callback handed to the DataStore. None of these tests reads it.
        int exits = 0;
        QList<int> helpTopics;
        std::unique_ptr<data::DataStore> store;

        // Each test gets a fresh copy of the supplied data, so saves in one test never reach
        // another test or the supplied files.
        Program()
        {
            // Copies every entry of the supplied data directory into the temporary one, keeping
            // the file names.
            for (auto &e : stdfs::directory_iterator(QUILLORY_SUPPLIED_DATA))
                stdfs::copy_file(e.path(),
                                 stdfs::path(dir.path().toStdString()) / e.path().filename());
            // The lambda captures this, so the Program must outlive the store. Declaring store
            // last makes it the first member destroyed.
            store = std::make_unique<data::DataStore>(dir.path(), prompts, [this] { ++exits; });
            store->startEngine();
            // Rebuilds the indexes on the copied tables after the engine starts, before any dialog
            // reads them.
            data::RebuildIndexes(*store, status, true);
        }
        // Closes whatever the store left open. Members are then destroyed in reverse order: store
        // goes before dir is removed.
        ~Program() { store->closeAll(); }
        // The settings record as stored now.
        data::Settings stored()
        {
            // Loading the record overwrites store->settings. The in-memory values are kept here
            // and put back, so this check shows the disk without disturbing what a test set in
            // memory.
            const data::Settings kept = store->settings;
            store->OpenQLR3A();
            store->LoadQLR3A();
            const data::Settings read = store->settings;
            // Closes the settings table again, so a later run of a dialog finds nothing left open
            // by this check.
            store->closeAll();
            store->settings = kept;
            return read;
        }
        // SMTP options that point a host without a port at the test server, with short timeouts so
        // a dead connection ends within seconds.
        mail::SmtpOptions smtp(int port)
        {
            mail::SmtpOptions o;
            o.defaultPort = port;
            o.connectTimeoutSeconds = 5;
            o.responseTimeoutSeconds = 10;
            return o;
        }
    };

    // Finds a line edit by its object name. findChild gives null when no child has that name, and
    // the calling test then crashes on it.
    static QLineEdit *box(QWidget *w, const char *name)
    {
        return w->findChild<QLineEdit *>(QLatin1String(name));
    }
    // Selecting all first makes the keys replace the box's current text, for example the stored
    // host shown on a second run, instead of adding to it.
    static void type(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }

private slots:
    void setupCaptionsAndEnter()
    {
        Program p;
        // The help callback only records each topic number it receives.
        TEMailSetup setup(*p.store, {}, [&](int t) { p.helpTopics << t; });
        ModalScript script;
        QStringList captions;
        QStringList focusAfterEnter;
        bool openAfterPasswordEnter = false;
        bool passwordShown = false;
        // The step runs once a window of class TEMailSetup is shown modally, while run() is still
        // waiting.
        script.then("TEMailSetup", [&](QWidget *w) {
            auto *form = w->findChild<QFormLayout *>();
            // Only rows whose label is a QLabel give a caption. Rows without a label item are
            // skipped by the null check.
            for (int row = 0; row < form->rowCount(); ++row)
                if (auto *l = qobject_cast<QLabel *>(
                        form->itemAt(row, QFormLayout::LabelRole)
                            ? form->itemAt(row, QFormLayout::LabelRole)->widget()
                            : nullptr))
                    captions << l->text();
            // The check box and the three buttons follow the form rows, in this order, in the
            // expected caption list.
            captions << w->findChild<QCheckBox *>(QStringLiteral("MailAuth"))->text();
            for (const char *name : {"BtnTest", "BtnSave", "BtnCancel"})
                captions << w->findChild<QPushButton *>(QLatin1String(name))->text();
            // Normal echo mode means the password is shown as typed, not masked.
            passwordShown = box(w, "MailPass")->echoMode() == QLineEdit::Normal;
            // Presses Return in each box and records which widget has focus afterwards. For
            // example, Return in MailAddr moves to MailName, while Return in MailPass leaves the
            // focus on MailPass.
            for (const char *name : {"MailHost", "MailID", "MailPass", "MailAddr", "MailName"}) {
                QLineEdit *e = box(w, name);
                e->setFocus();
                QTest::keyClick(e, Qt::Key_Return);
                focusAfterEnter << QApplication::focusWidget()->objectName();
            }
            // Read after all the Returns, so Return in the password box has not closed the dialog.
            openAfterPasswordEnter = w->isVisible();
            w->findChild<QPushButton *>(QStringLiteral("BtnHelp"))->click();
            // Cancel closes the dialog, which is what lets run() return.
            w->findChild<QPushButton *>(QStringLiteral("BtnCancel"))->click();
        });
        setup.run();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(setup.windowTitle(), QStringLiteral("EMail Setup"));
        QCOMPARE(captions, (QStringList{"Outgoing Mail Host", "Mail User ID", "Mail Password",
                                        "Sender's EMail Address", "Sender's Name",
                                        "Reply To Address", "Allow Authentication",
                                        "Send Test Message", "Save", "Cancel"}));
        // The password shows as typed.
        QVERIFY(passwordShown);
        // Enter moves on everywhere but in the password, where it does nothing.
        QCOMPARE(focusAfterEnter,
                 (QStringList{"MailID", "MailPass", "MailPass", "MailName", "MailReply"}));
        QVERIFY(openAfterPasswordEnter);
        // Exactly one help click was recorded, and it carried topic 655.
        QCOMPARE(p.helpTopics, QList<int>{655});
    }

    void setupSaveWritesAndCancelDoesNot()
    {
        Program p;
        TEMailSetup setup(*p.store, {}, {});
        ModalScript save;
        save.then("TEMailSetup", [&](QWidget *w) {
            // Blanks are typed around the host and the password. The checks below show both were
            // trimmed when stored, while the inner blank of the password was kept.
            type(box(w, "MailHost"), QStringLiteral("  smtp.example.com:587 "));
            type(box(w, "MailID"), QStringLiteral("clerk"));
            type(box(w, "MailPass"), QStringLiteral(" pass word "));
            type(box(w, "MailAddr"), QStringLiteral("office@example.com"));
            type(box(w, "MailName"), QStringLiteral("The Office"));
            type(box(w, "MailReply"), QStringLiteral("reply@example.com"));
            w->findChild<QCheckBox *>(QStringLiteral("MailAuth"))->setChecked(true);
            w->findChild<QPushButton *>(QStringLiteral("BtnSave"))->click();
        });
        setup.run();
        QVERIFY2(save.done(), qPrintable(save.failure()));
        // stored() reads the record back from disk, so these checks see what Save wrote, not the
        // dialog's memory.
        data::Settings s = p.stored();
        QCOMPARE(s.MailHost, QStringLiteral("smtp.example.com:587"));
        QCOMPARE(s.MailID, QStringLiteral("clerk"));
        QCOMPARE(s.MailPass, QStringLiteral("pass word"));
        QCOMPARE(s.MailAddr, QStringLiteral("office@example.com"));
        QCOMPARE(s.MailName, QStringLiteral("The Office"));
        QCOMPARE(s.MailReply, QStringLiteral("reply@example.com"));
        QVERIFY(s.MailAuth);

        ModalScript cancel;
        QString shownHost;
        // The second run opens with the saved values. Its edits are made and then cancelled.
        cancel.then("TEMailSetup", [&](QWidget *w) {
            shownHost = box(w, "MailHost")->text();
            type(box(w, "MailHost"), QStringLiteral("other.example.com"));
            w->findChild<QCheckBox *>(QStringLiteral("MailAuth"))->setChecked(false);
            w->findChild<QPushButton *>(QStringLiteral("BtnCancel"))->click();
        });
        setup.run();
        QVERIFY2(cancel.done(), qPrintable(cancel.failure()));
        // The box showed the saved host. After Cancel, both the disk and store->settings still
        // hold the saved host and authentication.
        QCOMPARE(shownHost, QStringLiteral("smtp.example.com:587"));
        QCOMPARE(p.stored().MailHost, QStringLiteral("smtp.example.com:587"));
        QCOMPARE(p.store->settings.MailHost, QStringLiteral("smtp.example.com:587"));
        QVERIFY(p.stored().MailAuth);
    }

    void setupSendsATestMessageWithoutSaving()
    {
        Program p;
        testsupport::SmtpTestServer server;
        QVERIFY(server.port() != 0);
        // The typed host has no port, so the connection goes to defaultPort, which is the test
        // server's port.
        TEMailSetup setup(*p.store, p.smtp(server.port()), {});
        ModalScript script;
        script.then("TEMailSetup", [&](QWidget *w) {
            type(box(w, "MailHost"), QStringLiteral("127.0.0.1"));
            type(box(w, "MailAddr"), QStringLiteral("office@example.com"));
            // The test message goes to the sender's address, the only recipient the server
            // reports.
            w->findChild<QPushButton *>(QStringLiteral("BtnTest"))->click();
            w->findChild<QPushButton *>(QStringLiteral("BtnCancel"))->click();
        });
        setup.run();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(p.prompts.shown(),
                 QStringList{"information: The test message to office@example.com was "
                             "accepted by 127.0.0.1."});
        const auto got = server.messages();
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].rcptTos, QStringList{"office@example.com"});
        // The host typed for the test was never saved: it is empty on disk and in memory.
        QCOMPARE(p.stored().MailHost, QString());
        QCOMPARE(p.store->settings.MailHost, QString());
    }

    // The dialog's captions; "To:" chooses among the recipients and takes no typing.
    void emailCaptions()
    {
        Program p;
        TEMailF dialog(*p.store);
        // The message carries two recipients, a subject and a body. The two recipients become the
        // entries of the To box.
        dialog.setMessage({{"a@example.org", "b@example.org"}, "S", "B"});
        ModalScript script;
        QStringList captions;
        bool toTypable = true;
        script.then("TEMailF", [&](QWidget *w) {
            auto *form = w->findChild<QFormLayout *>();
            for (int row = 0; row < form->rowCount(); ++row)
                if (auto *l = qobject_cast<QLabel *>(
                        form->itemAt(row, QFormLayout::LabelRole)->widget()))
                    captions << l->text();
            for (const char *name : {"BtnSend", "BtnCancel"})
                captions << w->findChild<QPushButton *>(QLatin1String(name))->text();
            // Read while the dialog is open. The count is checked after it has closed.
            toTypable = dialog.toBox()->isEditable();
            w->findChild<QPushButton *>(QStringLiteral("BtnCancel"))->click();
        });
        dialog.compose();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Email"));
        QCOMPARE(captions, (QStringList{"To:", "Subject:", "Send", "Cancel"}));
        QVERIFY(!toTypable);
        QCOMPARE(dialog.toBox()->count(), 2);
    }

    void composeSendsBySmtpAndStaysOpenOnFailure()
    {
        Program p;
        testsupport::SmtpTestServer server;
        QVERIFY(server.port() != 0);
        // Set only in memory. The dialog sends through these settings without any save.
        p.store->settings.MailHost = QStringLiteral("127.0.0.1");
        p.store->settings.MailAddr = QStringLiteral("office@example.com");
        TEMailF dialog(*p.store, p.smtp(server.port()));
        dialog.setMessage({{"a@example.org", "b@example.org"}, "Invoice 7", "Line 1\nLine 2"});
        // Index 1 is chosen before compose, yet the dialog opens showing the first recipient.
        dialog.toBox()->setCurrentIndex(1);

        ModalScript ok;
        QString firstShown;
        ok.then("TEMailF", [&](QWidget *w) {
            firstShown = dialog.toBox()->currentText();
            w->findChild<QPushButton *>(QStringLiteral("BtnSend"))->click();
        });
        dialog.compose();
        QVERIFY2(ok.done(), qPrintable(ok.failure()));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Email"));
        QCOMPARE(firstShown, QStringLiteral("a@example.org"));
        QVERIFY(dialog.sent());
        // Two messages arrived, one for each recipient, even though only one address was showing
        // in the box.
        QCOMPARE(server.messages().size(), 2);
        // The LF between the lines arrives as CR LF, and a final CR LF is added after the last
        // line.
        QCOMPARE(server.messages()[1].body, QStringLiteral("Line 1\r\nLine 2\r\n"));

        // A server that is not there: the error is shown, the dialog stays open, nothing sent.
        mail::SmtpOptions none = p.smtp(testsupport::ClosedPort());
        TEMailF failing(*p.store, none);
        failing.setMessage({{"a@example.org"}, "S", "B"});
        ModalScript fail;
        bool stillOpen = false;
        fail.then("TEMailF", [&](QWidget *w) {
            w->findChild<QPushButton *>(QStringLiteral("BtnSend"))->click();
            // Checked right after Send, before Cancel: a failed send leaves the dialog open.
            stillOpen = w->isVisible();
            w->findChild<QPushButton *>(QStringLiteral("BtnCancel"))->click();
        });
        failing.compose();
        QVERIFY2(fail.done(), qPrintable(fail.failure()));
        QVERIFY(stillOpen);
        QVERIFY(!failing.sent());
        // The connection error is the only prompt shown.
        QCOMPARE(p.prompts.shown().size(), 1);
        QVERIFY(p.prompts.shown()[0].contains(QStringLiteral("Step: connecting")));

        // Cancel sends nothing and leaves the flag clear, after a send that set it.
        ModalScript cancel;
        // The dialog being reused is the one whose earlier send set sent(). Opening it again and
        // cancelling clears the flag.
        cancel.then("TEMailF", [&](QWidget *w) {
            w->findChild<QPushButton *>(QStringLiteral("BtnCancel"))->click();
        });
        dialog.compose();
        QVERIFY2(cancel.done(), qPrintable(cancel.failure()));
        QVERIFY(!dialog.sent());
        QCOMPARE(server.messages().size(), 2);
    }

    void withoutAServerTheMailProgramGetsOneAddressPerRecipient()
    {
        Program p;
        // A host is set but there is no sender's address, so mail goes to the "mailto:" handler
        // instead of SMTP.
        p.store->settings.MailHost = QStringLiteral("smtp.example.com");
        UrlSink sink;
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &sink, "open");
        TEMailF dialog(*p.store);
        dialog.setMessage({{"a@example.org", "b@example.org"}, "Invoice 12 & more", "x\ny"});
        ModalScript script;
        script.then("TEMailF", [&](QWidget *w) {
            w->findChild<QPushButton *>(QStringLiteral("BtnSend"))->click();
        });
        dialog.compose();
        // Removed before any check. A failing QVERIFY returns at once, and sink would then be
        // destroyed while still registered.
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QVERIFY(!dialog.sent());
        QCOMPARE(sink.urls.size(), 2);
        // One URL for each recipient. In the subject "&" became "_" and the blanks became %20, and
        // the body's line feed became %0A.
        QCOMPARE(QString::fromLatin1(sink.urls[1].toEncoded()),
                 QStringLiteral("mailto:b@example.org?subject=Invoice%2012%20_%20more&body=x%0Ay"));

        // Sent without showing: the same pass on what the caller set.
        dialog.setMessage({{"c@example.org"}, "S", "B"});
        sink.urls.clear();
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &sink, "open");
        // send() without compose uses the message set just above and reports that it was handed to
        // the mail program.
        QCOMPARE(dialog.send(), mail::MailSender::Outcome::HandedToMailProgram);
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QCOMPARE(sink.urls.size(), 1);
        // The "mailto:" path showed no prompt in either pass.
        QVERIFY(p.prompts.shown().isEmpty());
    }
};

// Creates the application object and runs every private slot as a test.
QTEST_MAIN(EMailWindowsTest)
#include "EMailWindowsTest.moc"
