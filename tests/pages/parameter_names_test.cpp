// The name of a parameter in a parameter file is the text its page's label shows for it.
#include "DampingPages.h"
#include "IoPages.h"
#include "ParamFile.h"
#include "SheetPages.h"
#include "page_fixture.h"

namespace {

class ParameterNames : public PageTest {
  protected:
    ParameterNames() {
        RegisterIoPages();
        RegisterDampingPages();
    }
};

// A label with the range tool of one number names that number.
TEST_F(ParameterNames, EveryLabelOfANumberShowsTheNameOfItsParameter) {
    int checked = 0;
    for (const SheetPageInfo& info : kSheetPages) {
        const std::unique_ptr<CParamPage> page(GetPageFactory(info.page)());
        const PageTable& table = page->Table();
        for (const LabelTool& tool : table.labelTools) {
            if (tool.ranges.size() != 1 || tool.ranges[0].axis >= 0) {
                continue;
            }
            for (const PageText& text : table.texts) {
                if (text.control != tool.label) {
                    continue;
                }
                const int key = tool.ranges[0].key;
                DescriptionRec d;
                ASSERT_TRUE(g_ParamDatabase.GetDescription(&d, key)) << key;
                EXPECT_EQ(ParameterNameTextId(key, d.P_Text, 0, true), text.text)
                    << info.className << ", key " << key << " is labelled " << TextOf(text.text);
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

} // namespace
