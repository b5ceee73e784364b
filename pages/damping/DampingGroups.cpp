/*
 * Expands DampingGroup data into page-table parts. MakeDampingParts walks the groups in order.
 * AddGroup lays out a group box with two check boxes, adds their flag bits and runs AddCurve for
 * each curve. AddCurve adds the label, both edit rows via AddRow, range tools, field checks and
 * printout lines. Positions are offsets from the group's rect in dialog units. Each group gets one
 * enable rule tying its curve controls to its two boxes. The collected bits become one flag field
 * of word 2, placed after all curve fields.
 */
#include "DampingGroups.h"

#include <bit>

namespace {

constexpr int kFirstBitKey = 1100;

// Layout in dialog units, from the group box's top left corner.
constexpr int kBoxTop = 11;
constexpr int kBackwardBoxLeft = 180;
constexpr int kBoxWidth = 150;
constexpr int kBoxHeight = 10;
constexpr int kFirstCurveTop = 25;
constexpr int kCurveHeight = 33;
constexpr int kRowHeight = 15;
constexpr int kLabelLeft = 9;
constexpr int kLabelWidth = 80;
constexpr int kFirstPointLeft = 93;
constexpr int kPointStep = 33;
constexpr int kEditWidth = 30;
constexpr int kUnitWidth = 45; // room for "Degrees/s"
constexpr int kEditHeight = 13;
constexpr int kTextHeight = 8;
constexpr int kTextDrop = 2;

// countr_zero gives the index of the lowest set bit; e.g. mask 0x0004 gives key 1102. Only a
// single-bit mask maps back to its bit, and a zero mask gives 1116.
int BitKey(WORD mask) {
    return kFirstBitKey + std::countr_zero(mask);
}

void AddRow(DampingParts* parts, const DampingCurve& curve, const DampingRow& row, int axis, int left,
            int top) {
    const ControlKind kind = row.digits ? ControlKind::DigitsEdit : ControlKind::Edit;
    const int points = static_cast<int>(row.edits.size());
    // Point i starts at left + 93 + 33 i; e.g. the third point (i = 2) of a group at left 7 starts
    // at 166.
    for (int i = 0; i < points; ++i) {
        parts->controls.push_back({row.edits[i],
                                   kind,
                                   {left + kFirstPointLeft + kPointStep * i, top, kEditWidth, kEditHeight},
                                   "",
                                   row.maxChars[i]});
    }
    // The unit label starts 2 units past the slot after the last point and 2 units lower, level
    // with the edit text. With three points at left 0 it starts at 194. Axis 0 (X) or 1 (Y) ties
    // its unit to that axis of the curve.
    if (row.unitLabel != 0) {
        parts->controls.push_back({row.unitLabel,
                                   ControlKind::Label,
                                   {left + kFirstPointLeft + kPointStep * points + kTextDrop, top + kTextDrop,
                                    kUnitWidth, kTextHeight},
                                   row.unitTemplate});
        parts->units.push_back({row.unitLabel, {curve.key, axis}});
        parts->unitLabels.push_back({row.unitLabel, 0, {curve.key, axis}});
    }
}

// X points rise strictly from the first point to the second, and do not fall after it; they are
// checked only with the whole page. Y points are checked also when their edit loses the focus.
void AddChecks(DampingParts* parts, const DampingCurve& curve) {
    const std::vector<int>& x = curve.x.edits;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // With four X edits a, b, c, d: a gets Less b; b gets Greater a and LessEqual c; c gets
        // GreaterEqual b and LessEqual d; d gets GreaterEqual c.
        FieldCheck check{x[i], false};
        if (i > 0) {
            // Only the first pair is strict, so point 1 looks back with Greater and point 0 looks
            // ahead with Less.
            check.order.push_back({x[i - 1], i == 1 ? Relation::Greater : Relation::GreaterEqual});
        }
        if (i + 1 < x.size()) {
            check.order.push_back({x[i + 1], i == 0 ? Relation::Less : Relation::LessEqual});
        }
        parts->checks.push_back(check);
    }
    for (int id : curve.y.edits) {
        parts->checks.push_back({id, true});
    }
}

void AddCurve(DampingParts* parts, const DampingCurve& curve, int left, int top, EnableRule* rule) {
    parts->controls.push_back({curve.label,
                               ControlKind::Label,
                               {left + kLabelLeft, top + kTextDrop, kLabelWidth, kTextHeight},
                               curve.labelTemplate});
    AddRow(parts, curve, curve.x, 0, left, top);
    // The Y row sits 15 units below the X row of the same curve.
    AddRow(parts, curve, curve.y, 1, left, top + kRowHeight);
    parts->fields.push_back(
        {.kind = FieldKind::Curve, .key = curve.key, .points = {curve.x.edits, curve.y.edits, {}}});
    parts->texts.push_back({curve.label, curve.labelText});
    parts->curveLabels.push_back({curve.label, curve.labelText});
    // The label's tool shows the ranges of both axes, (key, 0) for X and (key, 1) for Y.
    parts->tools.push_back({curve.label, {{curve.key, 0}, {curve.key, 1}}});
    AddChecks(parts, curve);
    // The label, every point edit and every unit label of the curve join the enable rule of its
    // group.
    rule->controls.push_back(curve.label);
    for (const DampingRow* row : {&curve.x, &curve.y}) {
        rule->controls.insert(rule->controls.end(), row->edits.begin(), row->edits.end());
        if (row->unitLabel != 0) {
            rule->controls.push_back(row->unitLabel);
        }
    }
    parts->report.push_back({LineKind::Title, curve.labelText});
    // The last member selects the axis: 0 prints the X row, 1 the Y row.
    parts->report.push_back({LineKind::CurveRow, 0, 0, curve.x.reportUnit, curve.key, 0});
    parts->report.push_back({LineKind::CurveRow, 0, 0, curve.y.reportUnit, curve.key, 1});
}

void AddGroup(DampingParts* parts, const DampingGroup& group, std::vector<FlagBit>* bits) {
    const int left = group.rect.left();
    const int top = group.rect.top();
    parts->controls.push_back({group.groupBox, ControlKind::GroupBox, group.rect, group.templateTitle});
    // The forward box sits at left + 9 and the backward box at left + 180, both at top + 11.
    int boxLeft = left + kLabelLeft;
    for (const DampingBox* box : {&group.forward, &group.backward}) {
        parts->controls.push_back({box->box,
                                   ControlKind::CheckBox,
                                   {boxLeft, top + kBoxTop, kBoxWidth, kBoxHeight},
                                   box->templateText});
        bits->push_back({box->box, box->mask, BitKey(box->mask), box->caption});
        boxLeft = left + kBackwardBoxLeft;
    }
    parts->texts.push_back({group.groupBox, group.title});
    parts->groupBoxes.push_back({group.groupBox, group.title});
    parts->report.push_back({LineKind::Title, group.title});
    parts->report.push_back({LineKind::Flag, group.forward.caption, group.forward.box});
    parts->report.push_back({LineKind::Flag, group.backward.caption, group.backward.box});
    EnableRule rule{{group.forward.box, group.backward.box}, {}};
    // Curve c starts at top + 25 + 33 c; e.g. the second curve of a group at top 100 starts at
    // 158. Curves are kept apart in the printout by one break.
    for (std::size_t c = 0; c < group.curves.size(); ++c) {
        if (c > 0) {
            parts->report.push_back({LineKind::Break});
        }
        AddCurve(parts, group.curves[c], left, top + kFirstCurveTop + kCurveHeight * static_cast<int>(c),
                 &rule);
    }
    parts->enableRules.push_back(rule);
}

} // namespace

DampingParts MakeDampingParts(const std::vector<DampingGroup>& groups) {
    DampingParts parts;
    std::vector<FlagBit> bits;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // Groups are kept apart by two breaks, curves inside a group by one.
        if (g > 0) {
            parts.report.push_back({LineKind::Break});
            parts.report.push_back({LineKind::Break});
        }
        AddGroup(&parts, groups[g], &bits);
    }
    // The bits follow group order, forward before backward, and the flag field comes after every
    // curve field.
    parts.fields.push_back({FieldKind::Flag, kDampingFlags, 0, bits});
    return parts;
}

// For a page with no controls of its own: the parts are built once and copied into the table as
// they are.
PageTable MakeDampingTable(int templateId, UINT titleText, const std::vector<DampingGroup>& groups) {
    const DampingParts parts = MakeDampingParts(groups);
    return {
        .templateId = templateId,
        .titleText = titleText,
        .controls = parts.controls,
        .fields = parts.fields,
        .storeOrder = {},
        .texts = parts.texts,
        .units = parts.units,
        .labelTable = Joined(Joined(parts.curveLabels, parts.unitLabels), parts.groupBoxes),
        .labelTools = parts.tools,
        .editTips = true,
        .checks = parts.checks,
        .enableRules = parts.enableRules,
        .report = parts.report,
        .reportBreaks = 4,
    };
}
