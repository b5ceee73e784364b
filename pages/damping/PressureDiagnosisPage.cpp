/*
 * A pressure-diagnosis parameter page built from one static PageTable. It holds a level count, a 3
 * by 5 grid of pressure, gradient and delay values per level, and a pressure difference. A
 * minimal-pressure group is switched by a flag bit. CParamPage loads, checks, labels and prints
 * from the table. This class adds an up-down control for the level count and enables grid columns
 * only up to that count. It also prints each grid row as one line through OwnReportLine.
 */
#include "PressureDiagnosisPage.h"

#include "Globals.h"
#include "ParamDatabase.h"
#include "PropertyPage.h"
#include "TextServer.h"
#include "UpDownControl.h"
#include "ValueRules.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

constexpr int kLevelsKey = 4100;
constexpr int kLevelsEdit = 1829;
constexpr int kUpDown = 1083;
constexpr int kLevels = 5;
// Unit text id used in the printout line of the pressure difference 4101.
constexpr UINT kBar = 12511;

// The grid: per row its label, text and the edits of levels 1 to 5 (keys 4102 + row + 3 (level - 1));
// a row prints the unit of its first level.
struct GridRow {
    // The row's label control, which also carries the range tool of the row's level-1 key.
    int label;
    // The row's label text; an Own printout line carries the same id to name its row.
    UINT text;
    // Edits of levels 1 to 5, left to right.
    std::array<int, kLevels> edits;
};
const std::array<GridRow, 3> kGrid{{
    {1807, 11927, {1445, 1655, 1656, 1657, 1661}},
    {1808, 11928, {1345, 1362, 1364, 1366, 1468}},
    {1809, 11929, {1346, 1363, 1365, 1367, 1469}},
}};
constexpr int kFirstLevelKey = 4102;

// Keys interleave by level: level 1 holds 4102 to 4104, level 2 holds 4105 to 4107. E.g. the delay
// row (2) at level 3 is 4102 + 2 + 6 = 4110.
int GridKey(int row, int level) {
    return kFirstLevelKey + row + 3 * (level - 1);
}

// Column left edges 32 units apart; the level count edit and its up-down control share the first
// column's left edge.
constexpr int kColumnX[kLevels] = {140, 172, 204, 236, 268};
constexpr QRect kLevelsEditRect{140, 17, 20, 12};
constexpr QRect kUpDownRect{160, 17, 10, 12};

// The grid edits come after the fixed list: row r at top 64 + 13 r, with the pressure row as
// DigitsEdit. E.g. the delay edit of level 4, 1367, sits at (236, 90). The level count edit 1829
// is not listed; CreateControls places it.
std::vector<PageControl> Controls() {
    std::vector<PageControl> controls{
        {1805, ControlKind::GroupBox, {7, 5, 351, 102}, "Diagnosis of pressure generation"},
        {1804, ControlKind::Label, {15, 19, 120, 8}, "{4100}Amount of pressure levels:"},
        {1806, ControlKind::Label, {15, 35, 120, 8}, "{4101}Pressure difference for diagnosis:"},
        {1380, ControlKind::DigitsEdit, {140, 33, 28, 12}},
        {1828, ControlKind::Label, {172, 35, 40, 8}, "bar"},
        {1810, ControlKind::CentredText, {140, 51, 28, 8}, "1"},
        {1099, ControlKind::CentredText, {172, 51, 28, 8}, "2"},
        {1100, ControlKind::CentredText, {204, 51, 28, 8}, "3"},
        {1101, ControlKind::CentredText, {236, 51, 28, 8}, "4"},
        {1102, ControlKind::CentredText, {268, 51, 28, 8}, "5"},
        {0, ControlKind::BlackRule, {138, 60, 160, 1}},
        {0, ControlKind::BlackRule, {136, 62, 1, 42}},
        {1807, ControlKind::Label, {15, 66, 118, 8}, "Pressure sector:"},
        {1808, ControlKind::Label, {15, 79, 118, 8}, "Bending angle gradient:"},
        {1809, ControlKind::Label, {15, 92, 118, 8}, "Delay time:"},
        {1827, ControlKind::Label, {302, 66, 50, 8}, "bar"},
        {1826, ControlKind::Label, {302, 79, 50, 8}, "grad/s"},
        {1825, ControlKind::Label, {302, 92, 50, 8}, "s"},
        {1811, ControlKind::GroupBox, {18, 114, 340, 90}, "Minimal presssure:"},
        {1812, ControlKind::CheckBox, {7, 114, 9, 10}},
        {1813, ControlKind::Label, {26, 129, 190, 8}, "Min. speed for detect min. pressure:"},
        {1814, ControlKind::Edit, {220, 127, 28, 12}},
        {1815, ControlKind::Label, {252, 129, 40, 8}, "km/h"},
        {1816, ControlKind::Label, {26, 147, 190, 8}, "Time observing min. pressure:"},
        {1817, ControlKind::Edit, {220, 145, 28, 12}},
        {1818, ControlKind::Label, {252, 147, 40, 8}, "s"},
        {1819, ControlKind::Label, {26, 165, 190, 8}, "Pressure value for observing min. pressure:"},
        {1821, ControlKind::Edit, {220, 163, 28, 12}},
        {1823, ControlKind::Label, {252, 165, 40, 8}, "km/h"},
        {1820, ControlKind::Label, {26, 183, 190, 8}, "Pressure value to be exceeded after act. function:"},
        {1822, ControlKind::Edit, {220, 181, 28, 12}},
        {1824, ControlKind::Label, {252, 183, 40, 8}, "s"},
    };
    for (int row = 0; row < 3; ++row) {
        for (int level = 0; level < kLevels; ++level) {
            const ControlKind kind = row == 0 ? ControlKind::DigitsEdit : ControlKind::Edit;
            controls.push_back({kGrid[row].edits[level], kind, {kColumnX[level], 64 + 13 * row, 28, 12}});
        }
    }
    return controls;
}

std::vector<PageField> Fields() {
    std::vector<PageField> fields{{FieldKind::Number, 154, 1814},
                                  {FieldKind::Number, 155, 1817},
                                  {FieldKind::Number, 156, 1821},
                                  {FieldKind::Number, 157, 1822},
                                  {FieldKind::Number, kLevelsKey, kLevelsEdit},
                                  {FieldKind::Number, 4101, 1380}};
    // Level-major order gives rising keys, from 4102 for level 1 up to 4116 for the delay at level
    // 5.
    for (int level = 1; level <= kLevels; ++level) {
        for (int row = 0; row < 3; ++row) {
            fields.push_back({FieldKind::Number, GridKey(row, level), kGrid[row].edits[level - 1]});
        }
    }
    // Check box 1812 is bit 0x0010 of flag word 1020, with key 1025 and no caption text.
    fields.push_back({FieldKind::Flag, 1020, 0, {{1812, 0x0010, 1025, 0}}});
    return fields;
}

// A grid row's label shows the range of the row's first level, each edit its own.
std::vector<LabelTool> Tools() {
    std::vector<LabelTool> tools{{1804, {{kLevelsKey}}}, {1806, {{4101}}}};
    for (int row = 0; row < 3; ++row) {
        // Each row label gets the range of its level-1 key, e.g. 4103 for the gradient row.
        tools.push_back({kGrid[row].label, {{GridKey(row, 1)}}});
    }
    const std::vector<LabelTool> others{{1813, {{154}}},
                                        {1816, {{155}}},
                                        {1819, {{156}}},
                                        {1820, {{157}}},
                                        {kUpDown, {{kLevelsKey}}},
                                        {kLevelsEdit, {{kLevelsKey}}},
                                        {1380, {{4101}}},
                                        {1814, {{154}}},
                                        {1817, {{155}}},
                                        {1821, {{156}}},
                                        {1822, {{157}}}};
    tools.insert(tools.end(), others.begin(), others.end());
    // Each grid edit gets the range of its own key.
    for (int row = 0; row < 3; ++row) {
        for (int level = 1; level <= kLevels; ++level) {
            tools.push_back({kGrid[row].edits[level - 1], {{GridKey(row, level)}}});
        }
    }
    return tools;
}

// The minimal-pressure values, 4101, then the grid column by column; no check of 4100.
std::vector<FieldCheck> Checks() {
    std::vector<FieldCheck> checks{{1814}, {1817}, {1821}, {1822}, {1380}};
    // Column by column, e.g. 1445, 1345 and 1346 for level 1 before 1655, 1362 and 1363 for level
    // 2.
    for (int level = 0; level < kLevels; ++level) {
        for (const GridRow& row : kGrid) {
            checks.push_back({row.edits[level]});
        }
    }
    return checks;
}

// Built on the first call and shared by every instance. Unit labels 1827, 1826 and 1825 take the
// units of the level-1 keys 4102 to 4104. Check box 1812 enables the whole minimal-pressure group,
// box 1811 included. The three Own printout lines are written by OwnReportLine.
const PageTable& PressureDiagnosisPageTable() {
    static const PageTable table{
        .templateId = 213,
        .titleText = 10716,
        .controls = Controls(),
        .fields = Fields(),
        .storeOrder = {},
        .texts = {{1811, 11825},
                  {1805, 10715},
                  {1804, 11925},
                  {1806, 11926},
                  {1807, 11927},
                  {1808, 11928},
                  {1809, 11929},
                  {1813, 11753},
                  {1816, 11754},
                  {1819, 11755},
                  {1820, 11756}},
        .units = {{1828, {4101}},
                  {1827, {4102}},
                  {1826, {4103}},
                  {1825, {4104}},
                  {1815, {154}},
                  {1818, {155}},
                  {1823, {156}},
                  {1824, {157}}},
        .labelTable = {{1804, 11925},
                       {1806, 11926},
                       {1807, 11927},
                       {1808, 11928},
                       {1809, 11929},
                       {1813, 11753},
                       {1816, 11754},
                       {1819, 11755},
                       {1820, 11756},
                       {1828, 0, {4101}},
                       {1827, 0, {4102}},
                       {1826, 0, {4103}},
                       {1825, 0, {4104}},
                       {1815, 0, {154}},
                       {1818, 0, {155}},
                       {1823, 0, {156}},
                       {1824, 0, {157}},
                       {1805, 10715},
                       {1811, 11825}},
        .labelTools = Tools(),
        .editTips = false,
        .checks = Checks(),
        .enableRules = {{{1812},
                         {1813, 1814, 1815, 1816, 1817, 1818, 1819, 1821, 1823, 1820, 1822, 1824, 1811}}},
        .report =
            {
                {LineKind::Value, 11925, kLevelsEdit},
                {LineKind::Value, 11926, 1380, kBar},
                {LineKind::Break},
                {LineKind::Own, 11927},
                {LineKind::Own, 11928},
                {LineKind::Own, 11929},
                {LineKind::Flag, 11825, 1812},
                {LineKind::Value, 11753, 1814, kParameterUnit},
                {LineKind::Value, 11754, 1817, kParameterUnit},
                {LineKind::Value, 11755, 1821, kParameterUnit},
                {LineKind::Value, 11756, 1822, kParameterUnit},
            },
        .reportBreaks = 4,
        .loadCursor = LoadCursor::Shown,
        .reloadCursor = LoadCursor::Shown,
    };
    return table;
}

// Texts come from the global text server, so a printout follows the language loaded at that time.
std::string LoadText(UINT id) {
    return g_pTextServer->LoadText(id);
}

} // namespace

CPressureDiagnosisPage::CPressureDiagnosisPage() : CParamPage(PressureDiagnosisPageTable()) {}

// The number of levels is a read-only edit set by its up-down control (arrows or arrow keys).
void CPressureDiagnosisPage::CreateControls() {
    // The up-down control supplies the level count edit as its buddy. That edit is placed at (140,
    // 17), just left of the control at (160, 17).
    CParamPage::CreateControls();
    m_upDown = new CUpDownControl(this, kUpDown, kLevelsEdit);
    PlaceControl(m_upDown, kUpDownRect);
    QLineEdit* buddy = m_upDown->Buddy();
    PlaceControl(buddy, kLevelsEditRect);
    buddy->installEventFilter(this);
    // Each change of the shown count re-enables the grid columns through OnChangePressureLevels.
    connect(buddy, &QLineEdit::textChanged, this, [this] { OnChangePressureLevels(); });
}

// The arrow keys in the number of levels step it; the edit has no focus-loss check.
bool CPressureDiagnosisPage::eventFilter(QObject* watched, QEvent* event) {
    // Events of other objects go to the base filter; before CreateControls, m_upDown is null and
    // every event goes there.
    if (!m_upDown || watched != m_upDown->Buddy()) {
        return CParamPage::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down) {
        return false;
    }
    // Up and Down are consumed even while the control is disabled, so they never reach the edit.
    // When it is enabled, Up steps +1 and Down -1.
    if (m_upDown->isEnabled()) {
        m_upDown->Step(key == Qt::Key_Up ? 1 : -1);
    }
    return true;
}

// After each read of 4100 (load and reload): the up-down control stands on it and follows its edit
// lock, the columns follow.
void CPressureDiagnosisPage::OnFieldRead(const PageField& field) {
    if (field.key != kLevelsKey) {
        return;
    }
    // Val_Data is cut to an int, and the columns then follow this value as read rather than the
    // up-down control's range.
    const int levels = static_cast<int>(ValueCopy(kLevelsKey)->Val_Data);
    m_upDown->SetPos(levels);
    ShowReadLevels();
    m_upDown->setEnabled(g_ParamDatabase.IsParameterEditable(kLevelsKey));
    EnablePressureLevelControls(static_cast<BYTE>(levels));
}

// The range of the up-down control is that of the first load, within the grid's 1 to 5 levels.
void CPressureDiagnosisPage::OnLoaded() {
    const NumValueRec* levels = ValueCopy(kLevelsKey);
    // E.g. Val_Min 0 and Val_Max 8 give 1 to 5. Val_Min 3 and Val_Max 2 give 3 to 3, since the
    // upper clamp starts at the lower bound.
    const double lowest = std::clamp(levels->Val_Min, 1.0, static_cast<double>(kLevels));
    const double highest = std::clamp(levels->Val_Max, lowest, static_cast<double>(kLevels));
    m_upDown->SetRange(static_cast<short>(lowest), static_cast<short>(highest));
    ShowReadLevels();
}

// The edit shows the count as read, also one outside the up-down control's range: only a step
// changes it.
void CPressureDiagnosisPage::ShowReadLevels() {
    const NumValueRec* levels = ValueCopy(kLevelsKey);
    // The text is formatted with the value's own precision.
    ShowEditText(kLevelsEdit, ShownNumberText(levels->Val_Data, levels->Val_Prec));
}

void CPressureDiagnosisPage::OnChangePressureLevels() {
    // Text changes during set-up or before values are loaded leave the columns alone.
    if (!m_bTooltipCreated || !m_bValuesLoaded) {
        return;
    }
    // atoi of the shown text: "3" enables levels 1 to 3, and text that is not a number gives 0,
    // disabling every grid edit.
    const int levels = std::atoi(m_upDown->Buddy()->text().toStdString().c_str());
    EnablePressureLevelControls(static_cast<BYTE>(levels));
}

void CPressureDiagnosisPage::EnablePressureLevelControls(BYTE levels) {
    for (int level = 1; level <= kLevels; ++level) {
        for (const GridRow& row : kGrid) {
            // Column level is enabled when level <= levels; e.g. levels 2 enables only 1445, 1655,
            // 1345, 1362, 1346 and 1363.
            GetDlgItem(row.edits[level - 1])->setEnabled(level <= levels);
        }
    }
}

// Also in the language-generation mode only after an open label edit is committed.
BOOL CPressureDiagnosisPage::ValidateAll() {
    // No value is checked in language-generation mode, so the page always passes.
    if (g_LanguageEditMode) {
        CommitLabelEdit();
        return TRUE;
    }
    return CParamPage::ValidateAll();
}

// level runs from 1 to 5 and maps to edits[level - 1]; e.g. CheckLevelDelay(2) checks edit 1363.
BOOL CPressureDiagnosisPage::CheckLevelPressure(int level) {
    return CheckField(kGrid[0].edits[level - 1]);
}
BOOL CPressureDiagnosisPage::CheckLevelGradient(int level) {
    return CheckField(kGrid[1].edits[level - 1]);
}
BOOL CPressureDiagnosisPage::CheckLevelDelay(int level) {
    return CheckField(kGrid[2].edits[level - 1]);
}

// A grid row: its label, a tab before each level's value, a tab and the row's unit.
BOOL CPressureDiagnosisPage::OwnReportLine(const ReportLine& line, std::string* out) const {
    // The row is found by line.label matching its text id; a label of no grid row gives FALSE.
    for (const GridRow& row : kGrid) {
        if (row.text != line.label) {
            continue;
        }
        std::string text = "\r\n" + LoadText(row.text);
        for (int edit : row.edits) {
            std::string value;
            // One value that cannot be read fails the whole line. out is left untouched, since the
            // text is appended only at the end.
            if (!ValueText(edit, &value)) {
                return FALSE;
            }
            text += "\t" + value;
        }
        std::string unit;
        // The unit is taken from the row's level-1 edit.
        if (!ReportUnitText({LineKind::Value, 0, row.edits[0], kParameterUnit}, &unit)) {
            return FALSE;
        }
        *out += text + "\t" + unit;
        return TRUE;
    }
    return FALSE;
}
