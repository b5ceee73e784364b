// Each edit of the Lamps and buzzer and the Limits and error tolerances pages shows and stores its
// own parameter; the library gives the sheet both pages.
#include "Conversion.h"
#include "IoPages.h"
#include "LABPage.h"
#include "LimitTolPage.h"
#include "SheetPages.h"
#include "page_fixture.h"

#include <memory>
#include <vector>

namespace {

// One parameter key and the edit that shows it.
struct EditOfKey {
    int key;
    int edit;
};

class LabLimitTolRoundTrip : public PageTest {
  protected:
    // Every edit shows its value; at its maximum every value is stored into its own parameter.
    template <class Page> void RoundTrip(const std::vector<EditOfKey>& edits) {
        // For each edit, the database's formatted text must match the edit exactly. Typing the
        // maximum at the parameter's precision then makes every store a change, unless the shown
        // value was already the maximum.
        auto page = OpenPage<Page>();
        ASSERT_TRUE(page->AreValuesLoaded());
        for (const EditOfKey& e : edits) {
            NumValueRec value;
            std::string text;
            ASSERT_TRUE(g_ParamDatabase.GetNumValue(e.key, &value, &text));
            EXPECT_EQ(Text(*page, e.edit).toStdString(), text) << e.key;
            Type(*page, e.edit, QString::fromStdString(FormatFixed(value.Val_Max, value.Val_Prec)));
        }
        EXPECT_TRUE(page->ValidateAll());
        ClearChanged();
        EXPECT_TRUE(page->StoreValues());
        for (const EditOfKey& e : edits) {
            NumValueRec value;
            ASSERT_TRUE(g_ParamDatabase.GetNumValue(e.key, &value, nullptr));
            EXPECT_EQ(value.Val_Data, value.Val_Max) << e.key;
            EXPECT_TRUE(Changed(e.key)) << e.key;
        }
        // Key 1000 is held by none of these edits; its mark must stay clear, so the store writes
        // nothing beyond the page's own keys.
        EXPECT_FALSE(Changed(1000));
    }
};

TEST_F(LabLimitTolRoundTrip, LampsAndBuzzer) {
    RoundTrip<CLABPage>({{6, 1336},
                         {14, 1386},
                         {15, 1337},
                         {54, 1379},
                         {55, 1380},
                         {56, 1381},
                         {57, 1383},
                         {79, 1335},
                         {80, 1382},
                         {141, 1862}});
}

TEST_F(LabLimitTolRoundTrip, LimitsAndTolerances) {
    RoundTrip<CLimitTolPage>({{10, 1412},
                              {12, 1405},
                              {16, 1406},
                              {88, 1409},
                              {89, 1334},
                              {90, 1410},
                              {91, 1411},
                              {92, 1365},
                              {93, 1366},
                              {94, 1407},
                              {96, 1408}});
}

TEST_F(LabLimitTolRoundTrip, TheSheetGetsBothPages) {
    // The created page's template id must match the sheet table entry for its tab.
    RegisterIoPages();
    for (SheetPage sheetPage : {SheetPage::LampsAndBuzzer, SheetPage::LimitsAndTolerances}) {
        const PageFactory factory = GetPageFactory(sheetPage);
        ASSERT_NE(factory, nullptr);
        std::unique_ptr<CParamPage> page(factory());
        EXPECT_EQ(page->TemplateId(), kSheetPages[Index(sheetPage)].templateId);
        // The factory is unregistered before the next tab is looked up.
        RegisterPageFactory(sheetPage, nullptr);
    }
}

} // namespace
