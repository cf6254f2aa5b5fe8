#pragma once

#include <QString>
#include <QStringView>

namespace reports {

// One segment cell of a report script, decoded. The first character selects the code; column
// numbers are two characters read as a decimal number, a leading blank allowed (" 5" and "05"
// are both column 5). A column that is not a number reads as column 0.
struct Segment
{
    enum class Kind { None, Left, Right, Centre, VRule, HRule, Eject, Image };

    Kind kind = Kind::None;
    int column = 0;     // L, R, C, V, I; c1 of H
    int column2 = 0;    // c2 of H
    QStringView text;       // L, R, C: everything from the fourth character on
    QChar align;            // I: 'L', 'C' or 'R'
    QStringView imageFile;  // I: characters 5 to 64, blanks trimmed

    bool isText() const { return kind == Kind::Left || kind == Kind::Right || kind == Kind::Centre; }
};

// The texts of the result are views into `cell`, valid as long as it is.
Segment ParseSegment(QStringView cell);

// A two-character column number starting at `pos` of `text`.
int ParseColumn(QStringView text, int pos);

// The image size of an "S" attribute, in inches: characters 2 to 6 the height, 7 to 11 the
// width. False when the attribute does not give both.
bool ParseImageSize(QStringView attribute, double *heightInches, double *widthInches);

} // namespace reports
