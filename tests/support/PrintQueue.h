#pragma once
// A real print queue for the print tests: a cups-pdf queue of the test's own, the folder
// cups-pdf writes its jobs to, the wait for a job's PDF, and the command-line tools (pdfinfo,
// pdftotext, pdftoppm, lpadmin) run as processes.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

namespace testsupport {

// Runs `program` and returns what it wrote; `ok` says whether it ended by itself with 0.
inline QString runProgram(const QString &program, const QStringList &args, bool *ok = nullptr)
{
    QProcess p;
    p.start(program, args);
    const bool finished = p.waitForFinished(60000);
    if (ok)
        *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A cups-pdf queue of the test's own, removed again at the end. Needs cupsd (scripts/test
// starts it) and root to add a queue: without them `error` says why and the test fails rather
// than passing unseen. The queue turns jobs into PostScript with pdftocairo, which keeps the
// fonts' text mapping; Ghostscript's default turns them into Type 3 glyphs that pdftotext
// cannot read.
struct TestQueue
{
    QString name;
    QString error;

    explicit TestQueue(QString queue) : name(std::move(queue))
    {
        bool ok = false;
        // lpstat exits with 0 whether or not the scheduler runs: its text says which.
        const QString scheduler =
            runProgram(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &ok);
        if (!ok || !scheduler.contains(QLatin1String("scheduler is running"))) {
            error = QStringLiteral("no CUPS scheduler is running: start cupsd (scripts/test does)");
            return;
        }
        const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
        if (!QFileInfo::exists(ppd)) {
            error = QStringLiteral("cups-pdf is not installed (scripts/setup)");
            return;
        }
        runProgram(QStringLiteral("lpadmin"),
                   {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                    QStringLiteral("cups-pdf:/"), QStringLiteral("-P"), ppd,
                    QStringLiteral("-o"), QStringLiteral("pdftops-renderer-default=pdftocairo")},
                   &ok);
        if (!ok) error = QStringLiteral("lpadmin could not add the queue ") + name;
    }
    ~TestQueue() { runProgram(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name}); }
    TestQueue(const TestQueue &) = delete;
    TestQueue &operator=(const TestQueue &) = delete;
};

// Where cups-pdf writes its jobs: ~/PDF unless its configuration says otherwise.
inline QString cupsPdfFolder()
{
    QString out = QDir::homePath() + QStringLiteral("/PDF");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        for (const QString &line : QString::fromUtf8(conf.readAll()).split(u'\n'))
            if (line.startsWith(QLatin1String("Out ")))
                out = line.mid(4).trimmed().replace(QStringLiteral("${HOME}"), QDir::homePath());
    }
    return out;
}

// A PDF cups-pdf wrote in `folder` whose name holds `namePart` (any, when empty), written no
// earlier than `notBefore` (when valid), once it has been left alone for half a second; empty
// after a minute without one. Other programs print into the same folder.
inline QString waitForJob(const QString &folder, const QString &namePart,
                          const QDateTime &notBefore = {})
{
    for (int wait = 0; wait < 600; ++wait) {
        QThread::msleep(100);
        const QFileInfoList files = QDir(folder).entryInfoList(
            {QStringLiteral("*") + namePart + QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
        for (const QFileInfo &f : files)
            if ((!notBefore.isValid() || f.lastModified() >= notBefore) && f.size() > 0 &&
                f.lastModified().msecsTo(QDateTime::currentDateTime()) > 500)
                return f.absoluteFilePath();
    }
    return {};
}

} // namespace testsupport
