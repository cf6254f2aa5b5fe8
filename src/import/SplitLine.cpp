#include "SplitLine.h"

namespace import {

QStringList SplitLine(const QString &line, QChar delimiter)
{
    constexpr QChar kQuote = u'"';
    QStringList fields;
    QString field;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = line.at(i);
        if (c == kQuote) {
            const qsizetype close = line.indexOf(kQuote, i + 1);
            if (close < 0) {
                // No partner: the quote alone is dropped, what follows is read as usual.
                ++i;
                continue;
            }
            field += QStringView(line).mid(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        if (c == delimiter) {
            fields.append(field);
            field.clear();
            ++i;
            // A delimiter that ends the line closes the last field and opens none.
            if (i == n)
                return fields;
            continue;
        }
        field += c;
        ++i;
    }
    if (n > 0)
        fields.append(field);
    return fields;
}

QString FieldOf(const QStringList &fields, int slot)
{
    if (slot <= 0 || slot > fields.size())
        return {};
    return fields.at(slot - 1);
}

} // namespace import
