// The kinds of fields the engine offers the other pages: identifiers, switch boxes, flag words the
// page owns whole, maps, and controls enabled by boxes.
#include "page_fixture.h"

namespace {

// The table is built once on first use and shared by every page of this suite. The map's lists
// name 3 x edits, 2 y edits and 6 value edits, and the check on 15 ties it to 16 by LessEqual.
const PageTable& TestTable() {
    static const PageTable table{
        .templateId = 999,
        .titleText = 10301,
        .controls =
            {
                {1, ControlKind::Edit, {10, 10, 60, 14}, "", 10},
                {2, ControlKind::CheckBox, {10, 30, 60, 10}, "switch"},
                {3, ControlKind::CheckBox, {10, 45, 60, 10}, "bit 0"},
                {4, ControlKind::CheckBox, {10, 60, 60, 10}, "bit 1"},
                {10, ControlKind::Edit, {10, 80, 30, 14}},
                {11, ControlKind::Edit, {45, 80, 30, 14}},
                {12, ControlKind::Edit, {80, 80, 30, 14}},
                {13, ControlKind::Edit, {10, 100, 30, 14}},
                {14, ControlKind::Edit, {45, 100, 30, 14}},
                {15, ControlKind::Edit, {10, 120, 30, 14}},
                {16, ControlKind::Edit, {45, 120, 30, 14}},
                {17, ControlKind::Edit, {80, 120, 30, 14}},
                {18, ControlKind::Edit, {10, 140, 30, 14}},
                {19, ControlKind::Edit, {45, 140, 30, 14}},
                {20, ControlKind::Edit, {80, 140, 30, 14}},
                {30, ControlKind::Label, {80, 30, 60, 8}, "follows the switch"},
            },
        .fields =
            {
                {FieldKind::Identifier, 1121, 1},
                {FieldKind::Switch, 4207, 2},
                {.kind = FieldKind::Flag,
                 .key = 23,
                 .bits = {{3, 0x01, 4050, 11910}, {4, 0x02, 4051, 11911}},
                 .wholeWord = true},
                {.kind = FieldKind::Map,
                 .key = 63,
                 .points = {{{10, 11, 12}, {13, 14}, {15, 16, 17, 18, 19, 20}}}},
            },
        .storeOrder = {},
        .texts = {},
        .units = {},
        .labelTable = {},
        .labelTools = {},
        .editTips = true,
        .checks = {{1}, {10}, {15, true, {{16, Relation::LessEqual}}}},
        .enableRules = {{{2}, {30, 1}}},
        .report = {{LineKind::Value, 11645, 1},
                   {LineKind::Flag, 11815, 2},
                   {LineKind::CurveRow, 0, 0, 12507, 63, 2}},
    };
    return table;
}

class CTablePage : public CParamPage {
  public:
    // The page is defined only by TestTable, so each test below exercises the engine through the
    // table alone.
    CTablePage() : CParamPage(TestTable()) {}
};

class PageKinds : public PageTest {};

TEST_F(PageKinds, LoadShowsEveryKindOfField) {
    // The identifier shows in upper-case hex with 0x, every box starts checked, and 17 gets a
    // range tooltip because editTips is set.
    auto page = OpenPage<CTablePage>();
    EXPECT_EQ(Text(*page, 1), "0x18FF4F27");
    EXPECT_TRUE(Checked(*page, 2));
    EXPECT_TRUE(Checked(*page, 3));
    EXPECT_TRUE(Checked(*page, 4));
    EXPECT_EQ(Text(*page, 12), "50");
    EXPECT_EQ(Text(*page, 14), "50");
    EXPECT_EQ(Text(*page, 20), "60");
    EXPECT_TRUE(page->GetDlgItem(30)->isEnabled());
    EXPECT_EQ(page->GetDlgItem(17)->toolTip(), "Range: (Minimum: 0  Maximum: 100)");
}

TEST_F(PageKinds, IdentifiersAreReadInHexadecimalWithOrWithoutPrefix) {
    // "18ff4f27" equals the stored value once read as hex, so nothing is marked. One more is
    // stored as 0x18FF4F28, and 0x20000000 is refused.
    auto page = OpenPage<CTablePage>();
    ClearChanged();
    Type(*page, 1, "18ff4f27");
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(1121));
    Type(*page, 1, "18ff4f28");
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(1121), 0x18FF4F28);
    Type(*page, 1, "0x20000000");
    EXPECT_FALSE(page->ValidateAll());
}

TEST_F(PageKinds, ASwitchIsItsParameterAndEnablesItsGroup) {
    // Clearing the switch disables the label 30 and the identifier edit 1 and stores 0 in 4207. A
    // reload with 1 enables the group again.
    auto page = OpenPage<CTablePage>();
    Click(*page, 2);
    EXPECT_FALSE(page->GetDlgItem(30)->isEnabled());
    EXPECT_FALSE(page->GetDlgItem(1)->isEnabled());
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(4207), 0);
    SetDbValue(4207, 1);
    EXPECT_TRUE(page->ReloadValues());
    EXPECT_TRUE(page->GetDlgItem(30)->isEnabled());
}

// A word written without a fresh read keeps the bits that have no box on the page.
TEST_F(PageKinds, AWholeFlagWordKeepsTheBitsWithoutBoxes) {
    // Trace: 0xF3 has bits 0x01 and 0x02 set. Clearing box 3 drops 0x01, and the bits 0xF0 and
    // 0x02 are kept, giving 0xF2.
    SetDbValue(23, 0xF3);
    auto page = OpenPage<CTablePage>();
    Click(*page, 3);
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(23), 0xF2);
}

TEST_F(PageKinds, AMapIsStoredWithItsThreeLists) {
    // 25 then 24 breaks the rule that 15 is at most 16. After 40 and 70 are typed, the store
    // writes the six value edits, in order 15 to 20, as the third list.
    auto page = OpenPage<CTablePage>();
    Type(*page, 15, "25");
    EXPECT_TRUE(page->ValidateAll());
    Type(*page, 16, "24");
    EXPECT_FALSE(page->ValidateAll()) << "the order rule of the table";
    Type(*page, 16, "40");
    Type(*page, 20, "70");
    EXPECT_TRUE(page->StoreValues());
    const CurveRec map = DbCurve(63);
    EXPECT_EQ(map.Val_Data_Dim1, "10;30;50;");
    EXPECT_EQ(map.Val_Data_Dim2, "10;50;");
    EXPECT_EQ(map.Val_Data_Dim3, "25;40;50;20;40;70;");
}

TEST_F(PageKinds, PrintsIdentifiersSwitchesAndMapRowsFromTheDatabase) {
    // The page is never opened, so the lines come from the database: the identifier in hex, the
    // switch as Enabled, and one row of map 63.
    CTablePage page;
    std::string report;
    EXPECT_TRUE(page.AppendReport(report));
    EXPECT_NE(report.find("\r\nAngle velocity below:  0x18FF4F27"
                          "\r\nRelate speed signal with high phase\t => Enabled"
                          "\r\n\t\t10\t30\t50\t20\t40\t60\t%\r\n"),
              std::string::npos)
        << report;
}

} // namespace
