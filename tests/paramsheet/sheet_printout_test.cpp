// The printout text's header block, the print file's name and bytes, and how the printer pages
// split the sections.
#include "PrintLayout.h"
#include "Printout.h"

#include "FileIo.h"
#include "Globals.h"
#include "TextServer.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class PrintoutText : public ::testing::Test {
  protected:
    void SetUp() override { g_pTextServer = &texts_; }
    void TearDown() override { g_pTextServer = nullptr; }
    CTextServer texts_;
};

TEST_F(PrintoutText, HeaderBlockHasFiveLinesAndTwoEmptyOnes) {
    const DocumentHeader header{"WDB 123", "Citaro G", "Meier", "06-07-14  10.30", "first\r\nsecond"};
    EXPECT_EQ(FormatPrintHeader(header), "Username:  Meier  (Admin)\r\n"
                                         "Date:06-07-14  10.30\r\n"
                                         "Chassis no:WDB 123\r\n"
                                         "Bus description:Citaro G\r\n"
                                         "Comment:first\r\nsecond\r\n\r\n\r\n");
    EXPECT_EQ(FormatPrintHeader({}), "Username:    (Admin)\r\nDate:\r\nChassis no:\r\nBus description:\r\n"
                                     "Comment:\r\n\r\n\r\n");
}

TEST(PrintFile, NameFromTheDateAndTextInWindows1252) {
    std::tm date{};
    date.tm_year = 106;
    date.tm_mon = 6;
    date.tm_mday = 14;
    EXPECT_EQ(ProposedPrintFileName(date), "06-07-14_mor_com.apf");

    char pattern[] = "/tmp/kelmcom-printfile-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    const std::string path = (folder / "out.apf").string();
    ASSERT_FALSE(WritePrintFile(path, "Grad \xC2\xB0\r\n"));
    std::vector<BYTE> bytes;
    ASSERT_FALSE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, (std::vector<BYTE>{'G', 'r', 'a', 'd', ' ', 0xB0, '\r', '\n'}));
    EXPECT_TRUE(WritePrintFile((folder / "no" / "out.apf").string(), "x"));
    fs::remove_all(folder);
}

TEST(PrintoutSections, HeaderJoinsTheFirstReport) {
    EXPECT_EQ(PrintoutSections("H", {"a", "b", "c"}), (std::vector<std::string>{"Ha", "b", "c"}));
    EXPECT_EQ(JoinSections(PrintoutSections("H", {"a", "", "c"})), "Hac");
}

// A body of `lines` lines of ten characters: the height of a text is its count of lines.
class Pagination : public ::testing::Test {
  protected:
    static int Lines(const QString& text) {
        int lines = 0;
        for (const QString& line : text.split('\n')) {
            lines += std::max<int>(1, static_cast<int>((line.size() + 9) / 10));
        }
        return text.isEmpty() ? 0 : lines;
    }
    static std::vector<QString> Pages(const std::vector<QString>& sections, int lines) {
        return PaginateSections(sections, lines, Lines);
    }
};

TEST_F(Pagination, ALongSectionIsSplitAtTheCharacterWhereThePageIsFull) {
    const QString longSection = QString("a").repeated(45);
    // Four lines reach the footer with the 31st character.
    EXPECT_EQ(Pages({longSection}, 4), (std::vector<QString>{longSection.left(31), longSection.mid(31)}));
    EXPECT_EQ(Pages({"short", longSection}, 4),
              (std::vector<QString>{"short", longSection.left(31), longSection.mid(31)}));
}

TEST_F(Pagination, FollowingSectionsJoinWholeWhileTheyFitAtMostThreeAPage) {
    EXPECT_EQ(Pages({"a\n", "b\n", "c\n", "d\n"}, 10), (std::vector<QString>{"a\nb\nc\n", "d\n"}));
    // The second does not fit below the first: it is not split but begins the next page.
    EXPECT_EQ(Pages({"1\n2\n", "3\n4\n5\n"}, 5), (std::vector<QString>{"1\n2\n", "3\n4\n5\n"}));
    // The rest of a split section begins a page and takes what fits after it.
    const QString x24 = QString("x").repeated(24);
    EXPECT_EQ(Pages({x24, "y"}, 3), (std::vector<QString>{x24.left(21), "xxxy"}));
}

TEST_F(Pagination, NothingToPrintGivesNoPage) {
    EXPECT_TRUE(Pages({}, 5).empty());
}

} // namespace
