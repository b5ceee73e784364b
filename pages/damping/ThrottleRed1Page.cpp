#include "ThrottleRed1Page.h"

namespace {

// Fixed unit string ids for the report lines.
constexpr UINT kKmh = 12504;
constexpr UINT kDegrees = 12506;
constexpr UINT kPercent = 12507;
constexpr UINT kDegreesPerSecond = 12509;

// Edit ids in point order. The same vectors give both the edit positions in Controls() and the
// points of curve fields 65 and 66, so the screen columns and the curve points always line up.
const std::vector<int> kGradientX{1358, 1359, 1422, 1360, 1361, 1426};
const std::vector<int> kGradientY{1423, 1424, 1345, 1427, 1428, 1346};
const std::vector<int> kDifferenceX{1362, 1363};
const std::vector<int> kDifferenceY{1364, 1425};

// Left edge of each point's column, 30 apart. Edits are 28 wide, so the sixth column ends at 290,
// just before the unit label at 296.
constexpr int kRowX[] = {112, 142, 172, 202, 232, 262};

// Puts ids[i] at column i of row y. ids may hold at most six entries, and maxChars must hold at
// least as many as ids, because both are indexed by i.
void AddRow(std::vector<PageControl>* controls, const std::vector<int>& ids, int y, ControlKind kind,
            const std::vector<int>& maxChars) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
        controls->push_back({ids[i], kind, {kRowX[i], y, 28, 12}, "", maxChars[i]});
    }
}

std::vector<PageControl> Controls() {
    // Each check box sits at x 5, just left of its group box at 14 and level with its top edge.
    std::vector<PageControl> controls{
        {1392, ControlKind::GroupBox, {14, 5, 337, 76}, "Angle velocity forward"},
        {1394, ControlKind::CheckBox, {5, 5, 9, 10}},
        {1393, ControlKind::Label, {22, 19, 110, 8}, "No throttle reduction below:"},
        {1648, ControlKind::Edit, {142, 17, 28, 12}, "", 4},
        {1638, ControlKind::Label, {174, 19, 40, 8}, "km/h"},
        {1401, ControlKind::Label, {22, 35, 200, 8}, "Reduction based on angle gradient:"},
        {1640, ControlKind::Label, {30, 49, 78, 8}, "Gradient:"},
        {1642, ControlKind::Label, {296, 49, 50, 8}, "Grad/s"},
        {1641, ControlKind::Label, {30, 64, 78, 8}, "Reduction:"},
        {1643, ControlKind::Label, {296, 64, 50, 8}, "%"},
        {1399, ControlKind::GroupBox, {14, 90, 337, 77}, "Angle difference forward"},
        {1398, ControlKind::CheckBox, {5, 90, 9, 10}},
        {1395, ControlKind::Label, {22, 104, 110, 8}, "No throttle reduction over:"},
        {1400, ControlKind::Edit, {142, 102, 28, 12}, "", 4},
        {1639, ControlKind::Label, {174, 104, 40, 8}, "km/h"},
        {1370, ControlKind::Label, {22, 120, 200, 8}, "Reduction based on angle difference:"},
        {1644, ControlKind::Label, {30, 134, 78, 8}, "Angle difference:"},
        {1646, ControlKind::Label, {176, 134, 50, 8}, "Grad"},
        {1645, ControlKind::Label, {30, 149, 78, 8}, "Gas reduction:"},
        {1647, ControlKind::Label, {176, 149, 50, 8}, "%"},
    };
    // The edit rows at y 47, 62, 132 and 147 sit 2 above their labels (49, 64, 134, 149), as the
    // single edits do. The y points use DigitsEdit. The difference curve's unit labels at x 176
    // follow its second column, which ends at 170.
    AddRow(&controls, kGradientX, 47, ControlKind::Edit, {6, 5, 5, 4, 4, 4});
    AddRow(&controls, kGradientY, 62, ControlKind::DigitsEdit, {3, 3, 3, 3, 3, 3});
    AddRow(&controls, kDifferenceX, 132, ControlKind::Edit, {3, 3});
    AddRow(&controls, kDifferenceY, 147, ControlKind::DigitsEdit, {3, 3});
    return controls;
}

// ValidateAll only for the x points; X1 < X2 < X3 <= X4 <= X5 <= X6 and X1 < X2.
std::vector<FieldCheck> Checks() {
    // Each inner x point is related to both neighbours and each end point to one; for example,
    // 1422 is compared with 1359 below and 1360 above.
    std::vector<FieldCheck> checks{
        {1358, false, {{1359, Relation::Less}}},
        {1359, false, {{1358, Relation::GreaterEqual}, {1422, Relation::Less}}},
        {1422, false, {{1359, Relation::GreaterEqual}, {1360, Relation::LessEqual}}},
        {1360, false, {{1422, Relation::GreaterEqual}, {1361, Relation::LessEqual}}},
        {1361, false, {{1360, Relation::GreaterEqual}, {1426, Relation::LessEqual}}},
        {1426, false, {{1361, Relation::GreaterEqual}}},
    };
    // The y points, both speed limits and the difference curve's y points get a check with no
    // relation to other fields.
    for (int id : kGradientY) {
        checks.push_back({id});
    }
    // The difference curve's two x points form one pair: 1362 below 1363.
    checks.push_back({1362, false, {{1363, Relation::Less}}});
    checks.push_back({1363, false, {{1362, Relation::GreaterEqual}}});
    for (int id : kDifferenceY) {
        checks.push_back({id});
    }
    checks.push_back({1400});
    checks.push_back({1648});
    return checks;
}

// In a {key, n} unit or tool pair, n selects the curve's list: 0 the x row and 1 the y row, as in
// the report's CurveRow lines; for example, {65, 1} is the reduction row shown in percent. The
// flag field maps check box 1394 to bit 0x0010 and 1398 to bit 0x0004 of word 1000.
const PageTable& ThrottleRed1PageTable() {
    // The table is a function-local static, built on the first call. The first enable rule covers
    // 20 controls (labels, limit edit, 12 curve edits and units) and the second covers 12; neither
    // lists its group box or its own check box. The report mirrors the two boxes: for each, a flag
    // line, the limit, a title and two curve rows, with a break between them.
    static const PageTable table{
        .templateId = 187,
        .titleText = 10304,
        .controls = Controls(),
        .fields =
            {
                {FieldKind::Number, 32, 1400},
                {FieldKind::Number, 37, 1648},
                {.kind = FieldKind::Curve, .key = 65, .points = {kGradientX, kGradientY, {}}},
                {.kind = FieldKind::Curve, .key = 66, .points = {kDifferenceX, kDifferenceY, {}}},
                {FieldKind::Flag, 1000, 0, {{1394, 0x0010, 1005, 0}, {1398, 0x0004, 1003, 0}}},
            },
        .storeOrder = {},
        .texts = {{1395, 11631},
                  {1393, 11636},
                  {1401, 11664},
                  {1370, 11665},
                  {1399, 11803},
                  {1392, 11805},
                  {1640, 10305},
                  {1641, 10306},
                  {1644, 10307},
                  {1645, 10308}},
        .units =
            {{1638, {37}}, {1639, {37}}, {1642, {65, 0}}, {1643, {65, 1}}, {1647, {65, 1}}, {1646, {66, 0}}},
        .labelTable = {{1393, 11636},
                       {1401, 11664},
                       {1640, 10305},
                       {1641, 10306},
                       {1395, 11631},
                       {1370, 11665},
                       {1644, 10307},
                       {1645, 10308},
                       {1638, 0, {37}},
                       {1642, 0, {65, 0}},
                       {1643, 0, {65, 1}},
                       {1639, 0, {32}},
                       {1646, 0, {66, 0}},
                       {1647, 0, {66, 1}},
                       {1392, 11805},
                       {1399, 11803}},
        .labelTools = {{1393, {{37}}},
                       {1638, {{37}}},
                       {1401, {{65, 0}, {65, 1}}},
                       {1640, {{65, 0}}},
                       {1642, {{65, 0}}},
                       {1641, {{65, 1}}},
                       {1643, {{65, 1}}},
                       {1395, {{32}}},
                       {1639, {{32}}},
                       {1370, {{66, 0}, {66, 1}}},
                       {1644, {{66, 0}}},
                       {1646, {{66, 0}}},
                       {1645, {{66, 1}}},
                       {1647, {{66, 1}}}},
        .editTips = true,
        .checks = Checks(),
        .enableRules = {{{1394}, {1393, 1401, 1640, 1641, 1648, 1358, 1359, 1422, 1360, 1361,
                                  1426, 1423, 1424, 1345, 1427, 1428, 1346, 1638, 1642, 1643}},
                        {{1398}, {1395, 1370, 1644, 1645, 1400, 1362, 1363, 1364, 1425, 1639, 1646, 1647}}},
        .report =
            {
                {LineKind::Flag, 11805, 1394},
                {LineKind::Value, 11636, 1648, kKmh},
                {LineKind::Title, 11664},
                {LineKind::CurveRow, 10305, 0, kDegreesPerSecond, 65, 0},
                {LineKind::CurveRow, 10306, 0, kPercent, 65, 1},
                {LineKind::Break},
                {LineKind::Flag, 11803, 1398},
                {LineKind::Value, 11631, 1400, kKmh},
                {LineKind::Title, 11665},
                {LineKind::CurveRow, 10307, 0, kDegrees, 66, 0},
                {LineKind::CurveRow, 10308, 0, kPercent, 66, 1},
            },
        .reportBreaks = 4,
        .loadCursor = LoadCursor::Ended,
    };
    return table;
}

} // namespace

// Every page instance is constructed from the same static table.
CThrottleRed1Page::CThrottleRed1Page() : CParamPage(ThrottleRed1PageTable()) {}
