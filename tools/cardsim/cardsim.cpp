// cardsim: a stand-in for the card program, for trying card processing and for the tests. It
// watches a folder for request files, takes each one and writes its answer file, deciding by
// the rules given on its command line. It reads the request as the card program does
// (docs/formats.md, "Card requests and answers") and shares no code with the program, so a
// test against it checks the files themselves.
//
// It keeps nothing of a card but its last four digits: the request is deleted once read, and
// the journal shows the number masked.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Printed on --help to standard output, and after every usage error to standard error.
const char kUsage[] =
    "usage: cardsim FOLDER [options]\n"
    "\n"
    "Watches FOLDER for card requests (QLR<invoice><n>.REQ), takes each one (reads and\n"
    "deletes it) and writes its answer (QLR<invoice><n>.ans) as the card program does.\n"
    "Runs until stopped (Ctrl+C) unless --count is given. Prints \"cardsim: watching FOLDER\"\n"
    "once it is looking.\n"
    "\n"
    "Deciding (a sale or return is approved unless a rule declines it):\n"
    "  --decline-over AMOUNT    decline a sale or return of more than AMOUNT\n"
    "  --decline-prefix DIGITS  decline a card whose number begins with DIGITS (repeatable)\n"
    "  --refuse-voids           refuse every void\n"
    "Answering:\n"
    "  --avs CODE               address check code of an approved sale (default Y)\n"
    "  --cvc CODE               security code check code of an approved sale (default M)\n"
    "  --short                  answer an approved sale with seven characters (no codes)\n"
    "  --delay MS               wait MS milliseconds after taking a request (default 0)\n"
    "  --never-take             leave every request where it is (card program not running)\n"
    "  --never-answer           take every request and never answer (card program hung)\n"
    "Running:\n"
    "  --poll MS                look at the folder every MS milliseconds (default 250)\n"
    "  --count N                stop after taking N requests\n"
    "  --journal FILE           append a line per request taken: file, kind, invoice, card\n"
    "                           (last four digits only), amount, void reference, answer\n"
    "\n"
    "Answers: an approved sale \"Y\", a six-digit approval code, the AVS and the CVC code\n"
    "(\"Y100001YM\"); an approved return \"Y\" and the code; an approved void \"Y\" and the\n"
    "reference it was sent; a declined sale or return \"DECLINED\"; a refused void\n"
    "\"NOT VOIDED\"; a request that cannot be read \"ERROR BAD REQUEST\". Each is written in\n"
    "double quotes, through a temporary file renamed into place.\n";

// Filled once by parse and then only read; Simulator keeps a reference to it, so it must outlive
// the Simulator.
struct Options
{
    QString folder;
    // Empty means no amount limit; when set, a sale or return strictly above it is declined.
    std::optional<double> declineOver;
    QStringList declinePrefixes;
    bool refuseVoids = false;
    QString avs = QStringLiteral("Y");
    QString cvc = QStringLiteral("M");
    bool shortAnswer = false;
    int delayMs = 0;
    bool neverTake = false;
    bool neverAnswer = false;
    int pollMs = 250;
    // Negative means run until stopped; otherwise main returns once this many requests have been
    // taken.
    long count = -1;
    QString journal;
};

[[noreturn]] void usageError(const char *what)
{
    std::fprintf(stderr, "cardsim: %s\n\n%s", what, kUsage);
    std::exit(2);
}

std::optional<double> amountOf(QString text)
{
    bool ok = false;
    const double v = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        // Takes the argument after the option and moves i past it, so the loop does not read the
        // value again as an argument.
        auto value = [&]() -> QString {
            if (i + 1 >= argc) usageError("an option lacks its value");
            return QString::fromLocal8Bit(argv[++i]);
        };
        auto number = [&]() -> long {
            bool ok = false;
            const long n = value().toLong(&ok);
            if (!ok || n < 0) usageError("an option needs a number of 0 or more");
            return n;
        };
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (a == QLatin1String("--decline-over")) {
            o.declineOver = amountOf(value());
            if (!o.declineOver) usageError("--decline-over needs an amount");
        } else if (a == QLatin1String("--decline-prefix")) {
            o.declinePrefixes << value();
        } else if (a == QLatin1String("--refuse-voids")) {
            o.refuseVoids = true;
        } else if (a == QLatin1String("--avs")) {
            // Only the first character is kept, so each check code adds exactly one character to
            // an answer.
            o.avs = value().left(1);
        } else if (a == QLatin1String("--cvc")) {
            o.cvc = value().left(1);
        } else if (a == QLatin1String("--short")) {
            o.shortAnswer = true;
        } else if (a == QLatin1String("--delay")) {
            o.delayMs = int(number());
        } else if (a == QLatin1String("--never-take")) {
            o.neverTake = true;
        } else if (a == QLatin1String("--never-answer")) {
            o.neverAnswer = true;
        } else if (a == QLatin1String("--poll")) {
            // A poll of 0 is raised to 1 millisecond, so the loop never runs without sleeping.
            o.pollMs = std::max(1, int(number()));
        } else if (a == QLatin1String("--count")) {
            o.count = number();
        } else if (a == QLatin1String("--journal")) {
            o.journal = value();
        } else if (a.startsWith(QLatin1String("-")) || !o.folder.isEmpty()) {
            usageError("unknown argument");
        } else {
            o.folder = a;
        }
    }
    if (o.folder.isEmpty()) usageError("no folder given");
    if (!QFileInfo(o.folder).isDir()) usageError("the folder does not exist");
    return o;
}

// The fields of a request line: every field in double quotes, separated by commas.
std::optional<QStringList> fieldsOf(QByteArray bytes)
{
    // A request is one line ending in CRLF whose fields sit in double quotes; e.g. "C3","a",""
    // followed by CRLF gives three fields: C3, a and an empty one.
    if (!bytes.endsWith("\r\n")) return std::nullopt;
    bytes.chop(2);
    if (bytes.size() < 2 || !bytes.startsWith('"') || !bytes.endsWith('"')) return std::nullopt;
    const QString line = QString::fromLatin1(bytes.mid(1, bytes.size() - 2));
    // Splitting on the quote-comma-quote separator leaves any stray quote inside a field, and that
    // rejects the whole line.
    const QStringList fields = line.split(QStringLiteral("\",\""));
    for (const QString &f : fields)
        if (f.contains(QLatin1Char('"'))) return std::nullopt;
    return fields;
}

QString masked(const QString &card)
{
    // A 16-digit number becomes twelve x's and its last four digits; four digits or fewer are kept
    // as they are.
    return card.size() <= 4 ? card : QString(card.size() - 4, QLatin1Char('x')) + card.right(4);
}

class Simulator
{
public:
    explicit Simulator(const Options &o) : m_o(o) {}

    // Answers one request file; false when it could not be taken.
    bool take(const QString &requestPath)
    {
        // The request is deleted before it is answered; when it cannot be read or deleted, false
        // is returned and the file may stay for the next poll.
        QFile file(requestPath);
        if (!file.open(QIODevice::ReadOnly)) return false;
        // A longer request is judged on its first 64 KiB only.
        QByteArray bytes = file.read(64 * 1024);
        file.close();
        if (!QFile::remove(requestPath)) return false;
        // Drops the four-character .REQ extension, so QLR5001.REQ is answered in QLR5001.ans.
        const QString base = requestPath.left(requestPath.size() - 4);

        QString kind, invoice, card, amount, reference;
        QString answer = QStringLiteral("ERROR BAD REQUEST");
        // Journal fields are filled only for a line that parses; otherwise they stay empty while
        // the answer reports the bad request.
        if (const std::optional<QStringList> f = fieldsOf(bytes)) {
            answer = decide(*f);
            kind = f->value(0);
            invoice = f->value(2);
            card = masked(f->value(3));
            amount = f->value(5);
            if (kind == QLatin1String("C2")) reference = f->value(6);
        }
        // Overwrites the raw request, card number included, once its fields are taken.
        bytes.fill('\0');
        if (m_o.delayMs > 0) QThread::msleep(ulong(m_o.delayMs));
        const bool answered =
            !m_o.neverAnswer && writeAnswer(base + QStringLiteral(".ans"), answer);
        // The journal shows (none) when no answer was written, whether by --never-answer or by a
        // failed write.
        note(QFileInfo(requestPath).fileName(), {kind, invoice, card, amount, reference,
                                                 answered ? answer : QStringLiteral("(none)")});
        return true;
    }

private:
    QString decide(const QStringList &f)
    {
        const QString kind = f.value(0);
        // Field counts per kind: a C1 sale needs 9, a C3 return 6, a C2 void 7; any other kind
        // gets -1, which never matches, so it is answered as a bad request.
        const int expected = kind == QLatin1String("C1")   ? 9
                             : kind == QLatin1String("C3") ? 6
                             : kind == QLatin1String("C2") ? 7
                                                           : -1;
        if (f.size() != expected) return QStringLiteral("ERROR BAD REQUEST");
        if (kind == QLatin1String("C2")) {
            // A void is approved only with a six-character reference, which is echoed back after
            // the Y.
            if (m_o.refuseVoids || f.value(6).size() != 6) return QStringLiteral("NOT VOIDED");
            return QLatin1Char('Y') + f.value(6);
        }
        const std::optional<double> amount = amountOf(f.value(5));
        if (!amount) return QStringLiteral("ERROR BAD REQUEST");
        if (m_o.declineOver && *amount > *m_o.declineOver) return QStringLiteral("DECLINED");
        // Prefixes are matched against the full card number, before masking.
        for (const QString &p : m_o.declinePrefixes)
            if (f.value(3).startsWith(p)) return QStringLiteral("DECLINED");
        // The counter is shared by all approvals of this run, so codes run 100001, 100002 and so
        // on; declines and voids do not advance it. With the defaults the first approved sale
        // answers Y100001YM.
        const QString code = QString::number(100000 + ++m_approvals);
        if (kind == QLatin1String("C3") || m_o.shortAnswer) return QLatin1Char('Y') + code;
        return QLatin1Char('Y') + code + m_o.avs + m_o.cvc;
    }

    // The answer in double quotes, through a temporary file so it is never seen half-written.
    static bool writeAnswer(const QString &path, const QString &answer)
    {
        // The answer goes to the path plus -part and is then renamed into place; rename replaces
        // any existing answer in one step.
        const QString part = path + QStringLiteral("-part");
        QFile file(part);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        ::fchmod(file.handle(), S_IRUSR | S_IWUSR);
        const QByteArray bytes = '"' + answer.toLatin1() + '"';
        const bool ok = file.write(bytes) == bytes.size() && file.flush();
        file.close();
        if (!ok || ::rename(QFile::encodeName(part).constData(),
                            QFile::encodeName(path).constData()) != 0) {
            QFile::remove(part);
            return false;
        }
        return true;
    }

    void note(const QString &name, const QStringList &fields)
    {
        // The journal is opened anew for each request, and a failure to open it is ignored, so
        // answering never depends on it.
        if (m_o.journal.isEmpty()) return;
        QFile journal(m_o.journal);
        if (!journal.open(QIODevice::Append | QIODevice::Text)) return;
        // One line per request: the file name, a space, then kind, invoice, masked card, amount,
        // void reference and answer joined by |.
        journal.write((name + QLatin1Char(' ') + fields.join(QLatin1Char('|')) + QLatin1Char('\n'))
                          .toLatin1());
    }

    const Options &m_o;
    long m_approvals = 0;
};

} // namespace

int main(int argc, char **argv)
{
    const Options o = parse(argc, argv);
    Simulator simulator(o);
    // The watching line is flushed at once, so a process reading the output knows the folder is
    // being watched.
    std::printf("cardsim: watching %s\n", qPrintable(o.folder));
    std::fflush(stdout);
    long taken = 0;
    const QDir folder(o.folder);
    for (;;) {
        // With --never-take the loop only sleeps, leaving every request in place until stopped.
        if (!o.neverTake) {
            // The pattern is case-sensitive, so only upper-case .REQ names are taken, and names
            // are handled in sorted order.
            const QStringList requests = folder.entryList(
                {QStringLiteral("QLR*.REQ")}, QDir::Files | QDir::CaseSensitive, QDir::Name);
            for (const QString &name : requests) {
                // A request that could not be taken is not counted toward --count.
                if (!simulator.take(folder.filePath(name))) continue;
                if (o.count >= 0 && ++taken >= o.count) return 0;
            }
        }
        QThread::msleep(ulong(o.pollMs));
    }
}
