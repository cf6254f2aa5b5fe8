#pragma once

#include <QByteArray>
#include <QString>

#include <set>

namespace core {
class Prompts;
}

// The conversation with the card program through the card folder: one request file written
// (".tmp", then renamed to ".REQ"), then its answer file (".ans") awaited, read and deleted.
// The file names and the schedule are described in docs/formats.md ("Card requests and
// answers").
namespace invoicing {

// The clock and the waits of an exchange. The program waits on the real clock with its window
// painted; tests put a clock of their own in its place so that minutes pass in milliseconds.
class CardWaits
{
public:
    virtual ~CardWaits() = default;
    // Milliseconds on a clock that never goes back.
    virtual qint64 now() = 0;
    // Returns once `ms` milliseconds have passed on that clock.
    virtual void wait(int ms) = 0;
    // The exchange begins (true) and ends (false): the busy cursor, and no input taken. No
    // message is shown in between.
    virtual void busy(bool on) { (void)on; }
};

// When to look for the answer. After the request is written: `firstWaitMs`, then a look every
// `pollMs`. After more than `looksBeforeTimeOut` fruitless looks a request still in the folder
// was never taken: it is deleted and the exchange timed out (141.5 s with these values). A
// request that was taken is waited for until `answerLimitMs` after it was written; then the
// outcome is unknown. The card program answers or gives up within a minute or two of taking a
// request (its authorisation network times out well before), so five minutes, twice the time a
// request may wait to be taken, is long enough never to cut off a slow answer and short enough
// that a card program that has stopped does not hold the invoice editor indefinitely.
struct CardSchedule
{
    int firstWaitMs = 5000;
    int pollMs = 1500;
    int looksBeforeTimeOut = 90;
    int answerLimitMs = 300000;
};

class CardExchange
{
public:
    enum class Outcome {
        Answered,     // `answer` holds the card answer
        NotSubmitted, // the request could not be written; "Unable to submit charge to: " shown
        NotTaken,     // never taken; deleted; "Process Timed Out" shown
        Unanswered,   // taken, but no answer within the limit: the outcome is unknown
    };
    struct Result
    {
        Outcome outcome = Outcome::NotSubmitted;
        QString answer;
    };

    explicit CardExchange(core::Prompts &prompts, CardSchedule schedule = {});

    // Submits `record` for invoice `invoice` (IsCardInvoiceNumber() must hold) through the
    // card folder `folder` (with or without its trailing "/"): the first sequence number
    // whose answer file is not in the folder (and that no unanswered request of this exchange
    // has used), the request written readable and writable by its owner only, then the answer
    // awaited on `waits`. An answer is read without its double quotes (at most 4 KiB) and its
    // file deleted. The messages of a failed write and of a request never taken are shown
    // here, after the busy state has ended; an unknown outcome is the caller's to report.
    Result submit(const QString &folder, const QString &invoice, const QByteArray &record,
                  CardWaits &waits);

    // The path of the request files without their extension: the folder, "QLR", the invoice
    // number and the sequence number `n`.
    static QString basePath(const QString &folder, const QString &invoice, int n);

    // The sequence number the next submission for `invoice` takes.
    int nextSequence(const QString &folder, const QString &invoice) const;

private:
    core::Prompts &m_prompts;
    CardSchedule m_schedule;
    // Requests that were taken and never answered. Their answer may still come; a later
    // transaction must not take it for its own, so their numbers are not used again while the
    // program runs.
    std::set<QString> m_unanswered;
};

inline const QString kSubmitFailedPrefix = QStringLiteral("Unable to submit charge to: ");
inline const QString kProcessTimedOut = QStringLiteral(
    "Process Timed Out\r\nMake sure x-charge server is running and try again later.");

} // namespace invoicing
