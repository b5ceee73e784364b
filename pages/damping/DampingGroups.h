#pragma once
// The share-of-damping pages are made of groups: a group box with a forward and a backward check
// box (bits of the damping flag word 2) and one or two curves, each a row of X point edits above a
// row of Y point edits. A group is data; the functions below turn groups into the parts of a page
// table, so that a page only lists its groups (and places its own controls between the parts).
#include "ParamPageTable.h"

#include <vector>

// The flag word of the share-of-damping functions; bit b has the key 1100 + b.
inline constexpr int kDampingFlags = 2;

// One row of point edits: its edits from left to right with their character limits, and the unit
// label right of it (0: none) with its template text and the unit text of its printout line (0:
// the line ends with the last point).
struct DampingRow {
    std::vector<int> edits;
    std::vector<int> maxChars;
    bool digits = false;
    int unitLabel = 0;
    const char* unitTemplate = "";
    UINT reportUnit = 0;
};

// A curve: its label (with the range tool) and its two rows; the unit labels show its axes' units.
struct DampingCurve {
    int key;
    int label;
    UINT labelText;
    const char* labelTemplate;
    DampingRow x;
    DampingRow y;
};

struct DampingBox {
    int box;
    WORD mask;
    UINT caption;
    const char* templateText;
};

struct DampingGroup {
    int groupBox;
    UINT title;
    const char* templateTitle;
    QRect rect; // dialog units
    DampingBox forward;
    DampingBox backward;
    std::vector<DampingCurve> curves;
};

// What the groups give to a page table, kept apart so that a page can add its own parts between
// them. The label table parts come in the order the label editor searches them: curve labels, unit
// labels, group boxes.
struct DampingParts {
    std::vector<PageControl> controls;
    std::vector<PageField> fields; // the curves, then the flag word
    std::vector<PageText> texts;
    std::vector<UnitText> units;
    std::vector<LabelTableEntry> curveLabels;
    std::vector<LabelTableEntry> unitLabels;
    std::vector<LabelTableEntry> groupBoxes;
    std::vector<LabelTool> tools;
    std::vector<FieldCheck> checks;
    std::vector<EnableRule> enableRules;
    std::vector<ReportLine> report;
};

// a followed by b.
template <class T> std::vector<T> Joined(std::vector<T> a, const std::vector<T>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

DampingParts MakeDampingParts(const std::vector<DampingGroup>& groups);

// The table of a page made of groups alone.
PageTable MakeDampingTable(int templateId, UINT titleText, const std::vector<DampingGroup>& groups);
