// Card processing without windows: the transaction records and the card label, the checks on
// typed text, the address and security-code warnings, the exchange through a real card folder
// in a temporary directory (the test plays the card program between the waits, on a clock of
// its own, so the 141.5-second time-out takes no time), and what the answers make of a sale,
// a return and a void.

#include "support/Mounts.h"
#include "support/TempDir.h"

#include "core/Locale.h"
#include "core/Prompts.h"
#include "invoicing/CardExchange.h"
#include "invoicing/CardInvoice.h"
#include "invoicing/CardRecords.h"
#include "invoicing/CardSubmit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace invoicing;

const core::Locale kLocale = core::Locale::pinned(QStringLiteral("M/d/yy"), u'.');

// Builds the baseline sale that every test copies and edits. The amount text is right-aligned to
// ten characters and amountValue matches it. Expiry is MM/YY, which records send as YYMM, so 09/27
// becomes 2709.
CardForm saleForm()
{
    CardForm f;
    f.amount = QStringLiteral("     25.00");
    f.amountValue = 25;
    f.cardNumber = QStringLiteral("4111111111111111");
    f.expiry = QStringLiteral("09/27");
    f.securityCode = QStringLiteral("987");
    f.address = QStringLiteral("1 Main St");
    f.zip = QStringLiteral("12345");
    f.invoice = QStringLiteral("123");
    return f;
}

// ---- Records and labels ----

TEST(CardRecords, RecordOfEachTransaction)
{
    CardForm sale = saleForm();
    // padded differs from sale only by blanks around the card number, address and invoice, so
    // expecting the same record as the plain sale shows that these fields are trimmed.
    CardForm padded = sale;
    padded.cardNumber = QStringLiteral(" 4111111111111111 ");
    padded.address = QStringLiteral("  1 Main St ");
    padded.invoice = QStringLiteral(" 123");
    // The return keeps the sale's other fields. Its record sends the magnitude 10.00 and stops
    // after the expiry and amount, with no ZIP, address or security code.
    CardForm ret = sale;
    ret.amount = QStringLiteral("    -10.00");
    ret.amountValue = -10;
    // Each case pairs a transaction kind and a form with the exact record line, CRLF included;
    // saleAnswer is set only for the void case.
    const struct
    {
        const char *name;
        CardTransaction kind;
        CardForm form;
        QString saleAnswer;
        const char *record;
    } cases[] = {
        {"sale for invoice 123 with 09/27",
         CardTransaction::Sale,
         sale,
         {},
         "\"C1\",\"Clerk\",\"123\",\"4111111111111111\",\"2709\",\"25.00\",\"12345\","
         "\"1 Main St\",\"987\"\r\n"},
        {"fields are trimmed",
         CardTransaction::Sale,
         padded,
         {},
         "\"C1\",\"Clerk\",\"123\",\"4111111111111111\",\"2709\",\"25.00\",\"12345\","
         "\"1 Main St\",\"987\"\r\n"},
        {"return of -10.00 sends 10.00 and six fields",
         CardTransaction::Return,
         ret,
         {},
         "\"C3\",\"Clerk\",\"123\",\"4111111111111111\",\"2709\",\"10.00\"\r\n"},
        {"void sends characters 2 to 7 of the sale's answer", CardTransaction::Void, sale,
         QStringLiteral("Y234567NM"),
         "\"C2\",\"Clerk\",\"123\",\"4111111111111111\",\"2709\",\"25.00\",\"234567\"\r\n"},
    };
    // Each case goes through the pinned dot-decimal locale, and the case name is streamed so that
    // a failure names its row.
    for (const auto &c : cases)
        EXPECT_EQ(TransactionRecord(c.kind, c.form, kLocale, c.saleAnswer),
                  QString::fromLatin1(c.record))
            << c.name;

    EXPECT_EQ(ExpiryYYMM(QStringLiteral("09/27")), QStringLiteral("2709"));
    // ExpiryYYMM keeps a width of four: the empty mask gives four blanks, and a lone character
    // lands with blanks around it rather than shortening the result.
    EXPECT_EQ(ExpiryYYMM(QStringLiteral("  /  ")), QStringLiteral("    "));
    EXPECT_EQ(ExpiryYYMM(QStringLiteral("1")), QStringLiteral("  1 "));
    // A return's amount follows the locale, as every amount the program writes.
    const core::Locale comma = core::Locale::pinned(QStringLiteral("d.M.yy"), u',');
    // The call omits the sale answer, and with a comma decimal the same return ends in 10,00.
    EXPECT_TRUE(TransactionRecord(CardTransaction::Return, ret, comma)
                    .endsWith(QStringLiteral("\"10,00\"\r\n")));
}

TEST(CardRecords, Labels)
{
    // A label is a brand word taken from the leading digits when one is recognised, then one x for
    // every character but the last four, then those four. A 16-digit Visa number gives twelve x's,
    // four characters give none and five give one. Blanks are trimmed before counting, an
    // unrecognised prefix gives no brand word, and an empty number gives an empty label.
    const struct
    {
        const char *number;
        const char *label;
    } cases[] = {
        {"4111111111111111", "Visa xxxxxxxxxxxx1111"}, // 16 characters
        {"378282246310005", "AMEX xxxxxxxxxxx0005"},   // 15
        {"5555555555554444", "MC xxxxxxxxxxxx4444"},
        {"6011111111111117", "DISC xxxxxxxxxxxx1117"},
        {"7011111111111117", "xxxxxxxxxxxx1117"}, // no brand
        {"4242", "Visa 4242"},                    // four characters: no "x"
        {"42424", "Visa x2424"},                  // five: one
        {"  4111111111111111 ", "Visa xxxxxxxxxxxx1111"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CardLabel(QLatin1String(c.number)), QLatin1String(c.label)) << c.number;
}

TEST(CardRecords, RemarkLine)
{
    // RemarksWithCard joins the date, the label and "Approval Code:" with the answer from its
    // second character on, so Y100001YM gives 100001YM. An empty remark yields just that line.
    // Otherwise the line is appended after a newline, and a trailing CRLF on the answer is
    // dropped.
    EXPECT_EQ(RemarksWithCard({}, QStringLiteral("3/5/26"), QStringLiteral("Visa x1111"),
                              QStringLiteral("Y100001YM")),
              QStringLiteral("3/5/26 Visa x1111 Approval Code: 100001YM"));
    EXPECT_EQ(RemarksWithCard(QStringLiteral("Paid in part"), QStringLiteral("3/5/26"),
                              QStringLiteral("MC 4444"), QStringLiteral("Y100002YM\r\n")),
              QStringLiteral("Paid in part\n3/5/26 MC 4444 Approval Code: 100002YM"));
}

TEST(CardRecords, CaptureWarnings)
{
    // Characters at index 7 and 8 of the answer are the AVS and CVC codes, so Y123456NM has AVS N
    // and CVC M. AVS Y, D, X and M warn of nothing. N, Z and unknown codes give their text ending
    // in CRLF. A CVC code other than M gives text without CRLF that replaces the AVS text, and an
    // answer too short to reach a position reads it as 1.
    const struct
    {
        const char *answer;
        const char *warning;
    } cases[] = {
        {"Y123456YM", ""},
        {"Y123456DM", ""},
        {"Y123456XM", ""},
        {"Y123456MM", ""},
        {"Y123456NM", "Neither Address or Zip matches\r\n"},
        {"Y123456ZM", "5 digit zip matches, address does not\r\n"},
        {"Y123456QM", "Unrecognized AVS Return Code\r\n"},
        {"Y123456NN", "No Match"}, // the CVC text replaces the AVS text
        {"Y123456YS", "CVV2 Should be on card but not present"},
        {"Y123456YQ", "Unrecognized CVC Return Code"},
        {"Y123456", "Unrecognized CVC Return Code"},  // seven characters: both codes "1"
        {"Y123456Y", "Unrecognized CVC Return Code"}, // eight
    };
    for (const auto &c : cases)
        EXPECT_EQ(CaptureWarning(QLatin1String(c.answer)), QLatin1String(c.warning)) << c.answer;
    // A missing position yields the placeholder 1, and AvsText of 1 is empty, so a missing AVS
    // code adds no text of its own.
    EXPECT_EQ(AvsCode(QStringLiteral("Y123456")), QChar(u'1'));
    EXPECT_EQ(AvsText(u'W'), QStringLiteral("Nine-digit Zip matches, address does not"));
    EXPECT_EQ(CvcText(u'U'), QStringLiteral("Issuer is not Certified for CVC Processing"));
    EXPECT_TRUE(AvsText(u'1').isEmpty());
}

TEST(CardRecords, WhatMayNameAFileOrEnterARecord)
{
    // The invoice number becomes part of the request file name. After trimming, only one to six
    // ASCII digits pass; separators, dots, inner blanks, signs, a seventh digit, empty text and
    // blank text are all refused.
    for (const char *ok : {"123", " 123 ", "0", "999999"})
        EXPECT_TRUE(IsCardInvoiceNumber(QLatin1String(ok))) << ok;
    for (const char *refused :
         {"", "  ", "12/3", "..", "../1", "1.2", "1 2", "1234567", "+12", "-1", "12\\3"})
        EXPECT_FALSE(IsCardInvoiceNumber(QLatin1String(refused))) << refused;
    EXPECT_FALSE(IsCardInvoiceNumber(QString::fromUtf8("١٢٣"))); // digits, but not 0 to 9

    // CardFormProblem is empty for a usable form and otherwise names the offending box by its
    // caption. A double quote or line break would split the quoted, CRLF-ended record, and a
    // character the record's single-byte encoding lacks, such as Ω, is refused while € passes.
    EXPECT_TRUE(CardFormProblem(saleForm()).isEmpty());
    CardForm f = saleForm();
    f.address = QStringLiteral("12 \"B\" Street");
    EXPECT_EQ(CardFormProblem(f),
              QStringLiteral("\"Address\" may not hold a double quote or a line break."));
    f = saleForm();
    f.cardNumber = QStringLiteral("4111\r\n");
    EXPECT_TRUE(CardFormProblem(f).contains(QStringLiteral("\"Card Number:\"")));
    f = saleForm();
    f.zip = QString::fromUtf8("Ω1");
    EXPECT_TRUE(CardFormProblem(f).contains(QStringLiteral("\"Zip Code\"")));
    f.zip = QString::fromUtf8("€1"); // Windows-1252 has the euro sign
    EXPECT_TRUE(CardFormProblem(f).isEmpty());
}

TEST(CardRecords, ApprovedResultIntoTheInvoice)
{
    // RecordCardResult adds a payment with the locale-formatted day and the amount text as given,
    // puts the label in IMemo and appends the remark line to REM. Answers starting with Y are
    // recorded and return true.
    CurrentInvoice invoice;
    invoice.header.REM = QStringLiteral("Call first");
    const double day = 46000; // 9/8/25
    const CardResult sale{QStringLiteral("Y100001YM"), QStringLiteral("     25.00"),
                          QStringLiteral("Visa xxxxxxxxxxxx1111")};
    ASSERT_TRUE(RecordCardResult(invoice, sale, day, kLocale));
    ASSERT_EQ(invoice.payments.size(), 1u);
    EXPECT_EQ(invoice.payments[0].date, kLocale.formatDate(day));
    EXPECT_EQ(invoice.payments[0].amount, QStringLiteral("     25.00"));
    EXPECT_EQ(invoice.header.IMemo, QStringLiteral("Visa xxxxxxxxxxxx1111"));
    EXPECT_EQ(invoice.header.REM, QStringLiteral("Call first\n") + kLocale.formatDate(day) +
                                      QStringLiteral(" Visa xxxxxxxxxxxx1111 Approval Code: "
                                                     "100001YM"));

    // A return's seven-character answer is still recorded, and its negative amount text is kept as
    // it was given, so the credit appears as a negative payment.
    const CardResult ret{QStringLiteral("Y100002"), QStringLiteral("    -10.00"),
                         QStringLiteral("MC 4444")};
    ASSERT_TRUE(RecordCardResult(invoice, ret, day, kLocale));
    EXPECT_EQ(invoice.payments.back().amount, QStringLiteral("    -10.00"));

    // before is a copy taken after the two recorded results. Each refused answer, including the
    // lower-case y, must return false and leave the payments and remark exactly as they were.
    const CurrentInvoice before = invoice;
    for (const char *answer : {"VOID", "Timeout", "DECLINED", "", "y100003"}) {
        EXPECT_FALSE(RecordCardResult(invoice, {QLatin1String(answer), sale.amount, sale.label},
                                      day, kLocale))
            << answer;
        EXPECT_EQ(invoice.payments.size(), before.payments.size());
        EXPECT_EQ(invoice.header.REM, before.header.REM);
    }
}

// ---- The exchange through the card folder ----

// The clock and waits of the exchange, with the card program acting after each wait.
struct TestWaits : CardWaits
{
    // The exchange shows its messages through the same ScriptedPrompts. The fixture declares
    // prompts before waits, so the reference is valid for the object's whole life.
    core::ScriptedPrompts &prompts;
    // Simulated milliseconds, returned by now() and advanced only by wait, so a 141.5-second
    // time-out costs no real time.
    qint64 t = 0;
    // Every requested wait in order, for the tests that check the polling schedule.
    std::vector<int> waits;
    bool busyNow = false;
    // Prompt count taken when busy last changed; the next wait or busy(false) compares the current
    // count against it.
    qsizetype shownWhenBusy = 0;
    // Once set it is never cleared. TearDown fails the test if any prompt appeared between
    // busy(true) and a later wait or busy(false).
    bool shownWhileBusy = false;
    std::function<void(qint64)> cardProgram;

    explicit TestWaits(core::ScriptedPrompts &p) : prompts(p) {}
    qint64 now() override { return t; }
    void wait(int ms) override
    {
        // The exchange must be in its busy state whenever it waits.
        EXPECT_TRUE(busyNow);
        if (prompts.shown().size() != shownWhenBusy) shownWhileBusy = true;
        waits.push_back(ms);
        t += ms;
        // The card program acts after the clock moves, so the exchange's next look sees whatever
        // it did during the wait.
        if (cardProgram) cardProgram(t);
    }
    void busy(bool on) override
    {
        // The check happens before the baseline is reset, so a message shown after busy ends does
        // not count against the exchange.
        if (!on && prompts.shown().size() != shownWhenBusy) shownWhileBusy = true;
        busyNow = on;
        shownWhenBusy = prompts.shown().size();
    }
};

// The test's card program: takes every request at or after `takeAt`, then answers each with
// the next of `answers` at or after `answerAt` after it took it (nothing when none is left).
struct CardProgram
{
    QDir folder;
    // Consumed from the front, one per answered request. When it is empty a taken request is
    // dropped without an answer, which is how an Unanswered exchange is produced.
    std::deque<QString> answers;
    // Requests are left in place until the simulated time reaches this; the maximum value means
    // never.
    qint64 takeAt = 0;
    qint64 answerDelay = 0;
    // names, requests and permissions are parallel, with one entry per taken request.
    std::vector<QString> names;
    std::vector<QByteArray> requests;
    std::vector<QFile::Permissions> permissions;
    QStringList otherFiles;                            // beside the request when it was taken
    std::optional<std::pair<qint64, QString>> pending; // answer time, answer path

    void operator()(qint64 now)
    {
        // A new take happens only when no answer is pending, so a request written meanwhile waits
        // until the earlier one is settled.
        if (now >= takeAt && !pending) take(now);
        // An answer is written once its time is reached. The pending entry is cleared whether or
        // not an answer was left to write.
        if (pending && now >= pending->first) {
            if (!answers.empty()) {
                QFile a(pending->second);
                EXPECT_TRUE(a.open(QIODevice::WriteOnly));
                // The answer is wrapped in double quotes, which the exchange strips when reading.
                a.write("\"" + answers.front().toLatin1() + "\"");
                answers.pop_front();
            }
            pending.reset();
        }
    }
    void take(qint64 now)
    {
        for (const QString &name : folder.entryList({QStringLiteral("*.REQ")}, QDir::Files)) {
            QFile r(folder.filePath(name));
            EXPECT_TRUE(r.open(QIODevice::ReadOnly));
            names.push_back(name);
            requests.push_back(r.readAll());
            permissions.push_back(r.permissions());
            r.close();
            // The listing is taken while the request still exists, so it shows anything the
            // exchange left beside it, such as a stray .tmp file.
            otherFiles = folder.entryList(QDir::Files);
            r.remove();
            // chopped(4) drops ".REQ", so QLR1231.REQ taken at 5000 with no delay is answered in
            // QLR1231.ans at 5000.
            pending = {{now + answerDelay, folder.filePath(name.chopped(4) + ".ans")}};
        }
    }
};

class CardExchangeTest : public ::testing::Test
{
protected:
    testsupport::TempDir dir;
    // The exchange receives the folder with a trailing slash and appends file names directly, as
    // the paths in the failure messages show.
    QString folder = QString::fromStdString(dir.path()) + QLatin1Char('/');
    core::ScriptedPrompts prompts;
    TestWaits waits{prompts};
    // makeCardProgram reads folder, which is declared above, so it is already set when card is
    // built.
    CardProgram card = makeCardProgram();
    CardExchange exchange{prompts};

    CardProgram makeCardProgram()
    {
        CardProgram c;
        c.folder = QDir(folder);
        return c;
    }
    // The sale record of saleForm as raw bytes; the card program must read back exactly these
    // bytes.
    const QByteArray record = "\"C1\",\"Clerk\",\"123\",\"4111111111111111\",\"2709\","
                              "\"25.00\",\"12345\",\"1 Main St\",\"987\"\r\n";

    void SetUp() override
    {
        // The callback captures this, so tests can reconfigure card at any time before they
        // submit.
        waits.cardProgram = [this](qint64 t) { card(t); };
    }
    void TearDown() override
    {
        // Applied to every exchange test, including those that fail before any wait.
        EXPECT_FALSE(waits.busyNow) << "the exchange ended busy";
        EXPECT_FALSE(waits.shownWhileBusy) << "a message was shown with the busy cursor";
    }
    QStringList files() const { return QDir(folder).entryList(QDir::Files); }
};

TEST_F(CardExchangeTest, AnsweredAtTheFirstLook)
{
    // With takeAt and answerDelay at zero, the request is taken and answered during the first
    // wait.
    card.answers = {QStringLiteral("Y100001YM")};
    const CardExchange::Result r = exchange.submit(folder, QStringLiteral("123"), record, waits);
    EXPECT_EQ(r.outcome, CardExchange::Outcome::Answered);
    EXPECT_EQ(r.answer, QStringLiteral("Y100001YM")); // without its double quotes
    ASSERT_EQ(card.names.size(), 1u);
    // Name pattern: QLR, the invoice number, the sequence number 1, then .REQ.
    EXPECT_EQ(card.names[0], QStringLiteral("QLR1231.REQ"));
    EXPECT_EQ(card.requests[0], record);
    // Readable and writable by its owner only; no ".tmp" left beside it.
    EXPECT_EQ(card.permissions[0],
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(card.otherFiles, QStringList{QStringLiteral("QLR1231.REQ")});
    // Exactly one wait of 5000 ms: the answer was found at the first look.
    EXPECT_EQ(waits.waits, std::vector<int>({5000}));
    EXPECT_TRUE(files().isEmpty()) << "the answer is deleted once read";
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(CardExchangeTest, LineBreaksOfTheAnswerAreKeptAndQuotesDropped)
{
    // Every double quote is removed, not just the outer pair, while the CRLF inside the answer is
    // kept.
    card.answers = {QStringLiteral("Y1\"000\"01\r\nYM")};
    const CardExchange::Result r = exchange.submit(folder, QStringLiteral("7"), record, waits);
    EXPECT_EQ(r.answer, QStringLiteral("Y100001\r\nYM"));
}

TEST_F(CardExchangeTest, SequenceNumberFollowsTheAnswersPresent)
{
    for (const char *left : {"QLR1231.ans", "QLR1232.ans", "QLR12.ans", "QLR1234.ans"}) {
        QFile f(folder + QLatin1String(left));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\"Yold\"");
    }
    // Answer files for 1 and 2 exist, so the first free number, 3, is chosen. Neither QLR12.ans
    // nor QLR1234.ans pushes it past that gap.
    EXPECT_EQ(exchange.nextSequence(folder, QStringLiteral("123")), 3);
    card.answers = {QStringLiteral("Y100003YM")};
    const CardExchange::Result r = exchange.submit(folder, QStringLiteral("123"), record, waits);
    EXPECT_EQ(r.answer, QStringLiteral("Y100003YM"));
    EXPECT_EQ(card.names, std::vector<QString>{QStringLiteral("QLR1233.REQ")});
    // The answers left behind are not touched.
    EXPECT_EQ(files(), QStringList({"QLR12.ans", "QLR1231.ans", "QLR1232.ans", "QLR1234.ans"}));
}

TEST_F(CardExchangeTest, RequestNeverTakenTimesOutAfterTheNinetyFirstLook)
{
    // No simulated time reaches this value, so the request is never taken.
    card.takeAt = std::numeric_limits<qint64>::max();
    const CardExchange::Result r = exchange.submit(folder, QStringLiteral("123"), record, waits);
    EXPECT_EQ(r.outcome, CardExchange::Outcome::NotTaken);
    EXPECT_TRUE(r.answer.isEmpty());
    ASSERT_EQ(waits.waits.size(), 92u); // 5 s, then 91 fruitless looks 1.5 s apart
    EXPECT_EQ(waits.waits.front(), 5000);
    // 5000 + 91 × 1500 = 141500 ms of simulated time.
    EXPECT_EQ(waits.t, 141500);
    // Recorded prompts read as kind, colon, blank, text; the time-out message is the only one
    // shown.
    EXPECT_EQ(prompts.shown(), QStringList{QStringLiteral("information: ") + kProcessTimedOut});
    EXPECT_TRUE(files().isEmpty()) << "the request is deleted";
}

TEST_F(CardExchangeTest, RequestTakenLateIsWaitedForPastTheTimeOut)
{
    // Taken just before the time-out, answered a minute later.
    card.takeAt = 140000;
    // Taken at 140000 ms and answered 60000 ms later, at about 200000 ms. Because the take came
    // before 141500, the exchange keeps looking past the time-out instead of returning NotTaken.
    card.answerDelay = 60000;
    card.answers = {QStringLiteral("Y100001YM")};
    const CardExchange::Result r = exchange.submit(folder, QStringLiteral("123"), record, waits);
    EXPECT_EQ(r.outcome, CardExchange::Outcome::Answered);
    EXPECT_EQ(r.answer, QStringLiteral("Y100001YM"));
    EXPECT_GE(waits.t, 200000);
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(CardExchangeTest, TakenAndNeverAnsweredEndsAfterFiveMinutes)
{
    card.takeAt = 20000; // answers stays empty: no answer ever
    const CardExchange::Result r = exchange.submit(folder, QStringLiteral("123"), record, waits);
    // After a take, the exchange stops at the first look at or after 300000 ms without an answer,
    // so it ends within one 1500 ms step of that point.
    EXPECT_EQ(r.outcome, CardExchange::Outcome::Unanswered);
    EXPECT_GE(waits.t, 300000);
    EXPECT_LT(waits.t, 300000 + 1500);
    EXPECT_TRUE(prompts.shown().isEmpty()) << "the caller says what is unknown";

    // Its answer may still come: the next transaction of the invoice does not take number 1,
    // and an answer that then arrives for number 1 is not read as its own.
    card.takeAt = 0;
    card.answers = {QStringLiteral("Y100002YM")};
    // The late QLR1231.ans is planted only inside the first wait of the second submit, after the
    // request was already written as number 2. The number is therefore chosen from state the
    // exchange kept from the unanswered attempt, not from files present.
    waits.cardProgram = [this](qint64 t) {
        QFile late(folder + QStringLiteral("QLR1231.ans"));
        if (!late.exists()) {
            ASSERT_TRUE(late.open(QIODevice::WriteOnly));
            late.write("\"Y100001YM\"");
        }
        card(t);
    };
    const CardExchange::Result next = exchange.submit(folder, QStringLiteral("123"), record, waits);
    EXPECT_EQ(next.answer, QStringLiteral("Y100002YM"));
    EXPECT_EQ(card.names.back(), QStringLiteral("QLR1232.REQ"));
    // The late answer stays in the folder unread.
    EXPECT_EQ(files(), QStringList{QStringLiteral("QLR1231.ans")});
}

TEST_F(CardExchangeTest, EmptyAnswerFileIsAnAnswerStillBeingWritten)
{
    // The card program creates its answer file at the first look and fills it at the third.
    waits.cardProgram = [this](qint64 t) {
        QFile a(folder + QStringLiteral("QLR51.ans"));
        // At 5000 ms the request is removed by hand and an empty answer file is created; at 8000
        // ms the file gets its text. The empty file is treated as still being written, so the
        // looks at 5000 and 6500 read nothing and the look at 8000 returns DECLINED.
        if (t == 5000) {
            QFile::remove(folder + QStringLiteral("QLR51.REQ"));
            ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        } else if (t == 8000) {
            ASSERT_TRUE(a.open(QIODevice::WriteOnly));
            a.write("\"DECLINED\"");
        }
    };
    const CardExchange::Result r = exchange.submit(folder, QStringLiteral("5"), record, waits);
    EXPECT_EQ(r.answer, QStringLiteral("DECLINED"));
    EXPECT_EQ(waits.t, 8000);
}

TEST_F(CardExchangeTest, LeftoverTemporaryFileOrLinkIsReplaced)
{
    // A stop while writing left a ".tmp"; someone put a link where the next one goes. Neither
    // is written through, and the request is created afresh.
    testsupport::TempDir elsewhere;
    // A file outside the card folder with known content; it must still read "keep" after the
    // submit.
    const QString target = QString::fromStdString(elsewhere.file("victim"));
    {
        QFile v(target);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("keep");
    }
    // A symbolic link placed where the temporary request for number 1 would be written.
    ASSERT_TRUE(QFile::link(target, folder + QStringLiteral("QLR1231.tmp")));
    card.answers = {QStringLiteral("Y100001YM")};
    exchange.submit(folder, QStringLiteral("123"), record, waits);
    // The card program got the full record while the link's target is unchanged, so the link was
    // replaced rather than written through. No .tmp file is left afterwards.
    EXPECT_EQ(card.requests.at(0), record);
    QFile v(target);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), QByteArray("keep"));
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(CardExchangeTest, RequestThatCannotBeWritten)
{
    const QString message = QStringLiteral("information: ") + kSubmitFailedPrefix;
    // No folder at all, and an empty folder setting (which would mean the working directory).
    const QString missing = folder + QStringLiteral("gone/");
    // The folder does not exist, so the request cannot be created.
    CardExchange::Result r = exchange.submit(missing, QStringLiteral("123"), record, waits);
    EXPECT_EQ(r.outcome, CardExchange::Outcome::NotSubmitted);
    r = exchange.submit(QString(), QStringLiteral("123"), record, waits);
    EXPECT_EQ(r.outcome, CardExchange::Outcome::NotSubmitted);
    // Each failure shows one message: the prefix plus the request path without its extension. With
    // an empty folder the path is the bare base name.
    EXPECT_EQ(prompts.shown(), QStringList({message + missing + QStringLiteral("QLR1231"),
                                            message + QStringLiteral("QLR1231")}));
    // No wait happens at all. TearDown also confirms that the messages were not shown while busy.
    EXPECT_TRUE(waits.waits.empty());
    // Checked relative to the working directory, where an empty folder setting would have placed
    // the temporary file.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("QLR1231.tmp")));
}

TEST_F(CardExchangeTest, ReadOnlyOrFullFolderLeavesNothing)
{
    const std::string point = dir.file("mnt");
    ASSERT_EQ(::mkdir(point.c_str(), 0700), 0);
    const QString mounted = QString::fromStdString(point) + QLatin1Char('/');
    testsupport::Mounts mounts(point);
    // A 64 KiB tmpfs on the mount point. The test is skipped when mounting is refused, for
    // instance for lack of privilege.
    if (const int e = mounts.tmpfs(64 * 1024)) GTEST_SKIP() << "cannot mount: " << strerror(e);
    // Fill the disk to its last block.
    {
        QFile filler(mounted + QStringLiteral("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'x');
        // Unbuffered 512-byte blocks are written until a write falls short, leaving no room for
        // even a small request.
        while (filler.write(block) == block.size()) {
        }
    }
    CardExchange::Result r = exchange.submit(mounted, QStringLiteral("123"), record, waits);
    EXPECT_EQ(r.outcome, CardExchange::Outcome::NotSubmitted);
    // Only the filler remains, so the failed write left neither a request nor a temporary file.
    EXPECT_EQ(QDir(mounted).entryList(QDir::Files), QStringList{QStringLiteral("filler")});

    QFile::remove(mounted + QStringLiteral("filler"));
    // Mounted again read-only after the space is freed, so the second failure comes from
    // permissions, not from space.
    ASSERT_EQ(mounts.bindReadOnly(), 0);
    r = exchange.submit(mounted, QStringLiteral("123"), record, waits);
    EXPECT_EQ(r.outcome, CardExchange::Outcome::NotSubmitted);
    // One message per failed submit, and no polling started for either.
    EXPECT_EQ(prompts.shown().size(), 2);
    EXPECT_TRUE(waits.waits.empty());
}

// ---- Submit: what the answers make of a sale, a return and a void ----

class CardSubmitTest : public CardExchangeTest
{
protected:
    // Runs the whole submit through the fixture's exchange, waits and prompts. It returns the
    // answer string, or kVoidAnswer or kTimeoutAnswer in the cases below.
    QString submit(const CardForm &form)
    {
        return SubmitCardForm(exchange, waits, prompts, folder, form, kLocale);
    }
    // A negative amount makes the submit a return, sent as a C3 record.
    CardForm returnForm()
    {
        CardForm f = saleForm();
        f.amount = QStringLiteral("    -10.00");
        f.amountValue = -10;
        return f;
    }
};

TEST_F(CardSubmitTest, SaleAnswers)
{
    const QString info = QStringLiteral("information: ");
    const QString ask = QStringLiteral("yesno: ");
    // The void question follows the message after one more CRLF, so a warning that already ends in
    // CRLF leaves a blank line before it.
    const QString q = QStringLiteral("\r\nDO YOU WANT TO VOID THIS TRANSACTION?");
    const struct
    {
        const char *name;
        const char *answer;
        QStringList shown;
    } cases[] = {
        {"Y with YM is captured",
         "Y100001YM",
         {info + QStringLiteral("Transaction Captured -Y100001YM")}},
        {"NM asks with the AVS text",
         "Y100001NM",
         {ask +
          QStringLiteral("Transaction Captured -Y100001NM\r\n"
                         "Neither Address or Zip matches\r\n") +
          q}},
        {"NN shows only the CVC text",
         "Y100001NN",
         {ask + QStringLiteral("Transaction Captured -Y100001NN\r\nNo Match") + q}},
        {"seven characters",
         "Y100001",
         {ask + QStringLiteral("Transaction Captured -Y100001\r\nUnrecognized CVC Return Code") +
          q}},
        {"declined", "DECLINED", {info + QStringLiteral("Transaction Failed -DECLINED")}},
    };
    // Prompts are cleared and one answer is queued per case, so each case sees only its own
    // messages.
    for (const auto &c : cases) {
        prompts.clear();
        card.answers = {QLatin1String(c.answer)};
        // Asked to void: "No" (no scripted answer), so the sale stands.
        EXPECT_EQ(submit(saleForm()), QLatin1String(c.answer)) << c.name;
        EXPECT_EQ(prompts.shown(), c.shown) << c.name;
    }
    // Every request in the loop is a sale record, so declining the question sent no void.
    for (const QByteArray &r : card.requests)
        EXPECT_TRUE(r.startsWith("\"C1\"")) << r.data();
}

TEST_F(CardSubmitTest, ReturnApprovedAndFailed)
{
    // One answer for each submit, in order: the first return is approved, the second refused.
    card.answers = {QStringLiteral("Y100001"), QStringLiteral("DECLINED")};
    EXPECT_EQ(submit(returnForm()), QStringLiteral("Y100001"));
    EXPECT_EQ(submit(returnForm()), QStringLiteral("DECLINED"));
    // An approved return is reported as information and a failed one as a warning. The
    // seven-character answer raises no address or code question.
    EXPECT_EQ(prompts.shown(),
              QStringList({QStringLiteral("information: Return/Credit Captured -Y100001"),
                           QStringLiteral("warning: Return/Credit FAILED -DECLINED")}));
    ASSERT_EQ(card.requests.size(), 2u);
    EXPECT_EQ(card.requests[0],
              "\"C3\",\"Clerk\",\"123\",\"4111111111111111\",\"2709\",\"10.00\"\r\n");
}

TEST_F(CardSubmitTest, VoidApprovedLeavesNoPayment)
{
    // NM on the sale raises the void question; the second answer goes to the void.
    card.answers = {QStringLiteral("Y234567NM"), QStringLiteral("Y234567")};
    prompts.answer(true); // void it
    // After a completed void, kVoidAnswer is returned instead of the sale's answer.
    EXPECT_EQ(submit(saleForm()), kVoidAnswer);
    ASSERT_EQ(card.requests.size(), 2u);
    // The sale's answer was read and deleted, so the void takes its number again.
    EXPECT_EQ(card.names[1], QStringLiteral("QLR1231.REQ"));
    EXPECT_EQ(card.requests[1], "\"C2\",\"Clerk\",\"123\",\"4111111111111111\",\"2709\","
                                "\"25.00\",\"234567\"\r\n");
    EXPECT_EQ(prompts.shown().last(), QStringLiteral("information: VOID Completed"));
}

TEST_F(CardSubmitTest, VoidRefusedKeepsTheSale)
{
    // The sale's NN answer leads to the question, and NOT VOIDED refuses the void.
    card.answers = {QStringLiteral("Y234567NN"), QStringLiteral("NOT VOIDED")};
    prompts.answer(true);
    // The sale's own answer is returned, so the caller still records the sale.
    EXPECT_EQ(submit(saleForm()), QStringLiteral("Y234567NN"));
    EXPECT_EQ(prompts.shown().last(),
              QStringLiteral("warning: VOID FAILED - NOT VOIDED\r\n"
                             "Use X-Charge Software to process Void or process a return"));
}

TEST_F(CardSubmitTest, NothingCameBack)
{
    // Never taken: the time-out, then the sale fails with "Timeout".
    card.takeAt = std::numeric_limits<qint64>::max();
    // Both ways of getting nothing back return kTimeoutAnswer; only the messages tell them apart.
    EXPECT_EQ(submit(saleForm()), kTimeoutAnswer);
    EXPECT_EQ(prompts.shown(),
              QStringList({QStringLiteral("information: ") + kProcessTimedOut,
                           QStringLiteral("information: Transaction Failed -Timeout")}));

    // Taken and never answered: the outcome is unknown, and that is all that is said.
    prompts.clear();
    card.takeAt = 0;
    EXPECT_EQ(submit(saleForm()), kTimeoutAnswer);
    // A single warning built from kUnknownOutcome and kUnknownNoPayment, with no "Transaction
    // Failed" message after it.
    EXPECT_EQ(prompts.shown(),
              QStringList{QStringLiteral("warning: ") + kUnknownOutcome + kUnknownNoPayment});

    // A void that is never answered keeps the sale, and says so.
    prompts.clear();
    // Only the sale has an answer, so the void request is taken and never answered.
    card.answers = {QStringLiteral("Y345678NM")};
    prompts.answer(true);
    EXPECT_EQ(submit(saleForm()), QStringLiteral("Y345678NM"));
    // The warning joins kUnknownOutcome and kUnknownVoidKeepsSale, and the sale's answer is
    // returned so the sale stays recorded.
    EXPECT_EQ(prompts.shown().last(),
              QStringLiteral("warning: ") + kUnknownOutcome + kUnknownVoidKeepsSale);
}

} // namespace
