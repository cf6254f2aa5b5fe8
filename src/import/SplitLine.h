#pragma once

#include <QString>
#include <QStringList>

// How one line of an import file falls into fields.
namespace import {

// The fields of `line`, numbered from 1 by their place in the list. Fields are separated by
// `delimiter`. A double quote opens a quoted part that runs to the next double quote; its text
// is taken as it is, delimiters included, and both quotes are dropped. Text before and after a
// quoted part in the same field joins it, so a doubled quote inside quoted text vanishes. A
// quote with no closing partner is dropped and the rest of the line read as unquoted text. A
// delimiter at the very end of the line adds no empty field; empty fields between delimiters
// count. An empty line has no fields.
QStringList SplitLine(const QString &line, QChar delimiter);

// Field `slot` (from 1) of `fields`; the empty text for slot 0 (the item is not in the file)
// and for a slot beyond the fields of the line.
QString FieldOf(const QStringList &fields, int slot);

} // namespace import
