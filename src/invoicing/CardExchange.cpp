#include "CardExchange.h"

#include "core/Cp1252.h"
#include "core/Prompts.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace invoicing {

namespace {

constexpr qint64 kAnswerReadLimit = 4096;

// Writes `bytes` into a new file `path` that only its owner may read or write. A file left at
// `path` by an earlier stop is removed first; the file is created anew (never opened through a
// link someone put there). False, with nothing left at `path`, when any step fails.
bool writePrivateFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    // A default ACL of the folder may widen what the mode asked for; this narrows it again.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += n;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) ::unlink(name.constData());
    return ok;
}

// The answer in `path` when the card program has written one: its characters without double
// quotes. An empty file is an answer still being written.
bool readAnswer(const QString &path, QString *answer)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = file.read(kAnswerReadLimit);
    file.close();
    if (bytes.isEmpty()) return false;
    bytes.replace('"', QByteArray());
    *answer = core::fromCp1252(bytes);
    return true;
}

} // namespace

CardExchange::CardExchange(core::Prompts &prompts, CardSchedule schedule)
    : m_prompts(prompts), m_schedule(schedule)
{
}

QString CardExchange::basePath(const QString &folder, const QString &invoice, int n)
{
    QString path = folder;
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    return path + QStringLiteral("QLR") + invoice.trimmed() + QString::number(n);
}

int CardExchange::nextSequence(const QString &folder, const QString &invoice) const
{
    int n = 1;
    while (QFileInfo::exists(basePath(folder, invoice, n) + QStringLiteral(".ans")) ||
           m_unanswered.count(basePath(folder, invoice, n)))
        ++n;
    return n;
}

CardExchange::Result CardExchange::submit(const QString &folder, const QString &invoice,
                                          const QByteArray &record, CardWaits &waits)
{
    Result result;
    waits.busy(true);
    const QString base = basePath(folder, invoice, nextSequence(folder, invoice));
    const QString request = base + QStringLiteral(".REQ");
    const QString answer = base + QStringLiteral(".ans");
    const QString temporary = base + QStringLiteral(".tmp");
    // An empty folder setting would put the request into the working directory, which is the
    // data directory.
    const bool written = !folder.trimmed().isEmpty() && QFileInfo(folder).isDir() &&
                         writePrivateFile(temporary, record);
    if (!written || ::rename(QFile::encodeName(temporary).constData(),
                             QFile::encodeName(request).constData()) != 0) {
        if (written) ::unlink(QFile::encodeName(temporary).constData());
        waits.busy(false);
        m_prompts.information(kSubmitFailedPrefix + base);
        return result;
    }

    const qint64 start = waits.now();
    waits.wait(m_schedule.firstWaitMs);
    for (int tries = 0;;) {
        if (readAnswer(answer, &result.answer)) {
            QFile::remove(answer);
            waits.busy(false);
            result.outcome = Outcome::Answered;
            return result;
        }
        waits.wait(m_schedule.pollMs);
        if (++tries <= m_schedule.looksBeforeTimeOut) continue;
        // Deleting the request settles it: the card program cannot take it afterwards. When it
        // is gone already, it has been taken and its answer is awaited.
        const QByteArray requestName = QFile::encodeName(request);
        if (::unlink(requestName.constData()) == 0) {
            waits.busy(false);
            m_prompts.information(kProcessTimedOut);
            result.outcome = Outcome::NotTaken;
            return result;
        }
        if (waits.now() - start >= m_schedule.answerLimitMs) {
            m_unanswered.insert(base);
            waits.busy(false);
            result.outcome = Outcome::Unanswered;
            return result;
        }
    }
}

} // namespace invoicing
