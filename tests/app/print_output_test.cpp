// The sections of the parameter printout and how the printer pages split them.
#include "PrintOutput.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(PrintoutSections, HeaderJoinsTheFirstReport) {
    EXPECT_EQ(PrintoutSections("H", {"a", "b", "c"}), (std::vector<std::string>{"Ha", "b", "c"}));
    EXPECT_EQ(JoinSections(PrintoutSections("H", {"a", "", "c"})), "Hac");
}

// A body of `lines` lines of ten characters: the height of a text is its count of lines.
class Pagination : public ::testing::Test {
  protected:
    // As on the page, a trailing line end opens no line of its own.
    static int Lines(QString text) {
        while (text.endsWith('\n')) {
            text.chop(1);
        }
        int lines = 0;
        for (const QString& line : text.split('\n')) {
            lines += std::max<int>(1, static_cast<int>((line.size() + 9) / 10));
        }
        return text.isEmpty() ? 0 : lines;
    }
    static std::vector<QString> Pages(const std::vector<QString>& sections, int lines) {
        return PaginateSections(sections, [lines](const QString& text) { return Lines(text) < lines; });
    }
};

TEST_F(Pagination, ALongSectionIsSplitAfterTheLongestStretchThatFits) {
    const QString longSection = QString("a").repeated(45);
    // Four lines reach the footer with the 31st character: the page keeps 30.
    EXPECT_EQ(Pages({longSection}, 4), (std::vector<QString>{longSection.left(30), longSection.mid(30)}));
    EXPECT_EQ(Pages({"short", longSection}, 4),
              (std::vector<QString>{"short", longSection.left(30), longSection.mid(30)}));
    // Lines of a report: the page ends after the last whole line that fits.
    EXPECT_EQ(Pages({"step: 30 %\nstep: 60 %\nramp: 0.90\n"}, 3),
              (std::vector<QString>{"step: 30 %\nstep: 60 %\n", "ramp: 0.90\n"}));
}

TEST_F(Pagination, FollowingSectionsJoinWholeWhileTheyFitAtMostThreeAPage) {
    EXPECT_EQ(Pages({"a\n", "b\n", "c\n", "d\n"}, 10), (std::vector<QString>{"a\nb\nc\n", "d\n"}));
    // The second does not fit below the first: it is not split but begins the next page.
    EXPECT_EQ(Pages({"1\n2\n", "3\n4\n5\n"}, 5), (std::vector<QString>{"1\n2\n", "3\n4\n5\n"}));
    // The rest of a split section begins a page and takes what fits after it.
    const QString x24 = QString("x").repeated(24);
    EXPECT_EQ(Pages({x24, "y"}, 3), (std::vector<QString>{x24.left(20), "xxxxy"}));
}

TEST_F(Pagination, NothingToPrintGivesNoPage) {
    EXPECT_TRUE(Pages({}, 5).empty());
}

} // namespace
