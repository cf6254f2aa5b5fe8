/*
 * Saves a report script to a text file and loads it back. WriteScriptFile writes the header lines,
 * then one "row" line per row, escaping each cell so that a TAB or line break inside a cell cannot
 * split a field or a line. ReadScriptFile takes header lines until the first row, then sizes the
 * script with reset(cells) and appends the rows, unescaping each cell. The reader writes into
 * `state` as it goes, so after a failure `state` may hold part of the file.
 */
#include "ScriptFile.h"

#include "ReportState.h"

#include <QFile>
#include <QSaveFile>

namespace reports {

namespace {

// Example: the three characters a, TAB, b become the four characters a\tb, and unescaped turns
// them back.
QString escaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

// A backslash before any other character yields that character alone ("\x" gives "x"). A backslash
// that ends the text is kept as it is.
QString unescaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar n = text[++i];
        out += n == u't' ? QChar(u'\t') : n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : n;
    }
    return out;
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool WriteScriptFile(const ReportState &state, const QString &fileName, QString *error)
{
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file
    // untouched.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("cannot write ") + fileName);
    const ReportScript &script = state.script;
    QString text = QStringLiteral("# Quillory report script\nwidth %1\ncells %2\nfont %3,%4\n")
                       .arg(state.width)
                       .arg(script.cellsPerRow())
                       .arg(state.reportFont.family())
                       .arg(state.reportFont.pointSize());
    for (int r = 0; r < script.rowCount(); ++r) {
        text += QLatin1String("row");
        // Trailing empty cells are left out.
        int last = script.cellsPerRow() - 1;
        // Only trailing empty cells are dropped; a row whose cells are all empty is written as a
        // bare "row", which the reader accepts.
        while (last >= 0 && script.cellView(r, last).isEmpty())
            --last;
        for (int c = 0; c <= last; ++c) {
            text += u'\t';
            text += escaped(script.cellView(r, c));
        }
        text += u'\n';
        // The text is flushed at about a million characters, so a long script is not held whole in
        // memory.
        if (text.size() > (1 << 20)) {
            file.write(text.toUtf8());
            text.clear();
        }
    }
    file.write(text.toUtf8());
    if (!file.commit())
        return fail(error, QStringLiteral("cannot write ") + fileName);
    return true;
}

bool ReadScriptFile(ReportState &state, const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read ") + fileName);
    // -1 marks "width" and "cells" as not yet seen. `number` counts physical lines, skipped ones
    // included, for the error messages.
    int width = -1, cells = -1, number = 0;
    bool started = false;
    while (!file.atEnd()) {
        ++number;
        QString line = QString::fromUtf8(file.readLine());
        // Stripping both \n and \r accepts files with CRLF line ends.
        while (line.endsWith(u'\n') || line.endsWith(u'\r'))
            line.chop(1);
        const QString where = QStringLiteral("%1:%2: ").arg(fileName).arg(number);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line == QLatin1String("row") || line.startsWith(QLatin1String("row\t"))) {
            // The first row fixes width and cells in `state` and empties the script. From then on,
            // the only header line accepted is "font".
            if (!started) {
                if (width < 0 || cells < 2)
                    return fail(error, where + QStringLiteral("\"width\" and \"cells\" must come first"));
                state.width = width;
                state.cells = cells;
                state.script.reset(cells);
                started = true;
            }
            const QStringList parts = line.split(u'\t');
            // parts[0] is "row" itself. Fewer cells than `cells` leave the rest of the row empty.
            if (parts.size() - 1 > cells)
                return fail(error, where + QStringLiteral("more than %1 cells").arg(cells));
            const int row = state.script.appendRow();
            for (int c = 1; c < parts.size(); ++c)
                state.script.setCell(row, c - 1, unescaped(parts.at(c)));
            continue;
        }
        // The key is the text before the first blank. With no blank the value is empty, and a
        // "width" or "cells" line then fails as a bad value.
        const qsizetype blank = line.indexOf(u' ');
        const QString key = line.left(blank);
        const QString value = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
        bool ok = true;
        if (started && key != QLatin1String("font"))
            return fail(error, where + QStringLiteral("\"%1\" after the first row").arg(key));
        if (key == QLatin1String("width"))
            width = value.toInt(&ok);
        else if (key == QLatin1String("cells"))
            cells = value.toInt(&ok);
        else if (key == QLatin1String("font")) {
            // The last comma splits the value, so a family name may itself contain commas. "DejaVu
            // Sans Mono,10" gives that family at 10 points; comma > 0 also rules out an empty
            // family.
            const qsizetype comma = value.lastIndexOf(u',');
            const int points = value.mid(comma + 1).toInt(&ok);
            ok = ok && comma > 0 && points > 0;
            if (ok)
                state.reportFont = QFont(value.left(comma), points);
        } else
            return fail(error, where + QStringLiteral("unknown line \"%1\"").arg(key));
        // Each line is checked as it is read, so a repeated "width" or "cells" line replaces the
        // earlier one, provided it lies in 1..99 or 2..64.
        if (!ok || (key == QLatin1String("width") && (width < 1 || width > 99)) ||
            (key == QLatin1String("cells") && (cells < 2 || cells > 64)))
            return fail(error, where + QStringLiteral("bad value \"%1\"").arg(value));
    }
    // A file with headers and no rows still yields an empty script with the given cell count.
    if (!started) {
        if (width < 0 || cells < 2)
            return fail(error, fileName + QStringLiteral(": no \"width\" or \"cells\""));
        state.width = width;
        state.cells = cells;
        state.script.reset(cells);
    }
    return true;
}

} // namespace reports
