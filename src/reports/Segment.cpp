/*
 * Decodes one script cell into a Segment, reading column numbers and a picture size from fixed
 * character positions. ParseSegment chooses the kind from the first character. The column then
 * comes from characters 2 and 3, or 3 and 4 for a picture, after its alignment character; a
 * horizontal rule reads a second column from characters 4 and 5. Text and file names are views
 * into the cell, so the cell string must outlive the Segment.
 */
#include "Segment.h"

namespace reports {

int ParseColumn(QStringView text, int pos)
{
    // The usual forms, "05", "12" and " 5", without the general number parser.
    if (pos >= 0 && pos + 2 <= text.size()) {
        const char16_t a = text[pos].unicode(), b = text[pos + 1].unicode();
        if (b >= u'0' && b <= u'9') {
            if (a >= u'0' && a <= u'9')
                return (a - u'0') * 10 + (b - u'0');
            if (a == u' ')
                return b - u'0';
        }
    }
    // Other forms, such as "5 " with a trailing blank, go through trimming and toInt. Anything
    // that is not a number, and any negative value such as "-1", reads as 0.
    bool ok = false;
    const int column = text.mid(pos, 2).trimmed().toInt(&ok);
    return ok && column >= 0 ? column : 0;
}

Segment ParseSegment(QStringView cell)
{
    Segment s;
    if (cell.isEmpty())
        return s;
    switch (cell.at(0).unicode()) {
    case u'L': s.kind = Segment::Kind::Left; break;
    case u'R': s.kind = Segment::Kind::Right; break;
    case u'C': s.kind = Segment::Kind::Centre; break;
    case u'V': s.kind = Segment::Kind::VRule; break;
    case u'H': s.kind = Segment::Kind::HRule; break;
    // An eject carries no column or text.
    case u'E': s.kind = Segment::Kind::Eject; return s;
    case u'I': s.kind = Segment::Kind::Image; break;
    // An unknown first character leaves the kind None, which DrawRow skips.
    default: return s;
    }
    if (s.kind == Segment::Kind::Image) {
        // Example: "IR10logo.png" gives align R, column 10 and file "logo.png". A cell of "I"
        // alone aligns left.
        s.align = cell.size() > 1 ? cell.at(1) : QChar(u'L');
        s.column = ParseColumn(cell, 2);
        s.imageFile = cell.mid(4, 60).trimmed();
        return s;
    }
    s.column = ParseColumn(cell, 1);
    if (s.kind == Segment::Kind::HRule)
        s.column2 = ParseColumn(cell, 3);
    else if (s.isText())
        s.text = cell.mid(3);
    return s;
}

bool ParseImageSize(QStringView attribute, double *heightInches, double *widthInches)
{
    // Only the first 'S' counts, because the attribute may also hold other flags. Example: "BS1.50
    // 2.00" is a bold row with a picture 1.5 inches high and 2 inches wide.
    const int s = attribute.indexOf(u'S');
    if (s < 0)
        return false;
    // Generators write the numbers with a point; a comma from a host locale is read the same.
    auto number = [&](int pos, bool *ok) {
        QString t = attribute.mid(s + pos, 5).trimmed().toString();
        t.replace(u',', u'.');
        return t.toDouble(ok);
    };
    bool okH = false, okW = false;
    const double h = number(1, &okH);
    const double w = number(6, &okW);
    // Zero, negative or unreadable sizes give no picture size.
    if (!okH || !okW || h <= 0 || w <= 0)
        return false;
    *heightInches = h;
    *widthInches = w;
    return true;
}

} // namespace reports
