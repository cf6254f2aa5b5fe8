// The master-record rules without windows: numbering, address blocks, groups, product IDs and
// their purchases, money texts and the mail-merge export, on real tables.

#include "MasterRecords.h"
#include "core/QtPrinters.h"
#include "data/DataFixture.h"

#include "core/Cp1252.h"
#include "core/Dates.h"
#include "core/Locale.h"
#include "masters/AddressBlock.h"
#include "masters/Groups.h"
#include "masters/MergeExport.h"
#include "masters/MoneyText.h"
#include "masters/Numbering.h"
#include "masters/Products.h"

#include <QDate>
#include <QFile>

#include <filesystem>

namespace {

using data::TableId;
using namespace testsupport;

class MastersLogicTest : public DataFixture
{
};

// Each case starts from an emptied customer table and expects the lowest unused positive number.
// For example, {1, 2, 3, 5} gives 4, {2, 3} gives 1, and the order in which numbers were added
// does not matter.
TEST_F(MastersLogicTest, CustomerNumbersFillTheFirstGap)
{
    struct Case
    {
        const char *name;
        std::vector<int> numbers;
        int expected;
    };
    const Case cases[] = {
        {"empty table", {}, 1},
        {"gap after 3", {1, 2, 3, 5}, 4},
        {"no 1", {2, 3}, 1},
        {"unbroken run", {3, 1, 2}, 4},
        {"equal numbers passed over", {1, 1, 2, 2}, 3},
    };
    // Each pass reopens CUST6 and removes records 1 through 1000000, so no case sees another
    // case's rows. closeAll at the end lets the next Open start fresh.
    for (const Case &c : cases) {
        ASSERT_TRUE(store->OpenCUST6());
        d4zap(store->data(TableId::CUST6), 1, 1000000);
        for (int n : c.numbers)
            addCustomer(*store, n, QStringLiteral("X%1").arg(n));
        EXPECT_EQ(masters::NextCustomerNumber(*store), c.expected) << c.name;
        store->closeAll();
    }
}

// A record that is only marked deleted still holds its number, so 2 stays taken and the next
// number is 4. Once d4pack removes the record, 2 is free again.
TEST_F(MastersLogicTest, DeletedNumbersStayTakenUntilThePack)
{
    ASSERT_TRUE(store->OpenCUST6());
    // In name order the tag selected when the walk starts is cname; it is selected again after.
    addCustomer(*store, 1, QStringLiteral("B"));
    // "A" sorts before "B" and "C", so this record comes first in name order.
    const long second = addCustomer(*store, 2, QStringLiteral("A"));
    addCustomer(*store, 3, QStringLiteral("C"));
    deleteRecord(*store, TableId::CUST6, second);
    DATA4 *c = store->data(TableId::CUST6);
    TAG4 *before = d4tagSelected(c);
    EXPECT_EQ(masters::NextCustomerNumber(*store), 4);
    // NextCustomerNumber must leave whichever tag was selected before it ran, so screens browsing
    // by name keep their order.
    EXPECT_EQ(d4tagSelected(c), before);
    ASSERT_EQ(d4pack(c), 0);
    EXPECT_EQ(masters::NextCustomerNumber(*store), 2);
}

// Groups follow the same lowest-gap rule as customers. With 1, 2 and 4 the answer is 3. After 3 is
// added, the deleted group 2 still counts as used, so the answer becomes 5.
TEST_F(MastersLogicTest, GroupNumbersFillTheFirstGap)
{
    ASSERT_TRUE(store->OpenGROUPS());
    addGroup(*store, 1, QStringLiteral("Retail"));
    const long two = addGroup(*store, 2, QStringLiteral("Trade"));
    addGroup(*store, 4, QStringLiteral("Export"));
    EXPECT_EQ(masters::NextGroupNumber(*store), 3);
    addGroup(*store, 3, QStringLiteral("Staff"));
    deleteRecord(*store, TableId::GROUPS, two);
    EXPECT_EQ(masters::NextGroupNumber(*store), 5);
}

// Each expected block has five lines. In name mode the name comes first, followed by addr1 to
// addr4. The postal code is trimmed and joined to the last non-empty line with two blanks.
TEST_F(MastersLogicTest, AddressBlocks)
{
    struct Case
    {
        const char *name;
        data::CustomerBuffer customer;
        bool byName;
        masters::AddressLines expected;
    };
    // Builds a CustomerBuffer from only the fields the address block reads.
    auto customer = [](QString title, QString first, QString last, QString a1, QString a2,
                       QString a3, QString a4, QString zip) {
        data::CustomerBuffer c;
        c.title = title, c.first = first, c.last = last, c.addr1 = a1, c.addr2 = a2;
        c.addr3 = a3, c.addr4 = a4, c.zip = zip;
        return c;
    };
    // When the code does not fit on its line, it moves to the next line behind this indent of 20
    // blanks.
    const QString indent(20, QLatin1Char(' '));
    // This text is 23 characters long, and left(22) is one character shorter. Those two lengths
    // test the limit at which the code is still appended to a line.
    const QString line23 = QStringLiteral("Springfield Industrial1");
    // In the last case the 23-character line is addr4, the fifth line, and the code is still
    // appended because no line is left to move it to. In the "nothing at all" case, the code is
    // joined to an empty name line, which gives "  777".
    const Case cases[] = {
        {"by name, short addr1 takes the code",
         customer("Mr ", "John ", "Smith", "1 Elm St", "", "", "", "12345 "), true,
         {"Mr  John Smith", "1 Elm St  12345", "", "", ""}},
        {"company mode swaps the first two lines",
         customer("Ms ", "Ann", "Lee", "Acme Ltd", "2 Oak Rd", "", "Springfield", "99999"), false,
         {"Acme Ltd", "Ms  Ann Lee", "2 Oak Rd", "", "Springfield  99999"}},
        {"a 22-character last line keeps the code",
         customer("", "Ann", "Lee", "1 Elm St", line23.left(22), "", "", "99999"), true,
         {"Ann Lee", "1 Elm St", line23.left(22) + "  99999", "", ""}},
        {"a 23-character last line moves the code to a line of its own",
         customer("", "Ann", "Lee", "1 Elm St", line23, "", "", "99999"), true,
         {"Ann Lee", "1 Elm St", line23, indent + "99999", ""}},
        {"an empty title leaves its blanks inside the name",
         customer("   ", "", "Lee", "", "", "", "", "1"), true,
         {"Lee  1", "", "", "", ""}},
        {"nothing at all",
         customer("", "", "", "", "", "", "", "777"), true, {"  777", "", "", "", ""}},
        {"a long line 4 keeps the code",
         customer("", "A", "B", "x", "y", "z", line23, "5"), true,
         {"A B", "x", "y", "z", line23 + "  5"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(masters::BuildAddressBlock(c.customer, c.byName), c.expected) << c.name;
}

// Group 2 is deleted. Customers 1 and 2 belong to it, and customer 2 is also deleted. Customer 3
// belongs to group 1.
TEST_F(MastersLogicTest, GroupsMoveEveryMemberAndListTheLiveOnes)
{
    ASSERT_TRUE(store->OpenCUST6());
    ASSERT_TRUE(store->OpenGROUPS());
    addGroup(*store, 1, QStringLiteral("Retail"));
    const long gone = addGroup(*store, 2, QStringLiteral("Trade"));
    addGroup(*store, 3, QStringLiteral("Export"));
    deleteRecord(*store, TableId::GROUPS, gone);
    addCustomer(*store, 1, QStringLiteral("A"), 2);
    const long deletedMember = addCustomer(*store, 2, QStringLiteral("B"), 2);
    addCustomer(*store, 3, QStringLiteral("C"), 1);
    deleteRecord(*store, TableId::CUST6, deletedMember);

    masters::MoveGroupMembers(*store, 2, 3);
    std::vector<long> groups;
    DATA4 *c = store->data(TableId::CUST6);
    // d4go by record number reaches deleted records too. This shows that MoveGroupMembers moved
    // the deleted customer 2 as well.
    for (long r = 1; r <= 3; ++r) {
        d4go(c, r);
        groups.push_back(f4long(d4field(c, "ngroup")));
    }
    EXPECT_EQ(groups, (std::vector<long>{3, 3, 1}));

    // Only groups that are not deleted are listed, each padded to one fixed width.
    // GroupNumberOfLine reads the number back from such a line.
    EXPECT_EQ(masters::GroupChooserLines(*store),
              (QStringList{" 1 - Retail              ", " 3 - Export              "}));
    EXPECT_EQ(masters::GroupNumberOfLine(QStringLiteral(" 3 - Export")), 3);
    // GroupMembership returns the index of the group in the list, so 3 in {4, 3} gives 1. It
    // returns -1 when the group is absent or the list is empty.
    EXPECT_EQ(masters::GroupMembership({4, 3}, 3), 1);
    EXPECT_EQ(masters::GroupMembership({4, 3}, 1), -1);
    EXPECT_EQ(masters::GroupMembership({}, 1), -1);
}

TEST_F(MastersLogicTest, ProductIdsAreUniqueButNotByPrefix)
{
    ASSERT_TRUE(store->OpenProd5());
    // IDs are compared after trimming blanks and converting to upper case.
    EXPECT_EQ(masters::ProductIdOf(QStringLiteral("  abc-1 ")), QStringLiteral("ABC-1"));
    addProduct(*store, QStringLiteral("ABC-10"));
    // A stored "ABC-10" does not make "ABC-1" taken, and "ABC" is not taken even though it is a
    // prefix of both stored IDs. Only exact matches count.
    EXPECT_FALSE(masters::ProductIdTaken(*store, QStringLiteral("ABC-1")));
    addProduct(*store, QStringLiteral("ABC-1"));
    EXPECT_TRUE(masters::ProductIdTaken(*store, QStringLiteral("ABC-1")));
    EXPECT_TRUE(masters::ProductIdTaken(*store, QStringLiteral("ABC-10")));
    EXPECT_FALSE(masters::ProductIdTaken(*store, QStringLiteral("ABC")));
}

TEST_F(MastersLogicTest, DeletingAProductsPurchasesMarksExactlyThose)
{
    const double d = core::dayFromDate(QDate(2024, 5, 1));
    ASSERT_TRUE(store->OpenPur5());
    // Records 1, 3 and 5 are ABC-1. Record 2 (ABC-10) and record 4 (AB) share a prefix but must
    // survive.
    addPurchase(*store, QStringLiteral("ABC-1"), d + 2);
    addPurchase(*store, QStringLiteral("ABC-10"), d);
    addPurchase(*store, QStringLiteral("ABC-1"), d);
    addPurchase(*store, QStringLiteral("AB"), d);
    addPurchase(*store, QStringLiteral("ABC-1"), d + 1);
    store->closeAll();

    // Opened and closed by the operation when nobody has Pur5 open.
    EXPECT_EQ(masters::DeleteProductPurchases(*store, QStringLiteral("ABC-1")), 3);
    // The operation opened Pur5 itself, so it closed the table again.
    EXPECT_EQ(store->data(TableId::Pur5), nullptr);
    ASSERT_TRUE(store->OpenPur5());
    DATA4 *p = store->data(TableId::Pur5);
    std::vector<int> deleted;
    // Deletion only marks the records, so all five can still be read by record number.
    for (long r = 1; r <= 5; ++r) {
        d4go(p, r);
        deleted.push_back(d4deleted(p));
    }
    EXPECT_EQ(deleted, (std::vector<int>{1, 0, 1, 0, 1}));
    // With Pur5 open already, it stays open.
    EXPECT_EQ(masters::DeleteProductPurchases(*store, QStringLiteral("AB")), 1);
    EXPECT_NE(store->data(TableId::Pur5), nullptr);
}

TEST_F(MastersLogicTest, MoneyTexts)
{
    const core::Locale point = core::Locale::pinned(QStringLiteral("M/d/yy"), QLatin1Char('.'));
    const core::Locale comma = core::Locale::pinned(QStringLiteral("dd.MM.yy"), QLatin1Char(','));
    // The masks use the separator passed in. A price has two decimals and a measure has three.
    EXPECT_EQ(masters::MoneyMask(masters::kPrice, QLatin1Char('.')), QStringLiteral("!#####.99;1;_"));
    EXPECT_EQ(masters::MoneyMask(masters::kMeasure, QLatin1Char(',')), QStringLiteral("!####,999;1;_"));
    struct Case
    {
        const char *text;
        masters::MoneyFormat format;
        const core::Locale *locale;
        std::optional<QString> expected;
    };
    // Blanks inside a number are dropped, so "1 2.5" becomes 12.50. "-0" keeps its minus sign. A
    // point is rejected under the comma locale, as are a lone "-" and blank text.
    const Case cases[] = {
        {"12", masters::kPrice, &point, QStringLiteral("   12.00")},
        {"  -5", masters::kPrice, &point, QStringLiteral("   -5.00")},
        {"1 2.5", masters::kReorderLevel, &point, QStringLiteral("    12.50")},
        {"     -0", masters::kPrice, &point, QStringLiteral("  -0.00")},
        {"-0", masters::kPrice, &point, QStringLiteral("-0.00")},
        {"3", masters::kMeasure, &point, QStringLiteral("   3.000")},
        {"12,5", masters::kQuantity, &comma, QStringLiteral("     12,50")},
        {"12.5", masters::kQuantity, &comma, std::nullopt},
        {"-", masters::kPrice, &point, std::nullopt},
        {"   ", masters::kPrice, &point, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(masters::NormaliseMoney(QString::fromLatin1(c.text), c.format, *c.locale),
                  c.expected)
            << c.text;
    // MoneyValue also ignores inner blanks, so "  1 2.25" reads as 12.25.
    EXPECT_EQ(masters::MoneyValue(QStringLiteral("  1 2.25"), point), 12.25);
    // The message quotes the text trimmed of its outer blanks.
    EXPECT_EQ(masters::NotANumberMessage(QStringLiteral("  - ")),
              QStringLiteral("'-' is not a valid floating point value"));
}

TEST_F(MastersLogicTest, MergeExportWritesTheChosenGroupsInPostalCodeOrder)
{
    ASSERT_TRUE(store->OpenCUST6());
    // Customers 1 and 3 are in group 1 and customer 2 is in group 2. Only group 1 is exported.
    addCustomer(*store, 1, QStringLiteral("Zed"), 1, QStringLiteral("30000"));
    addCustomer(*store, 2, QStringLiteral("Other"), 2, QStringLiteral("10000"));
    store->customer = {};
    d4appendBlank(store->data(TableId::CUST6));
    // Written through the record buffer so that the company and address fields and the accented
    // letters are filled.
    store->customer = {3, "Mr", "José", "Núñez", "Acme", "1 Elm", "Flat 2", "", "20000",
                       "memo", 1, "", "", "", ""};
    store->StoreCUST6();
    const QString path = QString::fromStdString(file("merge.doc"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old file is longer than the new export, so any leftover bytes would show up in the
        // comparison below.
        old.write("an older, longer file that must be replaced entirely\r\n");
    }
    core::RecordingStatus status;
    ASSERT_TRUE(masters::ExportMergeFile(*store, {1}, path, status));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The export writes a tab-separated header and then one row per chosen customer, each ending
    // in CRLF. Rows are sorted by postal code, so 20000 comes before 30000. Customer number, memo
    // and group are not exported.
    EXPECT_EQ(core::fromCp1252(bytes),
              QStringLiteral("Title\tFirstName\tLastName\tCompany\tAddr1\tAddr2\tAddr3\tPostalCode\r\n"
                             "Mr\tJosé\tNúñez\tAcme\t1 Elm\tFlat 2\t\t20000\r\n"
                             "\t\tZed\t\t\t\t\t30000\r\n"));
    EXPECT_TRUE(bytes.contains("Jos\xE9"));  // Windows-1252, one byte per character
    // Progress counts all three records, the skipped group 2 customer included, as 33, 66 and 100.
    // The status text is then cleared.
    EXPECT_EQ(status.log(), (QStringList{"status:Exporting Mail Merge File", "progress:33",
                                         "progress:66", "progress:100", "status:"}));

    // A file that cannot be written leaves nothing behind.
    const QString blocked = QString::fromStdString(file("no-such-dir/merge.doc"));
    EXPECT_FALSE(masters::ExportMergeFile(*store, {1}, blocked, status));
    // The export fails instead of creating the missing directory.
    EXPECT_FALSE(std::filesystem::exists(file("no-such-dir")));
}

} // namespace
