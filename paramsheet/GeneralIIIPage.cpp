/*
 * Edits three curves for one joint type at a time: the pressure sensor, the proportional valve and
 * the damping linearisation. Meanwhile m_lists holds the x and y point lists of all eighteen
 * curves of the six joint types. ReadOwnValues fills the lists, taking joint type 0 from the
 * page's field copies and the other types from the database. OnSetActive writes the shown set's
 * edits back into its lists before it shows the set that g_JointType names. StoreValues writes
 * every curve marked in m_modified. All sets share one set of edits, so their text only has
 * meaning together with m_shownJointType.
 */
#include "GeneralIIIPage.h"

#include "Conversion.h"
#include "DialogTexts.h"
#include "Globals.h"
#include "ParamDatabase.h"
#include "TextServer.h"
#include "ValueRules.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// Curve kinds index the column of kCurveKeys and the row of kRows and kRowDecimals. A curve's
// index is joint type * kCurvesPerType + kind, so kind 1 of joint type 2 is m_lists[7].
constexpr int kPressure = 0;
constexpr int kValve = 1;
constexpr int kLinearisation = 2;
// Label that names the joint type shown; only types below kNamedJointTypes have a name in
// kJointTypeNames.
constexpr int kShownNameLabel = 1738;
constexpr int kNamedJointTypes = 4;

// The curve keys of each joint type: pressure sensor, proportional valve, damping linearisation.
constexpr int kCurveKeys[CGeneralIIIPage::kJointTypes][CGeneralIIIPage::kCurvesPerType] = {
    {59, 67, 77}, {103, 98, 128}, {104, 99, 129}, {105, 100, 130}, {106, 101, 131}, {107, 102, 132}};
// The keys in the order they are stored.
constexpr int kStoreOrder[] = {59,  67,  77,  98,  99,  100, 101, 102, 103,
                               104, 105, 106, 107, 128, 129, 130, 131, 132};
const char* const kJointTypeNames[kNamedJointTypes] = {"TRM240/QD260", "PLWD3.1/7.4", "PLW12.8", "PLW14.6"};

// Edit i of a row shows point i of its list, and in Controls it sits at position i of the row's x
// table.
const std::vector<int> kPressureX{1669, 1670};
const std::vector<int> kPressureY{1672, 1673};
const std::vector<int> kValveX{1676, 1677, 1679, 1680, 1681, 1682, 1683};
const std::vector<int> kValveY{1729, 1730, 1478, 1479, 1480, 1481, 1482};
const std::vector<int> kAngles{1513, 1518, 1519, 1520, 1514, 1515, 1516, 1517};
const std::vector<int> kFactors{1521, 1522, 1523, 1524, 1525, 1526, 1527, 1528};

// The point edits of each curve kind by axis, and the decimals the edits show.
const std::vector<int>* const kRows[CGeneralIIIPage::kCurvesPerType][2] = {
    {&kPressureX, &kPressureY}, {&kValveX, &kValveY}, {&kAngles, &kFactors}};
// Decimals for the edits, by kind and axis: pressure 1 and 0, valve 1 and 3, linearisation 1 and
// 2. ListOfEdits and ShowSet use them.
constexpr BYTE kRowDecimals[CGeneralIIIPage::kCurvesPerType][2] = {{1, 0}, {1, 3}, {1, 2}};

constexpr int kRowX[] = {88, 122, 156, 190, 224, 258, 292};
constexpr int kAngleRowX[] = {62, 95, 128, 161, 194, 227, 260, 293};

// Adds one edit per id at xs[i], all at height y and 14 high. xs must hold at least ids.size()
// entries: kRowX has 7 for the 7 valve edits and kAngleRowX has 8 for the 8 angle edits.
void AddRow(std::vector<PageControl>* controls, const std::vector<int>& ids, const int* xs, int y,
            ControlKind kind, int maxChars, int width = 30) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
        controls->push_back({ids[i], kind, {xs[i], y, width, 14}, "", maxChars});
    }
}

// Each x point not below its left neighbour; against its right neighbour `right`.
void AddRisingRow(std::vector<FieldCheck>* checks, const std::vector<int>& ids, Relation right) {
    // With ids a, b, c and right set to Less, a gets [b Less], b gets [a GreaterEqual, c Less] and
    // c gets [b GreaterEqual]. The first and last points keep one order each.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        FieldCheck check{ids[i], false};
        if (i > 0) {
            check.order.push_back({ids[i - 1], Relation::GreaterEqual});
        }
        if (i + 1 < ids.size()) {
            check.order.push_back({ids[i + 1], right});
        }
        checks->push_back(check);
    }
}

void AddRangeRow(std::vector<FieldCheck>* checks, const std::vector<int>& ids) {
    for (int id : ids) {
        checks->push_back({id, true});
    }
}

std::vector<PageControl> Controls() {
    const int pressureX[] = {128, 161};
    std::vector<PageControl> controls;
    AddRow(&controls, kPressureX, pressureX, 41, ControlKind::Edit, 3);
    AddRow(&controls, kPressureY, pressureX, 56, ControlKind::DigitsEdit, 3);
    AddRow(&controls, kValveX, kRowX, 95, ControlKind::Edit, 5, 33);
    AddRow(&controls, kValveY, kRowX, 110, ControlKind::Edit, 7, 33);
    AddRow(&controls, kAngles, kAngleRowX, 151, ControlKind::Edit, 4);
    AddRow(&controls, kFactors, kAngleRowX, 168, ControlKind::Edit, 4);
    const std::vector<PageControl> statics{
        {1668, ControlKind::Label, {14, 27, 138, 10}, "Base function pressure sensor:"},
        {1671, ControlKind::Label, {194, 44, 35, 8}, "V"},
        {1674, ControlKind::Label, {194, 60, 35, 8}, "bar"},
        {1675, ControlKind::Label, {12, 81, 159, 12}, "Base function of proportional ventil:"},
        {1740, ControlKind::Label, {16, 99, 71, 8}, "Damping:"},
        {1741, ControlKind::Label, {16, 114, 71, 8}, "Pulse width:"},
        {1678, ControlKind::Label, {326, 99, 32, 8}, "%"},
        {1684, ControlKind::Label, {326, 114, 32, 8}, "%"},
        {1512, ControlKind::Label, {12, 137, 130, 8}, "Linearisation of damping curve:"},
        {1586, ControlKind::Label, {16, 154, 43, 8}, "Angle:"},
        {1587, ControlKind::Label, {16, 171, 43, 8}, "Factor:"},
        {1585, ControlKind::Label, {326, 154, 36, 8}, "Grad"},
        {1739, ControlKind::GroupBox, {238, 7, 120, 31}, "Selected articulation system:"},
        {kShownNameLabel, ControlKind::CentredText, {259, 21, 73, 8}, "TRM240/QD260"},
    };
    controls.insert(controls.end(), statics.begin(), statics.end());
    return controls;
}

// ValidateAll: the x rows are checked only there; the y rows also when an edit loses the focus.
std::vector<FieldCheck> Checks() {
    std::vector<FieldCheck> checks;
    AddRisingRow(&checks, kPressureX, Relation::LessEqual);
    AddRangeRow(&checks, kPressureY);
    AddRisingRow(&checks, kValveX, Relation::LessEqual);
    AddRangeRow(&checks, kValveY);
    AddRisingRow(&checks, kAngles, Relation::Less);
    AddRangeRow(&checks, kFactors);
    return checks;
}

// Builds a curve field for joint type 0's key, with the kind's x and y edits and no z edits. Every
// field made here has pageShows set.
PageField CurveField(int key, int kind) {
    PageField field{FieldKind::Curve, key};
    field.points = {*kRows[kind][0], *kRows[kind][1], {}};
    field.pageShows = true;
    return field;
}

// Only 59, 67 and 77 are fields and storeOrder is empty. The curves of types 1 to 5 exist only in
// m_lists, read and written by this class's overrides. Units 1678 and 1684 both show the x unit of
// 67.
const PageTable& GeneralIIIPageTable() {
    static const PageTable table{
        .templateId = 198,
        .titleText = 10332,
        .controls = Controls(),
        .fields = {CurveField(59, kPressure), CurveField(67, kValve), CurveField(77, kLinearisation)},
        .storeOrder = {},
        .texts = {{1668, 11658},
                  {1675, 11666},
                  {1512, 11676},
                  {1740, 10710},
                  {1741, 10711},
                  {1586, 10293},
                  {1587, 10294},
                  {1739, 10333}},
        .units = {{1671, {59, 0}}, {1674, {59, 1}}, {1585, {77, 0}}, {1678, {67, 0}}, {1684, {67, 0}}},
        .labelTable = {{1668, 11658},
                       {1675, 11666},
                       {1740, 10710},
                       {1741, 10711},
                       {1512, 11676},
                       {1586, 10293},
                       {1587, 10294},
                       {1671, 0, {59, 0}},
                       {1674, 0, {59, 1}},
                       {1678, 0, {67, 0}},
                       {1684, 0, {67, 0}},
                       {1585, 0, {77, 0}},
                       {1739, 10333}},
        .labelTools = {{1668, {{59, 0}, {59, 1}}},
                       {1675, {{67, 0}, {67, 1}}},
                       {1512, {{77, 0}, {77, 1}}},
                       {1586, {{77, 0}}},
                       {1587, {{77, 1}}}},
        .editTips = true,
        .checks = Checks(),
    };
    return table;
}

std::string LoadText(UINT id) {
    return g_pTextServer->LoadText(id);
}

// Joins points with tabs; trailing adds a tab after the last point too. So {"1","2"} gives
// "1\t2\t" with trailing and "1\t2" without, which lets a unit text follow straight after.
std::string Joined(const std::vector<std::string>& points, bool trailing) {
    std::string text;
    for (std::size_t i = 0; i < points.size(); ++i) {
        text += points[i];
        if (trailing || i + 1 < points.size()) {
            text += "\t";
        }
    }
    return text;
}

} // namespace

CGeneralIIIPage::CGeneralIIIPage() : CParamPage(GeneralIIIPageTable()) {}

CGeneralIIIPage::PointLists& CGeneralIIIPage::Lists(int curve) {
    return m_lists[curve];
}

// The set of joint type 0 lives in the copies of 59, 67 and 77; the 15 others in lists.
BOOL CGeneralIIIPage::ReadOwnValues() {
    m_modified.fill(FALSE);
    for (int kind = 0; kind < kCurvesPerType; ++kind) {
        // Joint type 0's lists come from the base's copies of the field curves, not from a new
        // database read.
        const CurveRec* copy = CurveCopy(kCurveKeys[0][kind]);
        m_lists[kind] = {copy->Val_Data_Dim1, copy->Val_Data_Dim2};
    }
    // Keys go in kStoreOrder order, and each key names exactly one curve, so each of the 15 curves
    // of types 1 to 5 is read once. Keys 59, 67 and 77 match nothing here because the search
    // starts at index 3.
    for (int key : kStoreOrder) {
        for (int curve = kCurvesPerType; curve < kJointTypes * kCurvesPerType; ++curve) {
            if (kCurveKeys[curve / kCurvesPerType][curve % kCurvesPerType] != key) {
                continue;
            }
            CurveRec scratch;
            if (!g_ParamDatabase.GetCurve(key, &scratch)) {
                // The first failed read stops the loop. Lists read before it stay replaced, and
                // the rest keep their old text.
                return FALSE;
            }
            m_lists[curve] = {scratch.Val_Data_Dim1, scratch.Val_Data_Dim2};
        }
    }
    return TRUE;
}

// The points of a row as stored, each followed by ";": untouched ones as they were, typed ones in
// the row's decimals.
std::string CGeneralIIIPage::ListOfEdits(int kind, int axis) const {
    // Reads the set that m_shownJointType names, so a set must be shown (not -1). Both callers
    // check this before calling TakeEdits.
    const PointLists& lists = m_lists[m_shownJointType * kCurvesPerType + kind];
    const std::string& stored = axis == 0 ? lists.x : lists.y;
    const std::vector<int>& ids = *kRows[kind][axis];
    std::string list;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Each point gets a ';' after it, the last one included, so two points give "a;b;".
        list += PointText(stored, kRowDecimals[kind][axis], static_cast<int>(i), ids[i]) + ";";
    }
    return list;
}

// What the edits hold goes back into the shown set's lists; a list that changed marks its curve.
void CGeneralIIIPage::TakeEdits() {
    for (int kind = 0; kind < kCurvesPerType; ++kind) {
        const int curve = m_shownJointType * kCurvesPerType + kind;
        const std::string x = ListOfEdits(kind, 0);
        const std::string y = ListOfEdits(kind, 1);
        // A curve is marked only when the rebuilt text differs from the held list. The mark stays
        // until StoreValues writes the curve or ReadOwnValues clears it.
        if (x != m_lists[curve].x) {
            m_lists[curve].x = x;
            m_modified[curve] = TRUE;
        }
        if (y != m_lists[curve].y) {
            m_lists[curve].y = y;
            m_modified[curve] = TRUE;
        }
    }
}

void CGeneralIIIPage::ShowSet(int jointType) {
    for (int kind = 0; kind < kCurvesPerType; ++kind) {
        const PointLists& lists = m_lists[jointType * kCurvesPerType + kind];
        for (int axis = 0; axis < 2; ++axis) {
            const std::vector<int>& ids = *kRows[kind][axis];
            for (std::size_t i = 0; i < ids.size(); ++i) {
                const auto item =
                    ShownPointText(axis == 0 ? lists.x : lists.y, static_cast<int>(i), kRowDecimals[kind][axis]);
                // Each missing point shows its own message and leaves its edit empty.
                if (!item) {
                    ShowTextMessage(kTextPointMissing);
                }
                ShowEditText(ids[i], item.value_or(std::string()));
            }
        }
    }
}

void CGeneralIIIPage::ApplyCurveEditability() {
    if (m_shownJointType < 0) {
        return;
    }
    for (int kind = 0; kind < kCurvesPerType; ++kind) {
        // Editability follows the shown joint type's key for each kind, so the x and y edits of
        // one curve become read-only together.
        const bool editable = g_ParamDatabase.IsParameterEditable(kCurveKeys[m_shownJointType][kind]);
        for (int axis = 0; axis < 2; ++axis) {
            for (int id : *kRows[kind][axis]) {
                Edit(id)->setReadOnly(!editable);
            }
        }
    }
}

// The curves of the joint type chosen on the General page; the edits of the set shown before are
// kept.
BOOL CGeneralIIIPage::OnSetActive() {
    if (!m_bValuesLoaded) {
        OnPageLoad();
    }
    const unsigned jointType = g_JointType;
    // Any joint type of 6 or more leaves the edits and the shown set as they are.
    if (jointType >= kJointTypes) {
        return TRUE;
    }
    // Types 4 and 5 have no name, so the label keeps the text it already had.
    if (jointType < kNamedJointTypes) {
        static_cast<QLabel*>(GetDlgItem(kShownNameLabel))->setText(kJointTypeNames[jointType]);
    }
    if (m_shownJointType == static_cast<signed char>(jointType)) {
        return TRUE;
    }
    // The outgoing set's edits go back into its lists before they are overwritten, so typed points
    // survive a switch of joint type.
    if (m_shownJointType >= 0) {
        TakeEdits();
    }
    ShowSet(static_cast<int>(jointType));
    m_shownJointType = static_cast<signed char>(jointType);
    ApplyCurveEditability();
    return TRUE;
}

// Every curve changed since it was last stored or read is written; the parameter database then
// keeps its changed mark until the controller has it.
BOOL CGeneralIIIPage::StoreValues() {
    if (!m_bValuesLoaded) {
        return TRUE;
    }
    // Takes the edits and then redraws them, so the edits show points in the form the lists now
    // hold.
    if (m_bTooltipCreated && m_shownJointType >= 0) {
        TakeEdits();
        ShowSet(m_shownJointType);
    }
    // Curves are stored by key, in kStoreOrder order across all six types, not set by set.
    for (int key : kStoreOrder) {
        for (int curve = 0; curve < kJointTypes * kCurvesPerType; ++curve) {
            if (kCurveKeys[curve / kCurvesPerType][curve % kCurvesPerType] != key || !m_modified[curve]) {
                continue;
            }
            // The mark is cleared only after SetCurve succeeds. On a failure the loop stops, and
            // that curve and every later marked one stay marked for the next store.
            if (!g_ParamDatabase.SetCurve(key, m_lists[curve].x.c_str(), m_lists[curve].y.c_str(), TRUE)) {
                return FALSE;
            }
            m_modified[curve] = FALSE;
        }
    }
    return TRUE;
}

BOOL CGeneralIIIPage::ReloadValues() {
    if (!m_bValuesLoaded) {
        return TRUE;
    }
    if (!ReadFields()) {
        return FALSE;
    }
    // Setting -1 makes OnSetActive redraw even when the type is unchanged, and it skips TakeEdits,
    // so the edits' old text is not written back into the lists. OnSetActive's result is not
    // checked.
    m_shownJointType = -1;
    OnSetActive();
    return TRUE;
}

// The curves of g_JointType's set: from the edits once loaded, else from the parameter database.
BOOL CGeneralIIIPage::AppendReport(std::string& text) {
    const unsigned jointType = g_JointType;
    // Once loaded, the edits are printed whatever g_JointType holds, so the printout shows the set
    // last shown.
    if (!m_bValuesLoaded && jointType >= kJointTypes) {
        return FALSE;
    }
    std::vector<std::string> rows[kCurvesPerType][2];
    for (int kind = 0; kind < kCurvesPerType; ++kind) {
        CurveRec curve;
        // Before loading, each curve is read from the database. Its points are rounded to the
        // curve's own Val_PrecX and Val_PrecY rather than kRowDecimals, and one missing curve ends
        // the report.
        if (!m_bValuesLoaded && !g_ParamDatabase.GetCurve(kCurveKeys[jointType][kind], &curve)) {
            ShowTextMessage(kTextParameterMissing);
            return FALSE;
        }
        for (int axis = 0; axis < 2; ++axis) {
            const std::vector<int>& ids = *kRows[kind][axis];
            for (std::size_t i = 0; i < ids.size(); ++i) {
                if (m_bValuesLoaded) {
                    // Once loaded, the edit text is printed as it stands, without rounding.
                    rows[kind][axis].push_back(Edit(ids[i])->text().toStdString());
                    continue;
                }
                const auto item =
                    ShownPointText(axis == 0 ? curve.Val_Data_Dim1 : curve.Val_Data_Dim2, static_cast<int>(i),
                                   axis == 0 ? curve.Val_PrecX : curve.Val_PrecY);
                if (!item) {
                    ShowTextMessage(kTextPointMissing);
                }
                rows[kind][axis].push_back(item.value_or(std::string()));
            }
        }
    }
    // Each curve prints its title, then the x row with a trailing tab and its unit, then the y
    // row. Pressure and valve add a unit after the y row, but linearisation does not.
    std::string block = ReportHeader(Table().titleText) + "\r\n";
    block += LoadText(11658) + "\r\n\t\t" + Joined(rows[kPressure][0], true) + LoadText(12505) + "\r\n\t\t" +
             Joined(rows[kPressure][1], false) + "\t" + LoadText(12511) + "\r\n" + "\r\n";
    block += "\r\n" + LoadText(11666) + "\r\n\t\t" + Joined(rows[kValve][0], true) + LoadText(12507) +
             "\r\n\t\t" + Joined(rows[kValve][1], false) + "\t" + LoadText(12507) + "\r\n" + "\r\n";
    block += "\r\n" + LoadText(11676) + "\r\n\t\t" + Joined(rows[kLinearisation][0], true) + LoadText(12506) +
             "\r\n\t\t" + Joined(rows[kLinearisation][1], false) + "\r\n\r\n\r\n\r\n" + ReportStarLines();
    // The block is appended only once it is complete, so a failed read leaves text unchanged.
    text += block;
    return TRUE;
}
