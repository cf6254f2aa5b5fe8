/*
 * Tests the number helpers: roundCents rounds to cents from the double as it is stored, readNumber
 * and IsNumber parse with one given decimal separator only, and fixedText and FixedText
 * right-align printf-style output with that separator. Each test stands alone, but the last one
 * switches the C library's LC_NUMERIC to a comma locale and puts it back, to show that neither
 * writing nor reading follows it.
 */
#include "core/Numbers.h"
#include "core/Locale.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>

using namespace core;

// The expected values follow the exact binary value of each literal: 0.125 is exact in binary and
// goes away from zero to 0.13, while 1.005 and 2.675 sit just below the half and go down.
TEST(NumbersTest, RoundCentsFollowsTheExactDouble)
{
    const struct
    {
        double x;
        double rounded;
    } rows[] = {
        {1.005, 1.00}, // stored just below 1.005
        {0.125, 0.13}, // exact half: away from zero
        {-0.125, -0.13},
        {2.675, 2.67}, // stored below; plain double arithmetic gives 2.68
        {-2.675, -2.67},
        {0.145, 0.14},
        {8.325, 8.32},
        {0.015, 0.01},
        {0.005, 0.01}, // 0.005 is above
        {0.375, 0.38},
        {-0.375, -0.38},
        {123.456, 123.46},
        {-19.994, -19.99},
        {19.999, 20.00},
        {0.004, 0.00},
        {-0.004, 0.00},
        {0, 0},
        {42, 42},
        {-7.1, -7.1},
        {1000000000.125, 1000000000.13},
    };
    for (const auto &row : rows) {
        // The row index is not printed on failure, so the input is attached to every failure in
        // the loop.
        SCOPED_TRACE(testing::Message() << row.x);
        // Doubles are compared exactly, so an expected literal such as 20.00 must be the very
        // double roundCents returns.
        EXPECT_EQ(roundCents(row.x), row.rounded);
        // Nothing rounds to a negative zero, which would be shown as "-0.00".
        EXPECT_EQ(fixedText(roundCents(row.x), 5, 2, u'.'), fixedText(row.rounded, 5, 2, u'.'));
    }
    // No cents at all is a plain 0, which prints as 0.00: a discount of 0 % or a small
    // negative amount must not show "-0.00".
    for (double x : {0.0, -0.0, -0.004, -0.0049})
        EXPECT_FALSE(std::signbit(roundCents(x))) << x;
}

// The loop covers -2000.00 to 2000.00 in one-cent steps, 400001 amounts.
TEST(NumbersTest, RoundCentsLeavesWholeCentsAlone)
{
    // Every amount that already is a whole number of cents must come back as the same double;
    // a rounding that scales without the half-cent offset (0.29 * 100 = 28.999...) fails here.
    for (int cents = -200000; cents <= 200000; ++cents) {
        // 29 / 100.0 is the same double as the literal 0.29, the nearest one to that amount.
        const double amount = cents / 100.0;
        // ASSERT stops at the first mismatch, so one broken rounding does not print thousands of
        // failures.
        ASSERT_EQ(roundCents(amount), amount) << cents;
    }
}

// Blanks around the text, a sign, a leading or trailing separator and an exponent are accepted;
// the other separator, grouping, inf, nan, overflow such as 1e999, hex, inner blanks and non-ASCII
// digits are refused.
TEST(NumbersTest, ReadNumberAcceptsOnlyTheGivenSeparator)
{
    const struct
    {
        QChar separator;
        QString text;
        // An empty optional, written {}, marks text that readNumber must refuse.
        std::optional<double> value;
    } rows[] = {
        {'.', "1.5", 1.5},    {'.', "  1.5\t", 1.5}, {'.', "-2", -2.0},     {'.', "+2.", 2.0},
        {'.', ".5", 0.5},     {'.', "-.5", -0.5},    {'.', "1e3", 1000.0},  {'.', "1.5E-2", 0.015},
        {'.', "007", 7.0},    {',', "1,5", 1.5},     {',', "-0,25", -0.25}, {',', "3", 3.0},
        {'.', "", {}},        {'.', "   ", {}},      {'.', "1,5", {}},      {',', "1.5", {}},
        {'.', "1,000.5", {}}, {'.', "abc", {}},      {'.', "1.2.3", {}},    {'.', "-", {}},
        {'.', ".", {}},       {'.', "1e", {}},       {'.', "e5", {}},       {'.', "inf", {}},
        {'.', "nan", {}},     {'.', "1e999", {}},    {'.', "12 34", {}},    {'.', "0x10", {}},
        {'.', "1.5x", {}},    {'.', "--1", {}},      {'.', "\u0661", {}}, // Arabic-Indic 1
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.text.toStdString() << " with '"
                                        << QString(row.separator).toStdString() << "'");
        // Two empty optionals compare equal; a value must match exactly, so "1.5E-2" has to yield
        // the same double as 0.015.
        EXPECT_EQ(readNumber(row.text, row.separator), row.value);
    }
}

TEST(NumbersTest, IsNumberUsesTheLocaleSeparator)
{
    // The date patterns play no part here; only the separator carried by each Locale matters.
    const Locale point = Locale::pinned("M/d/yy", '.');
    const Locale comma = Locale::pinned("dd.MM.yy", ',');
    EXPECT_TRUE(IsNumber(" 12.50 ", point));
    EXPECT_FALSE(IsNumber("12,50", point));
    EXPECT_TRUE(IsNumber("12,50", comma));
    EXPECT_FALSE(IsNumber("12.50", comma));
    EXPECT_FALSE(IsNumber("", point));
    // A whole number has no separator, so it passes under the comma locale as well.
    EXPECT_TRUE(IsNumber("12", comma));
}

// The width is a minimum and longer output is never cut; rounding follows printf, so 0.125 gives
// 0.12 here although roundCents gives 0.13, and -0.001 keeps its sign as " -0.00".
TEST(NumbersTest, FixedTextRightAlignsWithTheSeparator)
{
    const struct
    {
        double x;
        int width;
        int decimals;
        QChar separator;
        QString text;
    } rows[] = {
        {3.14159, 10, 2, '.', "      3.14"},
        {3.14159, 10, 2, ',', "      3,14"},
        {-1234.5, 10, 2, ',', "  -1234,50"},
        {12.5, 5, 2, ',', "12,50"},
        {1e7, 5, 2, '.', "10000000.00"}, // a longer form is never cut
        {0.125, 0, 2, '.', "0.12"},      // printf: an exact half goes to even
        {0.375, 0, 2, '.', "0.38"},
        {2.675, 0, 2, '.', "2.67"}, // stored below the half
        {-0.001, 6, 2, '.', " -0.00"},
        {5, 5, 0, ',', "    5"}, // no decimals, no separator
        {42, 3, -1, '.', " 42"},
        {1.5, 8, 4, ',', "  1,5000"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        // The same row is checked through the explicit separator and through a Locale holding it,
        // so both entry points must agree.
        EXPECT_EQ(fixedText(row.x, row.width, row.decimals, row.separator), row.text);
        EXPECT_EQ(
            FixedText(row.x, row.width, row.decimals, Locale::pinned("M/d/yy", row.separator)),
            row.text);
    }
}

// 14 values times 4 decimal counts give 56 comparisons with snprintf, including -0.0, whose sign
// must match, and 1e21, which is wider than 10.
TEST(NumbersTest, FixedTextMatchesPrintfInTheCLocale)
{
    const double values[] = {0,    -0.0,    0.005,   0.015,  1.005, 2.5,    -2.5,
                             1e-9, 123.455, -99.995, 4.35e9, 1e21,  -7.125, 0.045};
    for (const double x : values) {
        for (const int decimals : {0, 1, 2, 3}) {
            char expected[128];
            std::snprintf(expected, sizeof expected, "%10.*f", decimals, x);
            EXPECT_EQ(fixedText(x, 10, decimals, '.'), QString::fromLatin1(expected))
                << x << " with " << decimals;
        }
    }
}

TEST(NumbersTest, IgnoresTheCLibraryNumericLocale)
{
    // A null locale name only queries the current setting.
    const char *previous = std::setlocale(LC_NUMERIC, nullptr);
    // The returned string can be overwritten by the next setlocale call, so it is copied first.
    const std::string restore = previous ? previous : "C";
    // Either a German or a French locale will do; under either one, printf would write "1,50".
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no host locale with a decimal comma is installed";
    EXPECT_EQ(fixedText(1.5, 6, 2, '.'), "  1.50");
    EXPECT_EQ(readNumber("1.5", '.'), 1.5);
    EXPECT_EQ(readNumber("1,5", '.'), std::nullopt);
    // The previous setting is put back, so later tests in the same process format in it again.
    std::setlocale(LC_NUMERIC, restore.c_str());
}
