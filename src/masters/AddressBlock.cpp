/*
 * Builds a customer's name line and a five-line address block from a customer buffer. The layout
 * depends on whether customers are named as people or as firms.
 */
#include "AddressBlock.h"

namespace masters {

QString NameLine(const data::CustomerBuffer &c)
{
    // The title as loaded keeps its padding, so an empty part leaves its blanks inside.
    return (c.title + QLatin1Char(' ') + c.first.trimmed() + QLatin1Char(' ') + c.last).trimmed();
}

QString CustomerName(const data::CustomerBuffer &c, bool byName)
{
    return byName ? NameLine(c) : c.addr1.trimmed();
}

AddressLines BuildAddressBlock(const data::CustomerBuffer &c, bool byName)
{
    const QString name = NameLine(c);
    AddressLines lines;
    lines[0] = byName ? name : c.addr1.trimmed();
    lines[1] = byName ? c.addr1.trimmed() : name;
    lines[2] = c.addr2.trimmed();
    lines[3] = c.addr3.trimmed();
    lines[4] = c.addr4.trimmed();
    // n ends on the last non-empty line; it stops at 0 even when every line is empty.
    int n = 4;
    while (n > 0 && lines[size_t(n)].isEmpty())
        --n;
    const QString zip = c.zip.trimmed();
    // Example: a 24-character last line at index 2 puts the postal code alone on index 3. At index
    // 4 there is no next line, so the code is appended.
    if (lines[size_t(n)].size() > 22 && n < 4)
        lines[size_t(n) + 1] = QString(20, QLatin1Char(' ')) + zip;
    else
        lines[size_t(n)] += QLatin1String("  ") + zip;
    return lines;
}

} // namespace masters
