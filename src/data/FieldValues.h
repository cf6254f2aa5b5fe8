#pragma once

#include <QString>

#include "xbase/EngineApi.h"

// Values between fields and record buffers: texts in Windows-1252 on one side and QString on
// the other, dates as keys, logicals as "T"/"F".
namespace data {

// The cut applied to texts before the engine cuts them to the field's width.
constexpr int kTextCut = 59;

QString getText(FIELD4 *f);           // as stored, trailing blanks kept
QString getTrimmedText(FIELD4 *f);    // trailing and leading blanks removed
int getInt(FIELD4 *f);
double getDouble(FIELD4 *f);
double getDate(FIELD4 *f);  // blank or malformed gives 0
bool getBool(FIELD4 *f);
QString getMemo(FIELD4 *f);

// A text is stored unchanged or not at all: a character Windows-1252 cannot hold, NUL
// anywhere, or 0x1A in a memo (the memo file ends a memo there) is refused, never turned into
// something else. The cut to `cut` characters, and the engine's to the field width, stay.
// The bytes to store, or false with *why naming the first character refused.
bool textBytes(const QString &text, int cut, QByteArray *bytes, QString *why);
bool memoBytes(const QString &text, QByteArray *bytes, QString *why);
// The start of a refused value for a message: at most 20 characters, then an ellipsis.
QString shownStart(const QString &text);

// One field at a time (RecordWriter writes a whole record or nothing). A refused text raises
// the engine error e4text, naming the field, and the record's unwritten changes are
// discarded; false then.
bool putText(FIELD4 *f, const QString &text, int cut = kTextCut);
void putInt(FIELD4 *f, int value);
void putDouble(FIELD4 *f, double value);
void putDate(FIELD4 *f, double date);  // 0 or less stores a blank date
void putBool(FIELD4 *f, bool value);
bool putMemo(FIELD4 *f, const QString &text);
// Raises the refusal of `text` for field `f` (as putText does) and discards the record's
// unwritten changes.
void refuseText(FIELD4 *f, const QString &why);

// Removes trailing blanks (the memo rule of some tables).
QString withoutTrailingBlanks(const QString &text);

} // namespace data
