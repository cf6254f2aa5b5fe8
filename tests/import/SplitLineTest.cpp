// Lines into fields, and import files into lines.

#include "core/QtPrinters.h"
#include "import/ImportFile.h"
#include "import/SplitLine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

using import::SplitLine;

// Each case runs SplitLine on its line with its delimiter and compares the whole field list, so a
// missing or extra empty field fails the case; the case name is printed on failure.
TEST(SplitLineTest, QuoteRulesAndDelimiters)
{
    struct Case
    {
        const char *name;
        QString line;
        QChar delimiter;
        QStringList fields;
    };
    const QChar comma = u',', tab = u'\t';
    // Trailing delimiters show the rule: "a,b," gives two fields and "a,b,," gives three, so only
    // the last delimiter at the end opens no field, yet a lone "," still gives one empty field.
    const Case cases[] = {
        {"quoted comma stays in its field", QStringLiteral("a,\"b,c\",d"), comma,
         {"a", "b,c", "d"}},
        {"empty field between delimiters counts", QStringLiteral("a,,b"), comma, {"a", "", "b"}},
        {"trailing delimiter adds no field", QStringLiteral("a,b,"), comma, {"a", "b"}},
        {"two trailing delimiters add one empty field", QStringLiteral("a,b,,"), comma,
         {"a", "b", ""}},
        {"leading delimiter gives an empty first field", QStringLiteral(",a"), comma, {"", "a"}},
        {"a lone delimiter is one empty field", QStringLiteral(","), comma, {""}},
        {"empty line has no fields", QString(), comma, {}},
        {"doubled quote inside quotes vanishes", QStringLiteral("\"say \"\"hi\"\"\",x"), comma,
         {"say hi", "x"}},
        {"unclosed quote is dropped", QStringLiteral("a,\"b,c"), comma, {"a", "b", "c"}},
        {"text around a quoted part joins it", QStringLiteral("x\"y,z\"w,v"), comma,
         {"xy,zw", "v"}},
        {"quoted delimiter at the end is text", QStringLiteral("a,\",\""), comma, {"a", ","}},
        {"empty quotes make an empty field", QStringLiteral("\"\",b"), comma, {"", "b"}},
        {"blanks are kept", QStringLiteral(" a , b "), comma, {" a ", " b "}},
        {"tab delimiter, commas are text", QStringLiteral("a,b\tc\t\td"), tab,
         {"a,b", "c", "", "d"}},
        {"quoted tab with a tab delimiter", QStringLiteral("\"a\tb\"\tc"), tab, {"a\tb", "c"}},
        {"semicolon delimiter", QStringLiteral("1;2;3"), QChar(u';'), {"1", "2", "3"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitLine(c.line, c.delimiter), c.fields) << c.name;
}

// FieldOf counts slots from 1, so index 0 and any index past the list size both read as an empty
// string rather than failing.
TEST(SplitLineTest, SlotsBeyondTheFieldsReadEmpty)
{
    const QStringList fields{QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(import::FieldOf(fields, 1), QStringLiteral("a"));
    EXPECT_EQ(import::FieldOf(fields, 2), QStringLiteral("b"));
    EXPECT_EQ(import::FieldOf(fields, 3), QString());
    EXPECT_EQ(import::FieldOf(fields, 0), QString());
}

// Writes the bytes to a file in a temporary folder, reads it back through ImportFile until
// readLine returns false, and optionally reports the encoding and the number of each returned
// line.
QStringList readAll(const QByteArray &bytes, import::TextEncoding *encoding = nullptr,
                    QList<long> *numbers = nullptr)
{
    testsupport::TempDir dir;
    const QString path = QString::fromStdString(dir.file("in.txt"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // The file is closed before ImportFile opens it, so every written byte is on disk when reading
    // starts.
    f.close();
    import::ImportFile file(path);
    EXPECT_TRUE(file.open());
    QStringList lines;
    QString line;
    long number = 0;
    // readLine returns false at the end of the file; number receives the line number of the line
    // it just returned.
    while (file.readLine(&line, &number)) {
        lines.append(line);
        if (numbers)
            numbers->append(number);
    }
    // After the last line has been read, the progress must be exactly 100.
    EXPECT_EQ(file.percentRead(), 100);
    // The encoding is taken only after every line is read, since a late byte can change it.
    if (encoding)
        *encoding = file.encoding();
    return lines;
}

TEST(ImportFileTest, LineEndsAndEmptyLines)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QStringList lines;
    };
    const Case cases[] = {
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR", "a\rb\r", {"a", "b"}},
        {"CR LF imports every line once", "a\r\nb\r\n", {"a", "b"}},
        {"no end after the last line", "a\nb", {"a", "b"}},
        {"empty lines are passed over", "\n\na\n\r\n\nb\n\n", {"a", "b"}},
        {"empty file", "", {}},
        {"only line ends", "\r\n\r\n", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readAll(c.bytes), c.lines) << c.name;
    // CR LF counts as two line ends, so line numbers match what an editor shows for LF files
    // and count the empty line for CR LF ones.
    QList<long> numbers;
    readAll("a\r\nb\r\n\nc", nullptr, &numbers);
    EXPECT_EQ(numbers, (QList<long>{1, 3, 6}));
}

TEST(ImportFileTest, LongLinesCrossTheReadBuffer)
{
    // 200000 bytes is long enough for the middle line to span the read buffer, so its length
    // checks that no piece is lost at a buffer edge.
    const QByteArray longLine(200000, 'x');
    const QStringList lines = readAll("a\r\n" + longLine + "\r\nb");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1].size(), longLine.size());
    EXPECT_EQ(lines[2], QStringLiteral("b"));
}

TEST(ImportFileTest, EncodingIsDecidedByTheWholeFile)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        import::TextEncoding encoding;
        QString first;
    };
    // 100000 ASCII bytes come before the one non-ASCII byte, so the encoding cannot be judged from
    // the start of the file alone; the expected first line drops the LF, hence size minus one.
    const QByteArray manyAscii = QByteArray(100000, 'a') + '\n';
    // Any invalid UTF-8, whether a truncated sequence, an overlong form or a surrogate, makes the
    // file Cp1252, and its bytes then decode one by one, as in 0x80 giving the euro sign.
    const Case cases[] = {
        {"UTF-8 without BOM", "M\xC3\xBCller\n", import::TextEncoding::Utf8,
         QStringLiteral("M\u00FCller")},
        {"UTF-8 with BOM, which is not text", "\xEF\xBB\xBFM\xC3\xBCller\n",
         import::TextEncoding::Utf8, QStringLiteral("M\u00FCller")},
        {"Windows-1252", "M\xFCller \x80\n", import::TextEncoding::Cp1252,
         QStringLiteral("M\u00FCller \u20AC")},
        {"a Windows-1252 byte after 100 kB of ASCII", manyAscii + "\xE9\n",
         import::TextEncoding::Cp1252, QString(manyAscii.size() - 1, u'a')},
        {"cut UTF-8 sequence at the end", "ok\n\xC3", import::TextEncoding::Cp1252,
         QStringLiteral("ok")},
        {"overlong form is not UTF-8", "\xC0\xAF\n", import::TextEncoding::Cp1252,
         QStringLiteral("\u00C0\u00AF")},
        {"surrogate is not UTF-8", "\xED\xA0\x80\n", import::TextEncoding::Cp1252,
         QStringLiteral("\u00ED\u00A0\u20AC")},
        {"plain ASCII", "abc\n", import::TextEncoding::Utf8, QStringLiteral("abc")},
        {"a byte-order mark is not a line", "\xEF\xBB\xBF\r\nabc\n", import::TextEncoding::Utf8,
         QStringLiteral("abc")},
    };
    for (const Case &c : cases) {
        import::TextEncoding encoding{};
        const QStringList lines = readAll(c.bytes, &encoding);
        EXPECT_EQ(int(encoding), int(c.encoding)) << c.name;
        // ASSERT ends the test here, so first() is never called on an empty list.
        ASSERT_FALSE(lines.isEmpty()) << c.name;
        EXPECT_EQ(lines.first(), c.first) << c.name;
    }
}

} // namespace
