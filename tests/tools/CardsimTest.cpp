// tools/cardsim run as the card program it stands in for: requests dropped into a temporary
// folder are taken and answered by its rules; what it keeps of a card is the last four digits.

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Only the last four digits of this number may reach the journal: the test checks that the full
// digits never do.
const char kCard[] = "5555555555554444";

// Builds one request line of quoted, comma-separated fields ending in CRLF, e.g. request("C3",
// "10.00") gives six fields: kind, "Clerk", "77", the card, "2709", "10.00".
QByteArray request(const char *kind, const char *amount, const char *card = kCard)
{
    QByteArray r = QByteArray("\"") + kind + "\",\"Clerk\",\"77\",\"" + card + "\",\"2709\",\"" +
                   amount + "\"";
    // C1 requests carry three more fields; the journal must keep none of "8642" or "2709".
    if (QByteArray(kind) == "C1") r += ",\"02134\",\"4 Quay Street\",\"8642\"";
    return r + "\r\n";
}

class CardsimTest : public ::testing::Test
{
protected:
    testsupport::TempDir dir;
    // Members start in the order they are declared, so dir has to stay above folder for its path
    // to exist here.
    QString folder = QString::fromStdString(dir.path());

    void put(const QString &name, const QByteArray &bytes)
    {
        QFile f(folder + QLatin1Char('/') + name);
        // A failed ASSERT leaves only this helper; the test goes on, and the missing file later
        // reads as "(missing)".
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString &name)
    {
        QFile f(folder + QLatin1Char('/') + name);
        // A file that cannot be opened gives a marker, so a failed comparison shows it rather than
        // an empty value.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    // Runs cardsim until it has taken `count` requests.
    void run(const QStringList &options, int count)
    {
        QProcess p;
        // The journal sits in the watched folder, but its name has no .REQ, so cardsim does not
        // take it as a request.
        p.start(QStringLiteral(CARDSIM),
                QStringList{folder, QStringLiteral("--poll"), QStringLiteral("5"),
                            QStringLiteral("--count"), QString::number(count),
                            QStringLiteral("--journal"), folder + QStringLiteral("/journal")} +
                    options);
        // Bounds the run: if cardsim never takes count requests, the test fails here instead of
        // hanging.
        ASSERT_TRUE(p.waitForFinished(30000)) << "cardsim did not take every request";
        EXPECT_EQ(p.exitCode(), 0);
    }
};

TEST_F(CardsimTest, AnswersByItsRules)
{
    put(QStringLiteral("QLR771.REQ"), request("C1", "20.00"));
    put(QStringLiteral("QLR772.REQ"), request("C1", "60.00"));                    // over 50
    put(QStringLiteral("QLR773.REQ"), request("C1", "5.00", "6011000990139424")); // prefix
    put(QStringLiteral("QLR774.REQ"), request("C3", "10.00"));
    put(QStringLiteral("QLR775.REQ"), "\"C1\",\"Clerk\"\r\n");
    put(QStringLiteral("QLR776.REQ"), request("C2", "20.00").replace("\r\n", ",\"100001\"\r\n"));
    run({"--decline-over", "50", "--decline-prefix", "6011", "--avs", "Z", "--cvc", "N"}, 6);
    // Declines use no approval number: 771 gets 100001 and 774 the next one, 100002; C1 answers
    // end with the --avs and --cvc letters.
    EXPECT_EQ(read(QStringLiteral("QLR771.ans")), "\"Y100001ZN\"");
    EXPECT_EQ(read(QStringLiteral("QLR772.ans")), "\"DECLINED\"");
    EXPECT_EQ(read(QStringLiteral("QLR773.ans")), "\"DECLINED\"");
    EXPECT_EQ(read(QStringLiteral("QLR774.ans")), "\"Y100002\"");
    EXPECT_EQ(read(QStringLiteral("QLR775.ans")), "\"ERROR BAD REQUEST\"");
    EXPECT_EQ(read(QStringLiteral("QLR776.ans")), "\"Y100001\"");
    // Answers must be readable and writable by their owner alone.
    EXPECT_EQ(QFile::permissions(folder + QStringLiteral("/QLR771.ans")),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // Every request that was taken is removed from the folder.
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.REQ")}, QDir::Files).isEmpty());

    const QByteArray journal = read(QStringLiteral("journal"));
    // The card shows here masked down to its last four digits.
    EXPECT_TRUE(journal.contains("QLR771.REQ C1|77|xxxxxxxxxxxx4444|20.00||Y100001ZN\n"))
        << journal.data();
    EXPECT_FALSE(journal.contains(kCard));
    EXPECT_FALSE(journal.contains("8642"));
    EXPECT_FALSE(journal.contains("2709"));
}

TEST_F(CardsimTest, ShortAnswersAndRefusedVoids)
{
    put(QStringLiteral("QLR771.REQ"), request("C1", "20.00"));
    put(QStringLiteral("QLR772.REQ"), request("C2", "20.00").replace("\r\n", ",\"100001\"\r\n"));
    // --short drops the trailing letters, so 771 answers "Y100001" rather than "Y100001ZN".
    run({"--short", "--refuse-voids", "--delay", "20"}, 2);
    EXPECT_EQ(read(QStringLiteral("QLR771.ans")), "\"Y100001\"");
    EXPECT_EQ(read(QStringLiteral("QLR772.ans")), "\"NOT VOIDED\"");
}

TEST_F(CardsimTest, UsageNamesEveryRule)
{
    QProcess p;
    p.start(QStringLiteral(CARDSIM), {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    const QByteArray usage = p.readAllStandardOutput();
    for (const char *option : {"--decline-over", "--decline-prefix", "--refuse-voids", "--avs",
                               "--cvc", "--short", "--delay", "--never-take", "--never-answer"})
        EXPECT_TRUE(usage.contains(option)) << option;

    // A folder that does not exist makes cardsim exit with 2.
    p.start(QStringLiteral(CARDSIM), {folder + QStringLiteral("/missing")});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 2);
}

} // namespace
