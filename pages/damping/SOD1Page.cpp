#include "SOD1Page.h"

#include "DampingGroups.h"

namespace {

const PageTable& SOD1PageTable() {
    // The table is built once on the first call, and every CSOD1Page is constructed from it. The
    // second group's box starts at y 102, just below the first box's end at 4 + 92 = 96, leaving a
    // 6-unit gap. The brake and angle-difference curves use keys 70/71 and 75/76; the speed rows'
    // y edits pass only ids and widths, with no unit label.
    static const PageTable table =
        MakeDampingTable(191, 10315,
                         {
                             {1457,
                              10320,
                              "Damping component of brake",
                              {7, 4, 351, 92},
                              {1456, 0x0002, 11845, "Service brake forward"},
                              {1663, 0x0200, 11850, "Service brake backward"},
                              {
                                  {70,
                                   1458,
                                   11669,
                                   "Base function:",
                                   {{1459, 1460}, {4, 4}, false, 1657, "Grad", kParameterUnit},
                                   {{1461, 1462}, {3, 3}, false, 1659, "%", kParameterUnit}},
                                  {71,
                                   1463,
                                   11670,
                                   "Speed factor:",
                                   {{1472, 1473}, {3, 3}, false, 1658, "km/h", kParameterUnit},
                                   {{1474, 1475}, {5, 5}}},
                              }},
                             {1465,
                              10325,
                              "Damping component of angle difference",
                              {7, 102, 351, 92},
                              {1464, 0x0001, 11844, "Angle difference forward"},
                              {1478, 0x0100, 11849, "Angle difference backward"},
                              {
                                  {75,
                                   1468,
                                   11674,
                                   "Base function:",
                                   {{1466, 1467}, {5, 4}, false, 1660, "Grad", kParameterUnit},
                                   {{1470, 1471}, {3, 3}, false, 1662, "%", kParameterUnit}},
                                  {76,
                                   1469,
                                   11675,
                                   "Speed function:",
                                   {{1360, 1361}, {3, 3}, false, 1661, "km/h", kParameterUnit},
                                   {{1476, 1477}, {5, 5}}},
                              }},
                         });
    return table;
}

} // namespace

CSOD1Page::CSOD1Page() : CParamPage(SOD1PageTable()) {}
