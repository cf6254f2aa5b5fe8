/*
 * Converts field values between the engine's record buffers and Qt types, and checks texts before
 * they are stored. Reads decode Windows-1252 bytes into QString. Writes of texts and memos go
 * through textBytes or memoBytes, which encode the text and run checkBytes on it. On a refusal,
 * refuseText discards the record's pending changes and raises e4text, and shownStart keeps the
 * refused value short and printable in that message.
 */
#include "FieldValues.h"

#include "core/Cp1252.h"
#include "core/Dates.h"
#include "xbase/File.h"

#include <algorithm>
#include <cstring>

namespace data {

// The length comes from strlen, so the text ends at the first NUL in the buffer.
QString getText(FIELD4 *f)
{
    const char *s = f4str(f);
    return core::fromCp1252(s, qsizetype(std::strlen(s)));
}

QString getTrimmedText(FIELD4 *f) { return getText(f).trimmed(); }
int getInt(FIELD4 *f) { return int(f4long(f)); }
double getDouble(FIELD4 *f) { return f4double2(f); }
double getDate(FIELD4 *f) { return core::KeyToDate(QString::fromLatin1(f4str(f))); }
bool getBool(FIELD4 *f) { return f4true(f) != 0; }

QString getMemo(FIELD4 *f)
{
    const char *s = f4memoStr(f);
    return core::fromCp1252(s, qsizetype(std::strlen(s)));
}

namespace {

// Gives the clause that refuseText places after "field X of Y:", quoting only the shown start of
// the text rather than all of it.
QString refusedCharacter(const QString &text, const QString &why)
{
    return QStringLiteral("the text \"%1\" %2").arg(shownStart(text), why);
}

// The first character of `text` outside Windows-1252, as a whole code point.
char32_t firstUnstorable(const QString &text)
{
    // Each code point is tested on its own, so a character outside the Basic Multilingual Plane is
    // reported whole and not as its two surrogate halves.
    for (char32_t u : text.toUcs4()) {
        const QString one = QString::fromUcs4(&u, 1);
        if (!core::firstCharacterNotInCp1252(one).isNull()) return u;
    }
    return 0;
}

// The checks run in a fixed order and only the first fault found is named: a character
// Windows-1252 cannot hold, then NUL, then 0x1A (memos only). *why is written only when the result
// is false.
bool checkBytes(const QString &text, const QByteArray &bytes, bool ok, bool memo, QString *why)
{
    if (!ok) {
        const char32_t u = firstUnstorable(text);
        const QString code = QString::number(uint(u), 16).toUpper().rightJustified(4, QLatin1Char('0'));
        *why = refusedCharacter(text, QStringLiteral("holds %1 (U+%2), which the tables' character "
                                                     "set, Windows-1252, cannot hold")
                                          .arg(QString::fromUcs4(&u, 1), code));
        return false;
    }
    if (bytes.contains('\0')) {
        *why = refusedCharacter(text, QStringLiteral("holds the character NUL (0x00)"));
        return false;
    }
    if (memo && bytes.contains('\x1A')) {
        *why = refusedCharacter(text, QStringLiteral("holds the character 0x1A, which ends a "
                                                     "memo in the memo file"));
        return false;
    }
    return true;
}

} // namespace

QString shownStart(const QString &text)
{
    // A text of 25 characters shows its first 20 followed by an ellipsis; one of exactly 20
    // characters shows whole, with no ellipsis.
    constexpr qsizetype kShown = 20;
    QList<uint> points = text.toUcs4();
    const bool cut = points.size() > kShown;
    points.resize(std::min(points.size(), kShown));
    // Control characters (NUL among them) would end or break the message line.
    for (uint &u : points)
        if (u < 0x20 || u == 0x7F) u = 0xFFFD;
    QString shown = QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()),
                                      points.size());
    return cut ? shown + QChar(0x2026) : shown;
}

// The cut comes before encoding, so with the default of 59 a character Windows-1252 cannot hold at
// position 60 or later is never checked and never refused.
bool textBytes(const QString &text, int cut, QByteArray *bytes, QString *why)
{
    const QString kept = text.left(cut);
    bool ok = false;
    *bytes = core::toCp1252(kept, &ok);
    return checkBytes(kept, *bytes, ok, false, why);
}

bool memoBytes(const QString &text, QByteArray *bytes, QString *why)
{
    bool ok = false;
    *bytes = core::toCp1252(text, &ok);
    return checkBytes(text, *bytes, ok, true, why);
}

void refuseText(FIELD4 *f, const QString &why)
{
    xbase::Table &table = f->table();
    // Pending changes are dropped before the error is raised, so the message's statement that
    // nothing of the record was stored holds.
    d4discardChanges(&table);
    const QString text = QStringLiteral("field %1 of %2: %3; nothing of the record was stored")
                             .arg(QString::fromStdString(f->info().name),
                                  QString::fromStdString(xbase::fs::baseName(table.name())), why);
    table.engine().raise(xbase::e4text, text.toStdString());
}

bool putText(FIELD4 *f, const QString &text, int cut)
{
    QByteArray bytes;
    QString why;
    if (!textBytes(text, cut, &bytes, &why)) {
        refuseText(f, why);
        return false;
    }
    f4assign(f, bytes.constData());
    return true;
}

void putInt(FIELD4 *f, int value) { f4assignLong(f, value); }
void putDouble(FIELD4 *f, double value) { f4assignDouble(f, value); }

void putDate(FIELD4 *f, double date)
{
    f4assign(f, core::DateToKey(date).toLatin1().constData());
}

void putBool(FIELD4 *f, bool value) { f4assign(f, value ? "T" : "F"); }

bool putMemo(FIELD4 *f, const QString &text)
{
    QByteArray bytes;
    QString why;
    if (!memoBytes(text, &bytes, &why)) {
        refuseText(f, why);
        return false;
    }
    f4memoAssignN(f, bytes.constData(), unsigned(bytes.size()));
    return true;
}

QString withoutTrailingBlanks(const QString &text)
{
    // isSpace also counts tabs and line ends, and leading blanks are kept: "ab \t\n" gives "ab",
    // while " ab" stays " ab".
    qsizetype n = text.size();
    while (n > 0 && text[n - 1].isSpace()) --n;
    return text.left(n);
}

} // namespace data
