/*
 * Describes the damping II page for MakeDampingTable in the same shape as damping I, with the
 * bending angle and angle velocity groups. Again each backward bit is its forward bit eight places
 * up: 0x0004 with 0x0400, and 0x0010 with 0x1000.
 */
#include "SOD2Page.h"

#include "DampingGroups.h"

namespace {

// Fixed unit string ids passed to several curve rows in place of kParameterUnit.
constexpr UINT kKmh = 12504;
constexpr UINT kDegrees = 12506;
constexpr UINT kPercent = 12507;

const PageTable& SOD2PageTable() {
    // The angle velocity base function has six x and six y edits, with the x edits allowing 5, 5,
    // 5, 4, 4 and 4 characters; every other curve has two points. Built once and shared by all
    // instances.
    static const PageTable table = MakeDampingTable(
        192, 10318,
        {
            {1479,
             10334,
             "Damping component of bending angle:",
             {7, 4, 351, 92},
             {1478, 0x0004, 11846, "Bending angle forward active"},
             {1493, 0x0400, 11851, "Bending angle backward active"},
             {
                 {68,
                  1480,
                  11667,
                  "Base function:",
                  {{1481, 1482}, {4, 4}, false, 1658, "Grad", kDegrees},
                  {{1483, 1484}, {3, 3}, true, 1659, "%", kPercent}},
                 {69,
                  1485,
                  11668,
                  "Speed factor:",
                  {{1486, 1487}, {3, 3}, true, 1660, "km/h", kKmh},
                  {{1488, 1489}, {5, 5}}},
             }},
            {1491,
             10335,
             "Damping component of angle velocity",
             {7, 102, 351, 92},
             {1490, 0x0010, 11848, "Angle velocity forward active"},
             {1503, 0x1000, 11853, "Angle velocity backward active"},
             {
                 {73,
                  1492,
                  11672,
                  "Base function:",
                  {{1494, 1495, 1504, 1506, 1507, 1510}, {5, 5, 5, 4, 4, 4}, false, 1661, "Grad", kParameterUnit},
                  {{1496, 1497, 1505, 1508, 1509, 1511}, {3, 3, 3, 3, 3, 3}, true, 1662, "%", kPercent}},
                 {74,
                  1498,
                  11673,
                  "Speed function:",
                  {{1499, 1500}, {3, 3}, true, 1663, "km/h", kKmh},
                  {{1501, 1502}, {5, 5}}},
             }},
        });
    return table;
}

} // namespace

CSOD2Page::CSOD2Page() : CParamPage(SOD2PageTable()) {}
