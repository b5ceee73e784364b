// The Damping II page: the six-point base function of the angle velocity, whose X points rise
// strictly only from the first point to the second, and the printout of the loaded page.
#include "DampingGroups.h"
#include "SOD2Page.h"
#include "SODPagesFixture.h"

namespace {

class SOD2Page : public SODPageTest {};

std::vector<TypedPoint> VelocityX(const char* x1, const char* x2, const char* x3, const char* x4,
                                  const char* x5, const char* x6) {
    return {{1494, x1}, {1495, x2}, {1504, x3}, {1506, x4}, {1507, x5}, {1510, x6}};
}

TEST_F(SOD2Page, TheVelocityBaseFunctionMayHoldEqualNeighboursFromItsSecondPoint) {
    const OrderCase cases[] = {
        {VelocityX("0", "10", "10", "20", "30", "40"), 0},
        {VelocityX("0", "10", "10", "10", "10", "10"), 0},
        {VelocityX("10", "10", "20", "30", "40", "50"), 1494},
        {VelocityX("5", "20", "10", "30", "40", "50"), 1495}, // point 3 below point 2
        {VelocityX("5", "10", "20", "30", "50", "40"), 1507},
        {VelocityX("5", "10", "20", "30", "40", "101"), 1510},
        {{{1482, "10"}}, 1481},
        {{{1500, "10"}}, 1499},
    };
    for (const OrderCase& c : cases) {
        ExpectValidation<CSOD2Page>(c);
    }
}

// Each unit label shows its own curve's axis: the base function of the angle velocity has an angle
// velocity on its X axis.
TEST_F(SOD2Page, EachUnitLabelShowsItsOwnCurvesUnit) {
    auto page = OpenPage<CSOD2Page>();
    EXPECT_EQ(LabelText(*page, 1658), "Degrees");
    EXPECT_EQ(LabelText(*page, 1661), "Degrees/s");
    EXPECT_EQ(LabelText(*page, 1662), "%");
    EXPECT_EQ(LabelText(*page, 1663), "km/h");
}

// The printout shows what the edits hold, also a value no check has passed yet.
TEST_F(SOD2Page, ALoadedPagePrintsItsControls) {
    auto page = OpenPage<CSOD2Page>();
    Type(*page, 1484, "150");
    Click(*page, 1503);
    std::string report;
    EXPECT_TRUE(page->AppendReport(report));
    EXPECT_EQ(report, "\r\n\r\n" + StarLines() + "\r\n\t\t\tDamping II\r\n" +
                          "\r\nDamping component of bending angle"
                          "\r\nBending angle forward active\t => Enabled"
                          "\r\nBending angle backward active\t => Enabled"
                          "\r\nBase function:"
                          "\r\n\t\t10\t40\tDegrees"
                          "\r\n\t\t0\t150\t%\r\n"
                          "\r\nSpeed factor:"
                          "\r\n\t\t10\t60\tkm/h"
                          "\r\n\t\t1.00\t0.50\r\n\r\n"
                          "\r\nDamping component of angle velocity"
                          "\r\nAngle velocity forward active\t => Enabled"
                          "\r\nAngle velocity backward active\t => Disabled"
                          "\r\nBase function:"
                          "\r\n\t\t5\t10\t20\t30\t40\t50\tDegrees/s"
                          "\r\n\t\t0\t10\t30\t50\t70\t90\t%\r\n"
                          "\r\nSpeed factor:"
                          "\r\n\t\t10\t60\tkm/h"
                          "\r\n\t\t1.00\t0.60"
                          "\r\n\r\n\r\n\r\n" +
                          StarLines());
}

} // namespace
