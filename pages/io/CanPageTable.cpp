/*
 * Expands a CanPageLayout into a full PageTable. Each CAN parameter is one kCanFields row carrying
 * its upper and lower control ids. MakeCanPageTable calls AddControls, AddFields and AddTexts for
 * each group in turn, so each group's controls, fields, checks, texts and report lines stay
 * together in the lists. Per-group id and position arrays are indexed by group number and hold two
 * entries, so a layout may have at most two groups.
 */
#include "CanPageTable.h"

#include <QSize>

#include <array>
#include <cstddef>

namespace {

constexpr UINT kMilliseconds = 12501;
// Offsets from a group's first key: 0 to 6 are the kCanFields entries and 7 is the enable switch;
// offset 5, the receive raster, is the one that gets the "ms" unit label.
constexpr int kEnableOffset = 7;
constexpr int kRasterOffset = 5;

enum class Column { Left, Right };

// Where an edit stands: its column, its row and its width in dialog units.
struct Place {
    Column column;
    int row;
    int width;
};

// One field of a CAN message definition; the ids are those of the upper and of the lower group.
struct CanField {
    int keyOffset;
    FieldKind kind;
    ControlKind editKind;
    UINT label;
    const char* templateLabel;
    // Index 0 holds the upper group's id and index 1 the lower group's, matching the group number
    // g.
    std::array<int, 2> edit;
    std::array<int, 2> labelId;
    Place place;
    int maxChars;
    // When false, the field is shown only if the layout's showsLengthAndScaling is set.
    bool onShortPages;
};

constexpr auto kHex = FieldKind::Identifier;
constexpr auto kDecimal = FieldKind::Number;
constexpr auto kAny = ControlKind::Edit;
constexpr auto kDigits = ControlKind::DigitsEdit;
constexpr auto kLeft = Column::Left;
constexpr auto kRight = Column::Right;
constexpr const char* kScalingLabel = "Skalierung bzgl. SAEJ1939:";

// In the order of the layout, the printout and the label table.
constexpr std::array<CanField, 7> kCanFields{{
    {0, kHex, kAny, 11942, "Identifier:", {1749, 1751}, {1746, 1753}, {kLeft, 0, 48}, 0, true},
    {5, kDecimal, kAny, 11947, "Receive raster:", {1750, 1752}, {1747, 1754}, {kLeft, 1, 30}, 0, true},
    {4, kDecimal, kDigits, 11946, "Offset in message:", {1402, 1410}, {1403, 1411}, {kLeft, 2, 30}, 0, true},
    {3, kDecimal, kDigits, 11945, "Block length:", {1764, 1765}, {1763, 1766}, {kLeft, 3, 30}, 0, true},
    {6, kDecimal, kDigits, 11948, "Message length:", {1404, 1412}, {1405, 1413}, {kRight, 0, 30}, 0, false},
    {1, kHex, kAny, 11943, "Bitmask:", {1406, 1414}, {1407, 1415}, {kRight, 1, 48}, 0, true},
    {2, kDecimal, kAny, 11944, kScalingLabel, {1408, 1416}, {1409, 1417}, {kRight, 2, 30}, 6, false},
}};

// Per-group ids, indexed by group number like the edit and labelId arrays.
constexpr std::array<int, 2> kGroupBox{1392, 1393};
constexpr std::array<int, 2> kEnableBox{1761, 1762};
constexpr std::array<int, 2> kRasterUnit{1748, 1755};

// Dialog units.
constexpr std::array<int, 2> kGroupTop{12, 112};
constexpr int kGroupLeft = 21;
constexpr QSize kGroupSize{337, 80};
constexpr int kBoxLeft = 8;
constexpr int kBoxSize = 10;
constexpr int kFirstRow = 14;
constexpr int kRowHeight = 16;
constexpr int kEditHeight = 14;
constexpr int kLabelDrop = 3;
constexpr int kLabelHeight = 8;
constexpr int kLeftLabel = 30;
constexpr int kLeftEdit = 104;
constexpr int kRightLabel = 190;
constexpr int kRightEdit = 300;
constexpr int kLabelWidth = 70;
constexpr int kWideLabelWidth = 100;
constexpr int kUnitGap = 4;
constexpr int kUnitWidth = 20;

// With showsLengthAndScaling false, offsets 6 (message length) and 2 (scaling) drop out.
bool Shown(const CanField& field, const CanPageLayout& layout) {
    return field.onShortPages || layout.showsLengthAndScaling;
}

// Linear search by offset that returns nullptr when there is no match; each offset 0 to 6 appears
// once in kCanFields.
const CanField* FieldAt(int keyOffset) {
    for (const CanField& field : kCanFields) {
        if (field.keyOffset == keyOffset) {
            return &field;
        }
    }
    return nullptr;
}

void AddControls(PageTable& table, const CanPageLayout& layout, std::size_t g) {
    const CanMessageGroup& group = layout.groups[g];
    // The upper group starts at 12 and the lower at 112.
    const int top = kGroupTop[g];
    table.controls.push_back({kGroupBox[g],
                              ControlKind::GroupBox,
                              {kGroupLeft, top, kGroupSize.width(), kGroupSize.height()},
                              group.templateTitle});
    table.controls.push_back({kEnableBox[g], ControlKind::CheckBox, {kBoxLeft, top, kBoxSize, kBoxSize}});
    for (const CanField& field : kCanFields) {
        if (!Shown(field, layout)) {
            continue;
        }
        const bool left = field.place.column == Column::Left;
        // Example: upper group, row 2 (offset in message) puts the edit at 12+14+2*16=58 and its
        // label at 61; left labels sit at 30 and are 70 wide, left edits sit at 104.
        const int editTop = top + kFirstRow + field.place.row * kRowHeight;
        const int editLeft = left ? kLeftEdit : kRightEdit;
        table.controls.push_back({field.labelId[g],
                                  ControlKind::Label,
                                  {left ? kLeftLabel : kRightLabel, editTop + kLabelDrop,
                                   left ? kLabelWidth : kWideLabelWidth, kLabelHeight},
                                  field.templateLabel});
        table.controls.push_back({field.edit[g],
                                  field.editKind,
                                  {editLeft, editTop, field.place.width, kEditHeight},
                                  "",
                                  field.maxChars});
        // Only the raster gets a unit label, placed 4 right of its edit: 104+30+4=138.
        if (field.keyOffset == kRasterOffset) {
            table.controls.push_back(
                {kRasterUnit[g],
                 ControlKind::Label,
                 {editLeft + field.place.width + kUnitGap, editTop + kLabelDrop, kUnitWidth, kLabelHeight},
                 "ms"});
        }
    }
}

// All eight keys in ascending order; a field without a control is read only.
void AddFields(PageTable& table, const CanPageLayout& layout, std::size_t g) {
    const int first = layout.groups[g].firstKey;
    for (int offset = 0; offset < kEnableOffset; ++offset) {
        const CanField& field = *FieldAt(offset);
        const bool shown = Shown(field, layout);
        // Hidden fields are bound to control 0 and left out of storeOrder and checks; on the CAN
        // II page with first key 4216, that applies to keys 4218 and 4222.
        table.fields.push_back({field.kind, first + offset, shown ? field.edit[g] : 0});
        if (shown) {
            table.storeOrder.push_back(first + offset);
            table.checks.push_back({field.edit[g]});
        }
    }
    // The enable switch is always stored, last in the group's storeOrder.
    table.fields.push_back({FieldKind::Switch, first + kEnableOffset, kEnableBox[g]});
    table.storeOrder.push_back(first + kEnableOffset);
}

void AddTexts(PageTable& table, const CanPageLayout& layout, std::size_t g) {
    const CanMessageGroup& group = layout.groups[g];
    const int rasterKey = group.firstKey + kRasterOffset;
    table.texts.push_back({kGroupBox[g], group.title});
    // The group's enable box governs the label and edit of each shown field and the raster unit
    // label.
    EnableRule rule{{kEnableBox[g]}, {}};
    // The report opens each group with its enable flag under the group title, then one Value line
    // per shown field in kCanFields order.
    table.report.push_back({LineKind::Flag, group.title, kEnableBox[g]});
    for (const CanField& field : kCanFields) {
        if (!Shown(field, layout)) {
            continue;
        }
        table.texts.push_back({field.labelId[g], field.label});
        table.labelTable.push_back({field.labelId[g], field.label});
        table.labelTools.push_back({field.labelId[g], {{group.firstKey + field.keyOffset}}});
        rule.controls.push_back(field.labelId[g]);
        rule.controls.push_back(field.edit[g]);
        const bool raster = field.keyOffset == kRasterOffset;
        // Only the raster line carries kMilliseconds in the unit slot; the others carry 0.
        table.report.push_back({LineKind::Value, field.label, field.edit[g], raster ? kMilliseconds : 0});
    }
    rule.controls.push_back(kRasterUnit[g]);
    table.enableRules.push_back(rule);
    table.units.push_back({kRasterUnit[g], {rasterKey}});
}

} // namespace

PageTable MakeCanPageTable(const CanPageLayout& layout) {
    PageTable table{.templateId = layout.templateId,
                    .titleText = layout.titleText,
                    .controls = {},
                    .fields = {},
                    .storeOrder = {},
                    .texts = {},
                    .units = {},
                    .labelTable = {},
                    .labelTools = {},
                    .editTips = true,
                    .checks = {},
                    .reportBreaks = 2};
    // Groups are handled in order, and a Break line separates one group's report lines from the
    // next.
    for (std::size_t g = 0; g < layout.groups.size(); ++g) {
        if (g > 0) {
            table.report.push_back({LineKind::Break});
        }
        AddControls(table, layout, g);
        AddFields(table, layout, g);
        AddTexts(table, layout, g);
    }
    // After both groups' field labels, the label table gets each group's raster unit entry and
    // then each group box title.
    for (std::size_t g = 0; g < layout.groups.size(); ++g) {
        table.labelTable.push_back({kRasterUnit[g], 0, {layout.groups[g].firstKey + kRasterOffset}});
    }
    for (std::size_t g = 0; g < layout.groups.size(); ++g) {
        table.labelTable.push_back({kGroupBox[g], layout.groups[g].title});
    }
    return table;
}
