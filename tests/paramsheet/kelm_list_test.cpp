// What the KELM parameter list shows and prints, without a window.
#include "KelmListFixture.h"
#include "PrintOutput.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Fixture for tests that read rows built from the parameter database, so each of them first needs
// the starting image unpacked.
class KelmListRowsTest : public KelmListTest {
  protected:
    void SetUp() override {
        KelmListTest::SetUp();
        // ASSERT_NO_FATAL_FAILURE ends the test here when unpacking fails, so no row check runs
        // against an image that was not loaded.
        ASSERT_NO_FATAL_FAILURE(UnpackStartingImage());
    }
};

TEST_F(KelmListRowsTest, RowCountsFollowTheControllerVersion) {
    struct Case {
        WORD version;
        int parameters;
        int headings;
    };
    // Versions 239 and 240 differ by one parameter under the same 15 headings, while 253 and 270
    // add both parameters and headings.
    for (const Case c : {Case{239, 68, 15}, Case{240, 69, 15}, Case{253, 91, 23}, Case{270, 94, 24}}) {
        const KelmListRows fill = BuildKelmListRows(c.version);
        EXPECT_TRUE(fill.complete);
        // Each heading takes two rows, a blank one and its title, so version 270 gives 94 + 2 × 24
        // = 142 rows and version 239 gives 68 + 30 = 98.
        EXPECT_EQ(fill.rows.size(), static_cast<std::size_t>(c.parameters + 2 * c.headings)) << c.version;
        // The last row holds the highest key, so the keys run up to the version's parameter count.
        EXPECT_EQ(fill.rows.back().key, c.parameters);
    }
}

TEST_F(KelmListRowsTest, HeadingsStandBeforeTheirKeysAndRowsCarryTheDisplayInfo) {
    const KelmListRows fill = BuildKelmListRows(270);
    ASSERT_GE(fill.rows.size(), 4u);
    // A heading's first row is blank and its second carries the title with key 0, which is how
    // heading rows differ from parameter rows.
    EXPECT_EQ(fill.rows[0].name, "");
    EXPECT_EQ(fill.rows[1].name, "Valve current (min & max)");
    EXPECT_EQ(fill.rows[1].key, 0);
    const KelmListRow& first = fill.rows[2];
    EXPECT_EQ(first.name, "Valve Current Min:");
    EXPECT_EQ(first.value, "300");
    EXPECT_EQ(first.unit, "mA");
    EXPECT_EQ(first.range, "[0....2000]");
    // A parameter's row: key - 1 plus two rows for each heading before it.
    int headings = 0;
    // Key 1 has a heading, so headings becomes 1 and its row is 1 - 1 + 2 = 2, the row checked as
    // the first parameter above.
    for (int key = 1; key <= 94; ++key) {
        headings += KelmGroupHeading(key) != 0 ? 1 : 0;
        EXPECT_EQ(fill.rows[static_cast<std::size_t>(key - 1 + 2 * headings)].key, key);
    }
    // Row 13 = 10 - 1 + 2 × 2, so key 10 follows exactly two headings, and both its value and its
    // range show two decimals.
    const KelmListRow& withDecimals = fill.rows[static_cast<std::size_t>(10 - 1 + 4)];
    EXPECT_EQ(withDecimals.value, "1.00");
    EXPECT_EQ(withDecimals.range, "[0.00....2.55]") << "the range keeps the key's decimals";
}

// The sum is printed without padding, so 0x00B0 gives "b0", and zero still gives one digit rather
// than an empty text.
TEST(KelmChecksum, IsLowerCaseHexWithoutLeadingZeros) {
    EXPECT_EQ(FormatChecksum(0x1A3F), "1a3f");
    EXPECT_EQ(FormatChecksum(0), "0");
    EXPECT_EQ(FormatChecksum(0x00B0), "b0");
    EXPECT_EQ(FormatChecksum(0xFFFF), "ffff");
}

TEST_F(KelmListRowsTest, DoubleClickFindsTheKeyByItsExactName) {
    // Only the exact row text counts: a heading's title yields 0, and so does a name missing its
    // trailing colon.
    EXPECT_EQ(KelmKeyOfName("Reduction parameters, Operation mode:", 253), 42);
    EXPECT_EQ(KelmKeyOfName("Valve Current Max:", 253), 2);
    EXPECT_EQ(KelmKeyOfName("Valve current (min & max)", 253), 0);
    EXPECT_EQ(KelmKeyOfName("Valve Current Max", 253), 0);
    // Beyond N of the version the name is not in the list.
    EXPECT_EQ(KelmKeyOfName("Operation mode, Proportional valve:", 253), 0);
    EXPECT_EQ(KelmKeyOfName("Operation mode, Proportional valve:", 270), 94);
    // Below version 240 the list shows parameter 68, which a write does not carry: not offered.
    const std::string key68 = "Frequenzabhängiges Fahrgeschwindigkeitssignal, Operation mode:";
    // The same name maps to key 68 from version 240 on, while key 67 next to it is found even at
    // version 239.
    EXPECT_EQ(KelmKeyOfName(key68, 239), 0);
    EXPECT_EQ(KelmKeyOfName(key68, 240), 68);
    EXPECT_EQ(KelmKeyOfName("Frequenzabhängiges Fahrgeschwindigkeitssignal, Impulse pro km:", 239), 67);
}

// The edit kind depends on the key alone, and 42 is the only key tested as Bits.
TEST(KelmEditKind, ByKey) {
    EXPECT_EQ(KelmEditKindOf(42), KelmEditKind::Bits);
    for (int key : {20, 24, 29, 38, 40, 41, 43, 68, 70, 79, 80, 85, 86, 87, 89, 90, 91, 92, 93, 94}) {
        EXPECT_EQ(KelmEditKindOf(key), KelmEditKind::Choice) << key;
    }
    for (int key : {1, 14, 39, 67, 69, 88}) {
        EXPECT_EQ(KelmEditKindOf(key), KelmEditKind::Value) << key;
    }
}

TEST_F(KelmListRowsTest, PrintoutHasTheHeaderTheSumsAndOneLinePerParameterWithoutRange) {
    // The header fields fill the printout in the order chassis number, bus description, user, date
    // and comment, and the comment's own line break is copied as it is.
    const DocumentHeader header{"WDB123", "Line 7", "tech", "06-07-14  10.30", "first\r\nsecond"};
    const std::optional<std::string> text = BuildKelmPrintout(header, 239);
    ASSERT_TRUE(text);
    // The sums come from the loaded image, so this expectation follows whatever image the fixture
    // unpacked.
    const std::string sums =
        "Checksum including angle initialisation values: " + FormatChecksum(g_ParamDatabase.GetImageSum()) +
        "\r\n" + "Checksum exclding angle initialisation values: " +
        FormatChecksum(g_ParamDatabase.GetImageSumWithoutAngles()) + "\r\n\r\n";
    // An empty line comes before each heading, and each parameter line reads name, value and unit,
    // each followed by a space, then CRLF.
    const std::string start = "Username:  tech  (Admin)\r\n"
                              "Date:06-07-14  10.30\r\n"
                              "Chassis no:WDB123\r\n"
                              "Bus description:Line 7\r\n"
                              "Comment:first\r\nsecond\r\n\r\n" +
                              sums +
                              "\r\nValve current (min & max)\r\n"
                              "Valve Current Min: 300 mA \r\n"
                              "Valve Current Max: 1500 mA \r\n"
                              "\r\nBending  Steering angle factors\r\n";
    EXPECT_EQ(text->substr(0, start.size()), start);
    EXPECT_THAT(*text, HasSubstr("\r\nDämpfungsbeeinflussung, Damping: 50 % \r\n"));
    // The range that the list rows carry is left out of the printout.
    EXPECT_THAT(*text, Not(HasSubstr("[0....")));
    // Version 239: 68 parameters, the last one ends the text.
    EXPECT_THAT(*text, Not(HasSubstr("Frequenzabhängiges Fahrgeschwindigkeitssignal, Haltewinkel")));
    EXPECT_TRUE(text->ends_with("Frequenzabhängiges Fahrgeschwindigkeitssignal, Operation mode: 0 -- \r\n"));
}

TEST(PrintPages, EachPageTakesTheLongestStretchThatFits) {
    // A page body holds 10 characters.
    const auto tenFit = [](std::size_t begin, std::size_t end) { return end - begin <= 10; };
    EXPECT_EQ(SplitIntoPages(25, tenFit), (std::vector<std::size_t>{10, 20, 25}));
    EXPECT_EQ(SplitIntoPages(10, tenFit), (std::vector<std::size_t>{10}));
    // An empty text yields no page at all, not one empty page.
    EXPECT_TRUE(SplitIntoPages(0, tenFit).empty());
    // Nothing fits: each page still takes one character.
    const auto nothingFits = [](std::size_t, std::size_t) { return false; };
    // Taking one character per page keeps the split moving forward when the predicate refuses
    // everything.
    EXPECT_EQ(SplitIntoPages(3, nothingFits), (std::vector<std::size_t>{1, 2, 3}));
}

TEST(PrintPages, PagesBreakAfterTheLastLineThatFits) {
    const std::string text = "aa\nbbb\ncc\ndddd\ne";
    // Three lines a page; a stretch's trailing line end opens no line of its own.
    const auto threeLines = [&](std::size_t begin, std::size_t end) {
        std::string piece = text.substr(begin, end - begin);
        while (!piece.empty() && piece.back() == '\n') {
            piece.pop_back();
        }
        return std::count(piece.begin(), piece.end(), '\n') < 3;
    };
    const std::vector<std::size_t> ends = SplitIntoPages(text.size(), threeLines);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(text.substr(0, ends[0]), "aa\nbbb\ncc\n");
    EXPECT_EQ(text.substr(ends[0]), "dddd\ne");
}

TEST(PrintFile, ProposedNameIsTheLocalDate) {
    std::tm date{};
    // tm_year counts years from 1900 and tm_mon counts months from 0, so 106 and 6 appear as "06"
    // and "07" in the name.
    date.tm_year = 106;
    date.tm_mon = 6;
    date.tm_mday = 14;
    date.tm_hour = 12;
    // -1 lets mktime work out daylight saving itself, and noon keeps the local date clear of a day
    // boundary.
    date.tm_isdst = -1;
    EXPECT_EQ(ProposedPrintFileName(std::mktime(&date)), "06-07-14_mor_com.apf");
}

} // namespace
