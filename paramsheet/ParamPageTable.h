#pragma once
// What describes a parameter page: its controls, its fields (parameters and the controls that show
// them), its texts, units, range tips, checks, store order and printout. The engine (CParamPage)
// does the rest; a page adds hooks only for what is its own.
#include "ValueRules.h"
#include "WinTypes.h"

#include <QRect>

#include <array>
#include <vector>

enum class ControlKind {
    Label,       // static text; its text can be set at run time
    GroupBox,    // frame with a title
    CentredText, // static text, centred
    Edit,        // accepts any characters
    DigitsEdit,  // accepts digits only
    ComboList,   // drop-down list
    ComboEdit,   // drop-down combo box that can be typed into
    CheckBox,
    BlackRule, // black rectangle without text, a line between parts of a grid
};

struct ComboItem {
    const char* text;
    int value;
};

struct PageControl {
    int id;
    ControlKind kind;
    QRect rect; // dialog units
    const char* templateText = "";
    int maxChars = 0;               // edits: 0 for no limit
    std::vector<ComboItem> items{}; // combo boxes, in the order of the list
};

enum class FieldKind {
    Number,     // edit with the value in the parameter's decimals
    Identifier, // edit with "0x" and upper-case hexadecimal digits
    Combo,      // combo box: the value is the item's value
    Switch,     // check box: the value 0 or 1
    String,     // edit with a string parameter
    Flag,       // bits of a flag parameter, each in a check box
    Curve,      // point edits of an X and a Y axis
    Map,        // point edits of an X, a Y and a Z axis
};

// One bit of a flag parameter: its check box, its mask, its own key and the box's caption (0: the
// box has no caption, and a click on it is taken as a click also in the language-generation mode).
struct FlagBit {
    int box;
    WORD mask;
    int key;
    UINT caption;
};

struct PageField {
    FieldKind kind;
    int key;
    int control = 0;                          // Number, Identifier, Combo, Switch, String
    std::vector<FlagBit> bits{};              // Flag
    bool wholeWord = false;                   // Flag: written from the page's boxes alone, without a read
    std::array<std::vector<int>, 3> points{}; // Curve, Map: the point edits of X, Y, Z
    bool comboRangeChecked = false;           // Combo: stored only within the parameter's range
    bool disableWhenLocked = false;           // disabled rather than read-only when not editable
    bool pageShows = false;                   // the page fills and locks the field's controls itself
    bool spacedRangeEnd = false;              // Number: the range text ends with " )"
};

// A range of the page: a number's or a curve axis's minimum and maximum. axis -1: a number.
// suffix follows each of the two numbers in the range text.
struct RangeSource {
    int key;
    int axis = -1;
    const char* suffix = "";
};

// The checked edit's value must stand in relation to the current value of another edit.
struct OrderRule {
    int other;
    Relation relation;
};

// A range check of one edit (a number or a curve point), with the order rules beside the range.
struct FieldCheck {
    int edit;
    bool onKillFocus = true;
    std::vector<OrderRule> order{};
};

// A label, group box or static text that shows a text of the text server.
struct PageText {
    int control;
    UINT text;
};

// A unit label: text 12499 + the unit code of a number's or a curve axis's format.
struct UnitText {
    int control;
    RangeSource unitOf;
};

// A label that the in-place editor of the language-generation mode may open: a fixed text, or (text
// 0) the unit text of unitOf.
struct LabelTableEntry {
    int control;
    UINT text;
    RangeSource unitOf{0};
};

// A tool over a label: the range texts, joined by a line feed.
struct LabelTool {
    int label;
    std::vector<RangeSource> ranges;
};

// Controls enabled while at least one of the boxes is checked.
struct EnableRule {
    std::vector<int> boxes;
    std::vector<int> controls;
};

enum class LineKind {
    Value,    // "\r\n" label "  " value [" " unit]; control: the edit or combo box
    Flag,     // "\r\n" label "\t => " Enabled/Disabled; control: the check box
    Title,    // "\r\n" label
    Break,    // "\r\n"
    CurveRow, // "\r\n\t\t" [label labelGap] points joined by "\t", ["\t" unit when not 0]; key and axis
    Own,      // written by the page (CParamPage::OwnReportLine)
};

// ReportLine::unit: the unit label of the line's own parameter (a Value line's field, a CurveRow's
// axis), text 12499 + its unit code in the parameter database.
inline constexpr UINT kParameterUnit = 0xFFFFFFFFu;

struct ReportLine {
    LineKind kind;
    UINT label = 0;
    int control = 0;
    UINT unit = 0; // a text id, kParameterUnit, or 0 for none
    int key = 0;
    int axis = 0;
    const char* labelGap = "\t"; // CurveRow: between the label and the points
};

// The wait cursor of a load or a reload: none; shown while the values are read (and taken down
// before any message); or only ended when it has succeeded, as one begun elsewhere.
enum class LoadCursor { None, Shown, Ended };

struct PageTable {
    int templateId;
    UINT titleText;
    std::vector<PageControl> controls;
    std::vector<PageField> fields; // in the order they are read
    std::vector<int> storeOrder;   // keys; empty: the read order
    // Numbers stored as one row, where the store reaches the row's first key: when one of them
    // changed, every one within its range is written.
    std::vector<std::vector<int>> storeRows{};
    std::vector<PageText> texts;
    std::vector<UnitText> units;
    std::vector<LabelTableEntry> labelTable;
    std::vector<LabelTool> labelTools;
    bool editTips;                  // each edit shows its own range
    std::vector<FieldCheck> checks; // in the order of ValidateAll
    std::vector<EnableRule> enableRules{};
    std::vector<ReportLine> report{};
    int reportBreaks = 2; // line ends before the closing stars
    LoadCursor loadCursor = LoadCursor::None;
    LoadCursor reloadCursor = LoadCursor::None;
};
