// "Process Credit Card" and the card dialog as a user meets them, against tools/cardsim running
// as a separate process on a card folder in a temporary directory. The exchange waits on a
// clock of the test's own, so the minutes of a time-out pass in a moment, while cardsim works
// in real time beside it.

#include "masters/MasterRecords.h"
#include "support/ModalScript.h"

#include "core/Clock.h"
#include "core/Dates.h"
#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "data/Maintenance.h"
#include "invoicing/CardRecords.h"
#include "invoicing/CardSubmit.h"
#include "invoicing/ChargeitU.h"
#include "invoicing/InvoiceStore.h"
#include "masters/MoneyBox.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <utility>

using invoicing::CurrentInvoice;
using testsupport::ModalScript;

namespace {

// Drives ProcessCard and the TChargeit dialog end to end. Program copies the supplied data into a
// temporary directory, adds a customer with an address and ZIP, creates a card folder and builds
// the dialog with FastWaits installed; it can also start cardsim as a child process that watches
// that folder and journals each request. Each test runs ProcessCard under a ModalScript whose step
// types into the dialog and submits or cancels. It then checks the invoice, the recorded prompts,
// cardsim's journal and the files left in the card folder, while FastWaits advances the exchange's
// clock by each full wait.
const QString kCard = QStringLiteral("4111111111111111");
// Both values are searched for in every stored file at the end of the approved sale, and the
// four-digit code fills the security box to its limit.
const QString kSecurityCode = QStringLiteral("8642");

// The clock of the exchange: every wait adds its time to the clock at once and lets a fiftieth
// of it pass in real time (or `realMs`), with the event loop running, so cardsim can act. The
// busy state is the real one. `during` runs once inside the first wait, while the dialog waits.
class FastWaits final : public WindowWaits
{
public:
    using WindowWaits::WindowWaits;

    // Simulated milliseconds since the waits were created; the exchange reads only this, never
    // real time.
    qint64 clock = 0;
    // At -1 each wait passes a fiftieth of its length in real time, at least 1 ms, so a 1500 ms
    // look takes 30 ms. The time-out tests set 1 so that their many looks finish quickly.
    int realMs = -1;
    std::function<void()> during;

    qint64 now() override { return clock; }
    void wait(int ms) override
    {
        clock += ms;
        // std::exchange empties during before the timer is set, so the callback runs only once.
        // The 5 ms single shot is delivered from within the real wait that follows, while the
        // exchange is busy.
        if (during) QTimer::singleShot(5, [f = std::exchange(during, {})] { f(); });
        WindowWaits::wait(realMs >= 0 ? realMs : std::max(1, ms / 50));
    }
};

} // namespace

class ChargeitTest : public QObject
{
    Q_OBJECT

    struct Program
    {
        // The whole data directory, card folder and journal included; it is removed with the
        // Program.
        QTemporaryDir dir;
        QString cards;
        core::ScriptedPrompts prompts;
        core::RecordingStatus status;
        std::unique_ptr<data::DataStore> store;
        std::unique_ptr<TChargeit> dialog;
        std::unique_ptr<FastWaits> waits;
        QList<int> helpTopics;
        // Members are destroyed in reverse order, so context goes before the dialog and store it
        // refers to.
        std::unique_ptr<ChargeContext> context;
        QProcess cardsim;
        QString journal;

        Program()
        {
            namespace stdfs = std::filesystem;
            // Each test works on its own copy of the supplied data.
            for (auto &e : stdfs::directory_iterator(QUILLORY_SUPPLIED_DATA))
                stdfs::copy_file(e.path(),
                                 stdfs::path(dir.path().toStdString()) / e.path().filename());
            cards = dir.filePath(QStringLiteral("cards"));
            QDir().mkpath(cards);
            journal = dir.filePath(QStringLiteral("cardsim.journal"));
            store = std::make_unique<data::DataStore>(dir.path(), prompts, [] {});
            // Pinned to M/d/yy and a dot decimal, so dates and amounts match the expected strings
            // whatever the host locale is.
            store->locale = core::Locale::pinned(QStringLiteral("M/d/yy"), u'.');
            store->startEngine();
            data::RebuildIndexes(*store, status, true);
            store->settings.Charge = true;
            // Card processing is switched on, and the folder is given with a trailing slash as the
            // exchange expects.
            store->settings.ChargeDir = cards + QLatin1Char('/');
            store->OpenCUST6();
            // Customer 5 matches invoice123's CuNo. The street address is set on the buffer and
            // stored, so the dialog can prefill it.
            testsupport::addCustomer(*store, 5, QStringLiteral("Marsh"), 1,
                                     QStringLiteral("02134"));
            store->customer.addr1 = QStringLiteral("4 Quay Street");
            store->StoreCUST6();
            // The customer buffer is cleared so tests can check that the dialog leaves it as it
            // found it.
            store->customer = {};
            dialog = std::make_unique<TChargeit>(*store);
            waits = std::make_unique<FastWaits>(dialog.get());
            dialog->setWaits(waits.get());
            // The help callback records each topic requested, for the test with card processing
            // off.
            context.reset(new ChargeContext{*store, *dialog, [this](int t) { helpTopics << t; }});
        }
        ~Program()
        {
            // A cardsim still running is killed, so it never outlives the test that started it.
            if (cardsim.state() != QProcess::NotRunning) {
                cardsim.kill();
                cardsim.waitForFinished(5000);
            }
            store->closeAll();
        }
        // Starts cardsim on the card folder with `options`, once it is looking.
        bool startCardsim(const QStringList &options = {})
        {
            cardsim.start(QStringLiteral(CARDSIM),
                          QStringList{cards, QStringLiteral("--poll"), QStringLiteral("5"),
                                      QStringLiteral("--journal"), journal} +
                              options);
            // True only once cardsim has started and printed its "cardsim: watching" line, so no
            // request is written before it is looking.
            return cardsim.waitForStarted(10000) && cardsim.waitForReadyRead(10000) &&
                   cardsim.readAllStandardOutput().startsWith("cardsim: watching");
        }
        QStringList journalLines() const
        {
            QFile f(journal);
            if (!f.open(QIODevice::ReadOnly)) return {};
            // A missing journal gives an empty list, which is the expectation when nothing was
            // sent.
            return QString::fromLatin1(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        }
        QStringList cardFiles() const { return QDir(cards).entryList(QDir::Files); }
    };

    // Invoice 123 of customer 5: two bolts at 12.50, 5.00 paid: 20.00 due.
    static CurrentInvoice invoice123()
    {
        CurrentInvoice invoice;
        invoice.header.IvNo = 123;
        invoice.header.CuNo = 5;
        invoice.header.IDate = core::dayFromDate(QDate(2025, 9, 8));
        invoice.header.REM = QStringLiteral("Deliver Monday");
        invoicing::ItemRow row;
        row[invoicing::kProductId] = QStringLiteral("BOLT");
        row[invoicing::kQuantity] = QStringLiteral("     2.00");
        row[invoicing::kUnitPrice] = QStringLiteral("   12.50");
        row[invoicing::kLine1Flag] = QStringLiteral("f");
        row[invoicing::kLine2Flag] = QStringLiteral("f");
        invoice.items.push_back(row);
        // 2 × 12.50 − 5.00 paid leaves 20.00, the amount the dialog is expected to prefill.
        invoice.payments.push_back({QStringLiteral("9/8/25"), QStringLiteral("      5.00")});
        return invoice;
    }

    static void type(QLineEdit *e, const QString &text)
    {
        // Select all first so that the typed text replaces what the box already holds instead of
        // being inserted into it.
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Types a card into the dialog (the amount as prefilled unless `amount` is given) and
    // presses "Submit".
    static void submitCard(QWidget *w, const QString &amount = {})
    {
        auto *d = static_cast<TChargeit *>(w);
        if (!amount.isEmpty()) type(d->amountBox(), amount);
        type(d->cardNumberBox(), kCard);
        // Typed without a slash: the expiry box shows its own "  /  " mask.
        type(d->expiryBox(), QStringLiteral("0927"));
        type(d->securityCodeBox(), kSecurityCode);
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
    }
    // Runs "Process Credit Card" with `step` acting on the dialog.
    static bool process(Program &p, CurrentInvoice &invoice,
                        const std::function<void(QWidget *)> &step)
    {
        // The step runs when the TChargeit dialog comes up modally inside ProcessCard.
        ModalScript script;
        script.then("TChargeit", step);
        const bool changed = ProcessCard(*p.context, invoice);
        if (!script.done()) qWarning("modal script: %s", qPrintable(script.failure()));
        // True only when ProcessCard reports a change and the scripted step actually ran; a missed
        // step is logged with its reason.
        return changed && script.done();
    }
    static void verifyCardCleared(const Program &p)
    {
        // After the dialog the card number, expiry and security code must be empty, the expiry's
        // mask slash aside, with no undo history, so the typed card cannot be recovered with undo.
        for (QLineEdit *e :
             {p.dialog->cardNumberBox(), p.dialog->expiryBox(), p.dialog->securityCodeBox()}) {
            QVERIFY2(e->text().remove(u'/').isEmpty(), qPrintable(e->objectName()));
            QVERIFY2(!e->isUndoAvailable(), qPrintable(e->objectName()));
        }
        QCOMPARE(p.dialog->expiryBox()->displayText(), QStringLiteral("  /  "));
    }

private slots:
    void captionsLimitsAndPrefill()
    {
        Program p;
        CurrentInvoice invoice = invoice123();
        QStringList captions;
        QString focus, amount, address, zip, number, expiry;
        int cardLimit = 0, codeLimit = 0, zipLimit = 0, numberLimit = 0;
        const bool changed = process(p, invoice, [&](QWidget *w) {
            auto *d = static_cast<TChargeit *>(w);
            QCOMPARE(w->windowTitle(), QStringLiteral("Credit Card Processing"));
            auto *form = w->findChild<QFormLayout *>();
            // Collects the caption of every form row in order.
            for (int row = 0; row < form->rowCount(); ++row)
                captions << qobject_cast<QLabel *>(
                                form->itemAt(row, QFormLayout::LabelRole)->widget())
                                ->text();
            focus =
                QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            amount = d->amountBox()->text();
            address = d->addressBox()->text();
            zip = d->zipBox()->text();
            number = d->invoiceBox()->text();
            expiry = d->expiryBox()->displayText();
            cardLimit = d->cardNumberBox()->maxLength();
            codeLimit = d->securityCodeBox()->maxLength();
            zipLimit = d->zipBox()->maxLength();
            numberLimit = d->invoiceBox()->maxLength();
            // Enter moves from box to box and submits nothing.
            QTest::keyClick(d->amountBox(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), d->cardNumberBox());
            type(d->cardNumberBox(), kCard);
            // Cancelling after typing a card must still clear it and add nothing.
            QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        });
        QVERIFY(!changed);
        QCOMPARE(captions, QStringList({"Amount:", "Card Number:", "Expiration  MM/YY",
                                        "Security Code:", "Address", "Zip Code", "Invoice #"}));
        QCOMPARE(focus, QStringLiteral("Amount"));
        // The balance, 20.00, right-aligned to ten characters.
        QCOMPARE(amount, QStringLiteral("     20.00"));
        QCOMPARE(address, QStringLiteral("4 Quay Street"));
        QCOMPARE(zip, QStringLiteral("02134"));
        QCOMPARE(number, QStringLiteral("123"));
        QCOMPARE(expiry, QStringLiteral("  /  "));
        // Box limits: 19 for the card number, 4 for the security code, 9 for the ZIP and 6 for the
        // invoice number.
        QCOMPARE(cardLimit, 19);
        QCOMPARE(codeLimit, 4);
        QCOMPARE(zipLimit, 9);
        QCOMPARE(numberLimit, 6);
        QCOMPARE(invoice.payments.size(), size_t(1));
        QVERIFY(p.prompts.shown().isEmpty());
        QVERIFY(p.cardFiles().isEmpty());
        verifyCardCleared(p);
        QCOMPARE(p.dialog->result().answer, QString());
        QCOMPARE(p.store->customer.cuno, 0); // the customer buffer as it was

        // A ZIP+4 with its hyphen is shown without it rather than cut to nine places.
        QVERIFY(invoicing::FindCustomer(*p.store, 5));
        p.store->customer.zip = QStringLiteral("02134-1234");
        p.store->StoreCUST6();
        // Closing the window counts as a cancel.
        process(p, invoice, [&](QWidget *w) {
            zip = static_cast<TChargeit *>(w)->zipBox()->text();
            w->close();
        });
        QCOMPARE(zip, QStringLiteral("021341234"));
    }

    void helpWhenCardProcessingIsOff()
    {
        Program p;
        p.store->settings.Charge = false;
        CurrentInvoice invoice = invoice123();
        // No step is scripted for the dialog, since it must not come up when card processing is
        // off.
        ModalScript script;
        QVERIFY(!ProcessCard(*p.context, invoice));
        QVERIFY2(script.done(), qPrintable(script.failure()));
        // Help topic 1200 is requested once instead of the dialog.
        QCOMPARE(p.helpTopics, QList<int>{1200});
        QVERIFY(p.prompts.shown().isEmpty());
    }

    void approvedSaleAddsPaymentMemoAndRemark()
    {
        Program p;
        QVERIFY(p.startCardsim());
        CurrentInvoice invoice = invoice123();
        // While the answer is awaited: busy cursor, the dialog disabled and still painted, and
        // neither a click on "Submit" nor Escape does anything.
        int paints = 0;
        bool disabled = false, busyCursor = false, stayedOpen = false;
        // Counts paint events without swallowing them, to show the dialog is still repainted while
        // it waits.
        struct PaintCounter : QObject
        {
            int &n;
            PaintCounter(int &count) : n(count) {}
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Paint) ++n;
                return false;
            }
        } counter(paints);
        // Runs inside the first wait, when the request is out and the dialog is busy.
        p.waits->during = [&] {
            disabled = !p.dialog->isEnabled();
            busyCursor = QApplication::overrideCursor() &&
                         QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            p.dialog->installEventFilter(&counter);
            p.dialog->update();
            // Submit, Escape and reject are all tried during the wait; the dialog must ignore them
            // and stay visible.
            QTest::mouseClick(p.dialog->submitButton(), Qt::LeftButton);
            QTest::keyClick(p.dialog.get(), Qt::Key_Escape);
            p.dialog->reject();
            stayedOpen = p.dialog->isVisible();
        };
        QVERIFY(process(p, invoice, [](QWidget *w) { submitCard(w); }));
        // The filter is removed before counter goes out of scope.
        p.dialog->removeEventFilter(&counter);
        QVERIFY(disabled);
        QVERIFY(busyCursor);
        QVERIFY(stayedOpen);
        QVERIFY(paints > 0);
        // The wait cursor is gone and the dialog is enabled again once the exchange ends.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(p.dialog->isEnabled());

        // Today's date from the program clock, formatted by the pinned locale.
        const QString today =
            p.store->locale.formatDate(core::dayFromDate(core::Clock::current().today()));
        QCOMPARE(invoice.payments.size(), size_t(2));
        QCOMPARE(invoice.payments[1].date, today);
        QCOMPARE(invoice.payments[1].amount, QStringLiteral("     20.00"));
        QCOMPARE(invoice.header.IMemo, QStringLiteral("Visa xxxxxxxxxxxx1111"));
        QCOMPARE(invoice.header.REM, QStringLiteral("Deliver Monday\n") + today +
                                         QStringLiteral(" Visa xxxxxxxxxxxx1111 Approval "
                                                        "Code: 100001YM"));
        QCOMPARE(p.prompts.shown(),
                 QStringList{QStringLiteral("information: Transaction Captured -Y100001YM")});
        // One journal line, for the single request QLR1231.REQ, with the card shown masked.
        QCOMPARE(p.journalLines(), QStringList{QStringLiteral(
                                       "QLR1231.REQ C1|123|xxxxxxxxxxxx1111|20.00||Y100001YM")});
        QVERIFY(p.cardFiles().isEmpty());
        verifyCardCleared(p);

        // Cancel right after adds nothing.
        QVERIFY(!process(p, invoice, [](QWidget *w) {
            QTest::mouseClick(static_cast<TChargeit *>(w)->cancelButton(), Qt::LeftButton);
        }));
        QCOMPARE(invoice.payments.size(), size_t(2));

        // Stored, the invoice holds the label and no more of the card: no file in the data
        // directory or the card folder has the number or the security code.
        p.store->OpenINV7();
        p.store->OpenITM5();
        p.store->OpenPMT();
        p.store->OpenProd5();
        const invoicing::StoreOutcome stored = invoicing::StoreInvoice(*p.store, invoice);
        invoicing::FinishInvoiceStore(*p.store, stored);
        QVERIFY(stored.ok);
        p.store->closeAll();
        // Every file under the temporary directory is read, including data files, the card folder
        // and the journal.
        QDirIterator files(p.dir.path(), QDir::Files, QDirIterator::Subdirectories);
        int scanned = 0;
        while (files.hasNext()) {
            QFile f(files.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QVERIFY2(!bytes.contains(kCard.toLatin1()), qPrintable(f.fileName()));
            QVERIFY2(!bytes.contains(kSecurityCode.toLatin1()), qPrintable(f.fileName()));
            ++scanned;
        }
        // More than ten files were read, so the search covered the real data and not a nearly
        // empty tree.
        QVERIFY(scanned > 10);
    }

    void secondTransactionWhileAnswerOneIsPresent()
    {
        Program p;
        QVERIFY(p.startCardsim());
        {
            // A leftover answer for number 1 makes this sale use QLR1232. The leftover is neither
            // read as this sale's answer nor removed.
            QFile left(p.cards + QStringLiteral("/QLR1231.ans"));
            QVERIFY(left.open(QIODevice::WriteOnly));
            left.write("\"Y099999YM\"");
        }
        CurrentInvoice invoice = invoice123();
        QVERIFY(process(p, invoice, [](QWidget *w) { submitCard(w); }));
        QCOMPARE(p.journalLines(), QStringList{QStringLiteral(
                                       "QLR1232.REQ C1|123|xxxxxxxxxxxx1111|20.00||Y100001YM")});
        QCOMPARE(p.cardFiles(), QStringList{QStringLiteral("QLR1231.ans")});
        QVERIFY(invoice.header.REM.endsWith(QStringLiteral("Approval Code: 100001YM")));
    }

    void returnAddsNegativePayment()
    {
        Program p;
        QVERIFY(p.startCardsim());
        CurrentInvoice invoice = invoice123();
        // A typed -10.00 makes the submit a return. cardsim journals the positive 10.00, while the
        // payment keeps the negative text.
        QVERIFY(process(p, invoice, [](QWidget *w) { submitCard(w, QStringLiteral("-10.00")); }));
        QCOMPARE(p.journalLines(),
                 QStringList{QStringLiteral("QLR1231.REQ C3|123|xxxxxxxxxxxx1111|10.00||Y100001")});
        QCOMPARE(invoice.payments.back().amount, QStringLiteral("    -10.00"));
        QCOMPARE(p.prompts.shown(),
                 QStringList{QStringLiteral("information: Return/Credit Captured -Y100001")});
    }

    void declinedAddsNothing()
    {
        Program p;
        // kCard begins with 41, the prefix passed to --decline-prefix.
        QVERIFY(p.startCardsim({QStringLiteral("--decline-prefix"), QStringLiteral("41")}));
        CurrentInvoice invoice = invoice123();
        const CurrentInvoice before = invoice;
        QVERIFY(!process(p, invoice, [](QWidget *w) { submitCard(w); }));
        QCOMPARE(p.prompts.shown(),
                 QStringList{QStringLiteral("information: Transaction Failed -DECLINED")});
        QCOMPARE(invoice.payments.size(), before.payments.size());
        QCOMPARE(invoice.header.REM, before.header.REM);
        QCOMPARE(invoice.header.IMemo, before.header.IMemo);
        verifyCardCleared(p);
    }

    void requestNeverTakenTimesOut()
    {
        Program p;
        QVERIFY(p.startCardsim({QStringLiteral("--never-take")}));
        // A real delay of 1 ms per wait keeps the 92 looks of a time-out short.
        p.waits->realMs = 1;
        CurrentInvoice invoice = invoice123();
        QElapsedTimer real;
        real.start();
        QVERIFY(!process(p, invoice, [](QWidget *w) { submitCard(w); }));
        // 5000 + 91 × 1500 = 141500 simulated ms.
        QCOMPARE(p.waits->clock, qint64(141500));
        QVERIFY(real.elapsed() < 60000);
        QCOMPARE(p.prompts.shown(),
                 QStringList({QStringLiteral("information: ") + invoicing::kProcessTimedOut,
                              QStringLiteral("information: Transaction Failed -Timeout")}));
        QVERIFY(p.cardFiles().isEmpty()); // the request is deleted
        QCOMPARE(invoice.payments.size(), size_t(1));
        verifyCardCleared(p);
    }

    void takenAndNeverAnswered()
    {
        Program p;
        QVERIFY(p.startCardsim({QStringLiteral("--never-answer")}));
        p.waits->realMs = 1;
        CurrentInvoice invoice = invoice123();
        QVERIFY(!process(p, invoice, [](QWidget *w) { submitCard(w); }));
        // The exchange ends at the first look at or after 300000 ms, within one 1500 ms step of
        // it.
        QVERIFY(p.waits->clock >= 300000 && p.waits->clock < 301500);
        QCOMPARE(p.prompts.shown(),
                 QStringList{QStringLiteral("warning: ") + invoicing::kUnknownOutcome +
                             invoicing::kUnknownNoPayment});
        QCOMPARE(invoice.payments.size(), size_t(1));
        // cardsim took the request, which is why this ends as unknown rather than timed out.
        QCOMPARE(p.journalLines().size(), 1);
    }

    void approvedVoidLeavesNoPayment()
    {
        Program p;
        // With --avs N the sale's answer ends in NM, which raises the void question.
        QVERIFY(p.startCardsim({QStringLiteral("--avs"), QStringLiteral("N")}));
        CurrentInvoice invoice = invoice123();
        const CurrentInvoice before = invoice;
        p.prompts.answer(true); // "DO YOU WANT TO VOID THIS TRANSACTION?"
        QVERIFY(!process(p, invoice, [](QWidget *w) { submitCard(w); }));
        QCOMPARE(p.prompts.shown(),
                 QStringList({QStringLiteral("yesno: Transaction Captured -Y100001NM\r\n"
                                             "Neither Address or Zip matches\r\n\r\n"
                                             "DO YOU WANT TO VOID THIS TRANSACTION?"),
                              QStringLiteral("information: VOID Completed")}));
        // Both requests use QLR1231.REQ because the sale's answer was read and deleted first. The
        // void's line carries 100001, taken from the sale's answer.
        QCOMPARE(p.journalLines(),
                 QStringList({QStringLiteral("QLR1231.REQ C1|123|xxxxxxxxxxxx1111|20.00||"
                                             "Y100001NM"),
                              QStringLiteral("QLR1231.REQ C2|123|xxxxxxxxxxxx1111|20.00|100001|"
                                             "Y100001")}));
        // The dialog's result is kVoidAnswer, and the invoice is left as it was before.
        QCOMPARE(p.dialog->result().answer, invoicing::kVoidAnswer);
        QCOMPARE(invoice.payments.size(), before.payments.size());
        QCOMPARE(invoice.header.REM, before.header.REM);
        QCOMPARE(invoice.header.IMemo, before.header.IMemo);
    }

    void refusedVoidKeepsTheSale()
    {
        Program p;
        // With --cvc N the sale's answer ends in YN, whose CVC text raises the question;
        // --refuse-voids makes the void fail.
        QVERIFY(p.startCardsim(
            {QStringLiteral("--cvc"), QStringLiteral("N"), QStringLiteral("--refuse-voids")}));
        CurrentInvoice invoice = invoice123();
        p.prompts.answer(true);
        // The sale stands, so ProcessCard reports a change and the payment and remark are added.
        QVERIFY(process(p, invoice, [](QWidget *w) { submitCard(w); }));
        QCOMPARE(p.prompts.shown().last(),
                 QStringLiteral("warning: VOID FAILED - NOT VOIDED\r\n") + invoicing::kVoidAdvice);
        QCOMPARE(invoice.payments.size(), size_t(2));
        QVERIFY(invoice.header.REM.endsWith(QStringLiteral("Approval Code: 100001YN")));
    }

    void invoiceNumberThatIsNotDigits_data()
    {
        QTest::addColumn<QString>("number");
        QTest::newRow("slash") << QStringLiteral("1/2");
        QTest::newRow("dots") << QStringLiteral("..");
        QTest::newRow("up and across") << QStringLiteral("../x");
        QTest::newRow("blank inside") << QStringLiteral("1 2");
        QTest::newRow("empty") << QString();
    }
    void invoiceNumberThatIsNotDigits()
    {
        QFETCH(QString, number);
        Program p;
        QVERIFY(p.startCardsim());
        // The data directory's listing is taken before the submit, so a name such as ../x cannot
        // create anything beside the card folder unnoticed.
        const QStringList around = QDir(p.dir.path()).entryList(QDir::AllEntries);
        CurrentInvoice invoice = invoice123();
        bool stillOpen = false;
        QVERIFY(!process(p, invoice, [&](QWidget *w) {
            auto *d = static_cast<TChargeit *>(w);
            d->invoiceBox()->setText(number);
            submitCard(w);
            // A refused invoice number leaves the dialog open for correction.
            stillOpen = w->isVisible();
            QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        }));
        QVERIFY(stillOpen);
        QCOMPARE(p.prompts.shown(),
                 QStringList{QStringLiteral("information: ") + invoicing::kInvoiceNumberRefused});
        QVERIFY(p.cardFiles().isEmpty());
        // Nothing new appeared in the data directory.
        QCOMPARE(QDir(p.dir.path()).entryList(QDir::AllEntries), around);
        QVERIFY(p.journalLines().isEmpty());
        QCOMPARE(invoice.payments.size(), size_t(1));
        verifyCardCleared(p);
    }

    void amountThatIsNotANumberSubmitsNothing()
    {
        Program p;
        CurrentInvoice invoice = invoice123();
        QVERIFY(!process(p, invoice, [&](QWidget *w) {
            auto *d = static_cast<TChargeit *>(w);
            // "  -" cannot be read as an amount, so Submit must warn and send nothing.
            d->amountBox()->setText(QStringLiteral("  -"));
            QTest::mouseClick(d->submitButton(), Qt::LeftButton);
            QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        }));
        QVERIFY(!p.prompts.shown().isEmpty());
        QVERIFY(p.prompts.shown().last().startsWith(QStringLiteral("warning: ")));
        QVERIFY(p.cardFiles().isEmpty());
    }
};

// QTEST_MAIN creates the application object that the widgets need and runs every private slot as a
// test.
QTEST_MAIN(ChargeitTest)
#include "ChargeitTest.moc"
