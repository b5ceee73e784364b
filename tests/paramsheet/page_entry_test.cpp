// What the pages take from their edits and combo boxes: only complete numbers in a field's form,
// stored in the field's decimals and shown as stored; values the user did not touch are neither
// checked nor written; curve lists shorter than the page's points; combo values without an item.
#include "Conversion.h"
#include "ExpertPage.h"
#include "GeneralIIPage.h"
#include "GeneralPage.h"
#include "page_fixture.h"

#include <QApplication>
#include <QTest>

namespace {

constexpr int kCurveKey = 142; // Expert: X 1800, 1801 (0..100, no decimals); Y 1802, 1803 (0..10, one)

// The value a field holds in the parameter database, as the page would show it.
std::string Stored(int edit) {
    const struct {
        int edit;
        int key;
        int decimals;
    } numbers[] = {{1511, 7, 0}, {1532, 85, 0}, {1513, 143, 1}};
    for (const auto& n : numbers) {
        if (n.edit == edit) {
            NumValueRec value;
            EXPECT_TRUE(g_ParamDatabase.GetNumValue(n.key, &value, nullptr));
            return FormatFixed(value.Val_Data, n.decimals);
        }
    }
    CurveRec curve;
    EXPECT_TRUE(g_ParamDatabase.GetCurve(kCurveKey, &curve));
    return edit == 1800 || edit == 1801 ? curve.Val_Data_Dim1 : curve.Val_Data_Dim2;
}

struct TypedCase {
    int edit;
    const char* text;
    bool accepted;
    const char* shown = "";  // the edit after the store
    const char* stored = ""; // the parameter database after the store
};

class PageTypedText : public PageTest, public ::testing::WithParamInterface<TypedCase> {};

// A refused text beeps and keeps the focus, as an out-of-range value does; an accepted one is
// stored in the field's decimals and shown as stored.
TEST_P(PageTypedText, OnlyCompleteNumbersInTheFieldsFormAreTaken) {
    const TypedCase c = GetParam();
    auto page = OpenPage<CExpertPage>();
    page->show();
    QApplication::setActiveWindow(page.get());
    Type(*page, c.edit, c.text);
    ASSERT_EQ(page->ValidateAll(), c.accepted);
    EXPECT_EQ(m_ui.Beeps(), c.accepted ? 0 : 1);
    if (!c.accepted) {
        EXPECT_EQ(QApplication::focusWidget(), EditOf(*page, c.edit));
        EXPECT_EQ(EditOf(*page, c.edit)->selectedText(), c.text);
        return;
    }
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(Text(*page, c.edit), c.shown);
    EXPECT_EQ(Stored(c.edit), c.stored);
    EXPECT_TRUE(page->ReloadValues());
    EXPECT_EQ(Text(*page, c.edit), c.shown) << "a reload shows what was stored";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PageTypedText,
    ::testing::Values(
        // 85: -60..60, no decimals
        TypedCase{1532, "-60", true, "-60", "-60"}, TypedCase{1532, "-61", false},
        TypedCase{1532, "0,5", false}, TypedCase{1532, "12a", false}, TypedCase{1532, "abc", false},
        TypedCase{1532, "", false}, TypedCase{1532, "1.5", false}, TypedCase{1532, "1e1", false},
        TypedCase{1532, "--5", false},
        // 7: 0..30, no sign where the range has none
        TypedCase{1511, "-0", false}, TypedCase{1511, "30", true, "30", "30"},
        // 143: 0.0..600.0, one decimal
        TypedCase{1513, "12.75", true, "12.8", "12.8"}, TypedCase{1513, ".5", true, "0.5", "0.5"},
        TypedCase{1513, "600.04", true, "600.0", "600.0"}, TypedCase{1513, "600.06", false},
        TypedCase{1513, "1.2.3", false}, TypedCase{1513, "12.7 s", false},
        // curve points
        TypedCase{1803, "0,5", false}, TypedCase{1803, "", false},
        TypedCase{1803, "0.55", true, "0.6", "2.0;0.6;"}, TypedCase{1801, "12.7", false},
        TypedCase{1801, "60", true, "60", "10;60;"}));

struct LimitCase {
    int key;
    int edit;
    double controllerValue; // outside the database's limits
    const char* shown;
    const char* outOfRange;
    const char* inRange;
    double stored;
};

class PageLimits : public PageTest, public ::testing::WithParamInterface<LimitCase> {};

// A value from the controller outside the limits passes while the user leaves it as it is, and is
// not written back; once changed it is checked.
TEST_P(PageLimits, AnUntouchedValueOutsideTheLimitsPasses) {
    const LimitCase c = GetParam();
    SetDbValue(c.key, c.controllerValue);
    auto page = OpenPage<CGeneralIIPage>();
    EXPECT_EQ(Text(*page, c.edit), c.shown) << "shown whole, whatever the edit's character limit";
    EXPECT_TRUE(page->ValidateAll());
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(c.key));
    EXPECT_EQ(DbValue(c.key), c.controllerValue);
    Type(*page, c.edit, c.outOfRange);
    EXPECT_FALSE(page->ValidateAll());
    Type(*page, c.edit, c.inRange);
    EXPECT_TRUE(page->ValidateAll());
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(c.key), c.stored);
    EXPECT_TRUE(Changed(c.key));
}

INSTANTIATE_TEST_SUITE_P(Values, PageLimits,
                         ::testing::Values(LimitCase{46, 1310, 99, "99", "98", "50", 50},
                                           LimitCase{49, 1316, 1234.5, "1234.5", "1234.4", "600.0", 600},
                                           LimitCase{3, 1602, 0, "0", "10000", "1", 1}));

class PageTyping : public PageTest {};

// The character limit holds for typing: a longer shown value may shrink but not grow.
TEST_F(PageTyping, TheCharacterLimitHoldsForTypingOnly) {
    SetDbValue(49, 1234.5);
    auto page = OpenPage<CGeneralIIPage>();
    page->show();
    QLineEdit* edit = EditOf(*page, 1316);
    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, "9");
    EXPECT_EQ(edit->text(), "1234.5");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "1234.");
    edit->clear();
    QTest::keyClicks(edit, "1234567");
    EXPECT_EQ(edit->text(), "12345");
}

struct CurveCase {
    const char* name;
    const char* xList; // as the parameter database holds them
    const char* yList;
    std::vector<std::pair<int, const char*>> typed;
    bool validates;
    const char* storedX;
    const char* storedY;
    bool changed;
};

class PageCurveLists : public PageTest, public ::testing::WithParamInterface<CurveCase> {};

// A list that lacks a point the page has counts as changed and is written whole; a point the user
// did not touch keeps its stored item.
TEST_P(PageCurveLists, ThePageWritesItsWholeList) {
    const CurveCase c = GetParam();
    ReopenChanged(std::string("UPDATE Val_Kl SET Val_Data_Dim1 = '") + c.xList + "', Val_Data_Dim2 = '" +
                  c.yList + "' WHERE Val_Ref = (SELECT P_DataRef FROM Param_Description WHERE P_Key = 142);");
    auto page = OpenPage<CExpertPage>();
    for (const auto& [edit, text] : c.typed) {
        Type(*page, edit, text);
    }
    EXPECT_EQ(page->ValidateAll(), c.validates);
    if (!c.validates) {
        return;
    }
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(Changed(kCurveKey), c.changed);
    EXPECT_EQ(DbCurve(kCurveKey).Val_Data_Dim1, c.storedX);
    EXPECT_EQ(DbCurve(kCurveKey).Val_Data_Dim2, c.storedY);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PageCurveLists,
    ::testing::Values(
        CurveCase{"ShortY", "10;50;", "20;", {{1803, "0.5"}}, true, "10;50;", "20;0.5;", true},
        CurveCase{"ShortYUntyped", "10;50;", "20;", {}, false, "", "", false},
        CurveCase{"EmptyX", "10;;", "2.0;1.0;", {{1801, "50"}}, true, "10;50;", "2.0;1.0;", true},
        CurveCase{
            "MoreDecimalsKept", "10;50;", "2.05;1.0;", {{1803, "0.5"}}, true, "10;50;", "2.05;0.5;", true},
        CurveCase{"SameInTheAxisDecimals",
                  "10;50;",
                  "2.0;1.0;",
                  {{1802, "2.04"}},
                  true,
                  "10;50;",
                  "2.0;1.0;",
                  false}),
    [](const ::testing::TestParamInfo<CurveCase>& info) { return std::string(info.param.name); });

struct ComboCase {
    int key;
    int combo;
    double value;
    const char* shown;
    const char* picked; // nullptr: the user picks nothing
    double stored;
};

class PageCombos : public PageTest, public ::testing::WithParamInterface<ComboCase> {};

// A value without an item shows no selection and stays as it is unless the user picks an item.
TEST_P(PageCombos, AValueWithoutAnItemIsKept) {
    const ComboCase c = GetParam();
    SetDbValue(c.key, c.value);
    auto page = OpenPage<CGeneralPage>();
    EXPECT_EQ(Selection(*page, c.combo), c.shown);
    auto* combo = qobject_cast<QComboBox*>(page->GetDlgItem(c.combo));
    if (c.picked) {
        const int index = combo->findText(c.picked);
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(c.key), c.stored);
    EXPECT_EQ(Changed(c.key), c.stored != c.value);
    // A reload with a value that has no item takes the selection away again.
    SetDbValue(c.key, 9);
    EXPECT_TRUE(page->ReloadValues());
    EXPECT_EQ(Selection(*page, c.combo), "");
}

INSTANTIATE_TEST_SUITE_P(
    Values, PageCombos,
    ::testing::Values(ComboCase{13, 1304, 5, "", nullptr, 5}, ComboCase{13, 1304, 5, "", "PLW12.8", 2},
                      ComboCase{40, 1307, 9, "", nullptr, 9}, ComboCase{40, 1307, 1, "digital", nullptr, 1},
                      ComboCase{58, 1138, 7, "", nullptr, 7}, ComboCase{58, 1138, 7, "", "sync.", 1}));

} // namespace
