/*
 * Builds the table that drives the "Throttle reduction II" tab and hands it to CParamPage. The
 * table holds fixed controls plus two angle-by-speed edit grids, the fields binding start speeds
 * 33 and 34 and maps 63 and 64 to those controls, and the focus-loss checks, captions, enable rule
 * and printout. The same angle, speed and cell id lists feed both the grid layout and the map
 * fields, so a grid's edits and its map points always share ids. The two Own report lines are
 * printed by OwnReportLine as grids.
 */
#include "ThrottleRed2Page.h"

#include "Globals.h"
#include "TextServer.h"

namespace {

// Text ids used by LoadText, the report and the caption entries; the three captions serve both
// maps.
constexpr UINT kKmh = 12504;
constexpr UINT kAngleCaption = 10312;
constexpr UINT kSpeedCaption = 10313;
constexpr UINT kReductionCaption = 10314;

// Angles form a map's columns, speeds its rows, and cells are listed row by row, so a map with A
// angles and S speeds needs S×A cells: forward 2×3=6, backward 2×2=4.
const std::vector<int> kForwardAngles{1430, 1431, 1434};
const std::vector<int> kForwardSpeeds{1429, 1432};
const std::vector<int> kForwardCells{1433, 1651, 1652, 1344, 1360, 1361};
const std::vector<int> kBackwardAngles{1442, 1443};
const std::vector<int> kBackwardSpeeds{1441, 1444};
const std::vector<int> kBackwardCells{1445, 1655, 1345, 1362};

// Left edge of each angle column, indexed by angle position, so a map may have at most three
// angles.
constexpr int kColumnX[] = {112, 142, 172};
constexpr int kSpeedX = 78;

// A map's grid at the top y of its angle row: angles, speeds below and left, cells row by row.
void AddGrid(std::vector<PageControl>* controls, const std::vector<int>& angles,
             const std::vector<int>& speeds, const std::vector<int>& cells, int y) {
    // The column count also fixes the cell stride, since each speed row holds one cell per angle.
    const std::size_t columns = angles.size();
    for (std::size_t a = 0; a < columns; ++a) {
        controls->push_back({angles[a], ControlKind::Edit, {kColumnX[a], y, 28, 12}, "", 4});
    }
    for (std::size_t s = 0; s < speeds.size(); ++s) {
        // Speed rows start 17 below the angle row and are 15 apart; the forward grid at y=37 puts
        // its speed rows at 54 and 69.
        const int rowY = y + 17 + 15 * static_cast<int>(s);
        controls->push_back({speeds[s], ControlKind::Edit, {kSpeedX, rowY, 28, 12}, "", 3});
        for (std::size_t a = 0; a < columns; ++a) {
            // Cell of speed row s and angle column a is cells[s*columns+a]; forward, s=1 and a=2
            // give index 5, id 1361.
            controls->push_back(
                {cells[s * columns + a], ControlKind::DigitsEdit, {kColumnX[a], rowY, 28, 12}, "", 3});
        }
    }
}

// The fixed part holds both group boxes, the forward enable check box, the captions and the black
// rules framing each grid; the grid edits are appended after it.
std::vector<PageControl> Controls() {
    std::vector<PageControl> controls{
        {1392, ControlKind::GroupBox, {14, 5, 337, 96}, "Throttle reduction component of angle forward"},
        {1436, ControlKind::CheckBox, {5, 5, 9, 10}},
        {1426, ControlKind::Label, {22, 19, 110, 8}, "Start of function at speed:"},
        {1427, ControlKind::Edit, {142, 17, 28, 12}, "", 3},
        {1649, ControlKind::Label, {174, 19, 40, 8}, "km/h"},
        {1428, ControlKind::Label, {22, 37, 54, 26}, "Throttle reduction forward:"},
        {1653, ControlKind::Label, {206, 39, 60, 8}, "Angle [deg]"},
        {1656, ControlKind::Label, {22, 84, 54, 8}, "Speed /km/h"},
        {1654, ControlKind::Label, {206, 62, 60, 8}, "Reduction /%"},
        {0, ControlKind::BlackRule, {110, 52, 92, 1}},
        {0, ControlKind::BlackRule, {109, 54, 1, 30}},
        {1435, ControlKind::GroupBox, {14, 108, 337, 94}, "Throttle reduction component of angle backward"},
        {1438, ControlKind::Label, {22, 122, 110, 8}, "Start of function at speed:"},
        {1439, ControlKind::Edit, {142, 120, 28, 12}, "", 3},
        {1650, ControlKind::Label, {174, 122, 40, 8}, "km/h"},
        {1440, ControlKind::Label, {22, 140, 54, 26}, "Throttle reduction backward:"},
        {1658, ControlKind::Label, {176, 142, 60, 8}, "Angle /deg"},
        {1660, ControlKind::Label, {22, 187, 54, 8}, "Speed /km/h"},
        {1659, ControlKind::Label, {176, 165, 60, 8}, "Reduction /%"},
        {0, ControlKind::BlackRule, {110, 155, 62, 1}},
        {0, ControlKind::BlackRule, {109, 157, 1, 30}},
    };
    // Each grid's angle row shares its y with the "Throttle reduction forward/backward" label: 37
    // forward, 140 backward.
    AddGrid(&controls, kForwardAngles, kForwardSpeeds, kForwardCells, 37);
    AddGrid(&controls, kBackwardAngles, kBackwardSpeeds, kBackwardCells, 140);
    return controls;
}

// Every edit is checked on focus loss; the angle points rise, the speed points may stand in any order.
std::vector<FieldCheck> Checks() {
    // The forward angles are checked against their neighbours: 1430 below 1431, 1431 at least 1430
    // and below 1434, 1434 above 1431. Backward, only the pair 1442/1443 is related. Speeds, cells
    // and start speeds carry no relations.
    return {
        {1430, true, {{1431, Relation::Less}}},
        {1431, true, {{1430, Relation::GreaterEqual}, {1434, Relation::Less}}},
        {1434, true, {{1431, Relation::Greater}}},
        {1429},
        {1432},
        {1433},
        {1344},
        {1651},
        {1360},
        {1652},
        {1361},
        {1442, true, {{1443, Relation::Less}}},
        {1443, true, {{1442, Relation::GreaterEqual}}},
        {1441},
        {1444},
        {1445},
        {1345},
        {1655},
        {1362},
        {1427},
        {1439},
    };
}

// Function-local static, built on the first call; every page instance then shares this one table.
const PageTable& ThrottleRed2PageTable() {
    // Label tools point each caption at its key, and for maps at axis 0 angles, 1 speeds or 2
    // cells, the same indices OwnReportLine passes to AxisTexts. Only check box 1436 has an enable
    // rule, and it governs the forward controls alone.
    static const PageTable table{
        .templateId = 189,
        .titleText = 10309,
        .controls = Controls(),
        .fields =
            {
                {FieldKind::Number, 33, 1427},
                {FieldKind::Number, 34, 1439},
                {.kind = FieldKind::Map,
                 .key = 63,
                 .points = {kForwardAngles, kForwardSpeeds, kForwardCells}},
                {.kind = FieldKind::Map,
                 .key = 64,
                 .points = {kBackwardAngles, kBackwardSpeeds, kBackwardCells}},
                {FieldKind::Flag, 1000, 0, {{1436, 0x0008, 1004, 0}}},
            },
        .storeOrder = {},
        .texts = {{1426, 11632},
                  {1438, 11633},
                  {1428, 11662},
                  {1440, 11663},
                  {1392, 10310},
                  {1435, 10311},
                  {1653, kAngleCaption},
                  {1658, kAngleCaption},
                  {1656, kSpeedCaption},
                  {1660, kSpeedCaption},
                  {1654, kReductionCaption},
                  {1659, kReductionCaption}},
        .units = {{1650, {33}}, {1649, {33}}},
        .labelTable = {{1426, 11632},
                       {1428, 11662},
                       {1653, kAngleCaption},
                       {1656, kSpeedCaption},
                       {1654, kReductionCaption},
                       {1438, 11633},
                       {1440, 11663},
                       {1658, kAngleCaption},
                       {1660, kSpeedCaption},
                       {1659, kReductionCaption},
                       {1649, 0, {33}},
                       {1650, 0, {34}},
                       {1392, 10310},
                       {1435, 10311}},
        .labelTools = {{1426, {{33}}},
                       {1649, {{33}}},
                       {1428, {{63, 0}, {63, 1}, {63, 2}}},
                       {1653, {{63, 0}}},
                       {1656, {{63, 1}}},
                       {1654, {{63, 2}}},
                       {1438, {{34}}},
                       {1650, {{34}}},
                       {1440, {{64, 0}, {64, 1}, {64, 2}}},
                       {1658, {{64, 0}}},
                       {1660, {{64, 1}}},
                       {1659, {{64, 2}}}},
        .editTips = true,
        .checks = Checks(),
        .enableRules = {{{1436},
                         {1426, 1428, 1653, 1656, 1654, 1427, 1430, 1431, 1434, 1429, 1432, 1433, 1344, 1651,
                          1360, 1652, 1361, 1649}}},
        .report =
            {
                {LineKind::Flag, 10310, 1436},
                {LineKind::Value, 11632, 1427, kKmh},
                {LineKind::Break},
                {LineKind::Title, 11662},
                {.kind = LineKind::Own, .key = 63},
                {LineKind::Break},
                {LineKind::Break},
                {LineKind::Break},
                {LineKind::Title, 10311},
                {LineKind::Value, 11633, 1439, kKmh},
                {LineKind::Break},
                {LineKind::Title, 11663},
                {.kind = LineKind::Own, .key = 64},
            },
        .reportBreaks = 7,
        .loadCursor = LoadCursor::Ended,
    };
    return table;
}

// Fetches a text through the global g_pTextServer.
std::string LoadText(UINT id) {
    return g_pTextServer->LoadText(id);
}

} // namespace

// All page behaviour comes from the shared static table.
CThrottleRed2Page::CThrottleRed2Page() : CParamPage(ThrottleRed2PageTable()) {}

// Once loaded, the last cell of the last row is followed by a tab too.
BOOL CThrottleRed2Page::OwnReportLine(const ReportLine& line, std::string* out) const {
    // The three axes of map line.key: 0 angle texts, 1 speed texts, 2 cell texts row by row.
    std::vector<std::string> angles;
    std::vector<std::string> speeds;
    std::vector<std::string> cells;
    if (!AxisTexts(line.key, 0, &angles) || !AxisTexts(line.key, 1, &speeds) ||
        !AxisTexts(line.key, 2, &cells)) {
        // If any axis cannot be read, nothing is appended to out.
        return FALSE;
    }
    // Three tabs put the first angle in the same column as the first cell, which follows two tabs,
    // the speed text and one more tab.
    std::string grid = "\r\n\t\t\t";
    for (const std::string& angle : angles) {
        grid += angle + "\t";
    }
    grid += LoadText(kAngleCaption);
    for (std::size_t s = 0; s < speeds.size(); ++s) {
        grid += "\r\n\t\t" + speeds[s] + "\t";
        for (std::size_t a = 0; a < angles.size(); ++a) {
            // True only for the final cell of the final row, e.g. s=1 and a=2 for the forward
            // map's two speeds and three angles.
            const bool last = s + 1 == speeds.size() && a + 1 == angles.size();
            grid += cells[s * angles.size() + a] + (last && !m_bValuesLoaded ? "" : "\t");
        }
        // The reduction caption ends the first speed row only.
        if (s == 0) {
            grid += LoadText(kReductionCaption);
        }
    }
    *out += grid + "\r\n\t" + LoadText(kSpeedCaption);
    return TRUE;
}
