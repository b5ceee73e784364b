// The unit label of a second field, in a CAN group, a time cycle or a filter, shows the unit of
// that field's own parameter, as its label-table entry and its range tooltip do.
#include "Can1Page.h"
#include "Can2Page.h"
#include "CommPage.h"
#include "ErrorPage.h"
#include "page_fixture.h"

#include <functional>
#include <utility>

namespace {

class OwnUnitLabels : public PageTest {};

TEST_F(OwnUnitLabels, EachUnitLabelShowsItsOwnParametersUnit) {
    ReopenChanged("UPDATE Val_Num SET Val_Format = 6 WHERE Val_Ref IN (SELECT P_DataRef FROM Param_Description "
                  "WHERE P_Key IN (1127, 2111, 2112, 4213, 4229));");
    const struct {
        const char* page;
        std::function<std::unique_ptr<CParamPage>()> open;
        std::vector<std::pair<int, QString>> labels;
    } cases[] = {
        {"CAN messages I",
         [this] { return std::unique_ptr<CParamPage>(OpenPage<CCan1Page>()); },
         {{1748, "ms"}, {1755, "km/h"}}},
        {"CAN messages II",
         [this] { return std::unique_ptr<CParamPage>(OpenPage<CCan2Page>()); },
         {{1748, "ms"}, {1755, "km/h"}}},
        {"Communication",
         [this] { return std::unique_ptr<CParamPage>(OpenPage<CCommPage>()); },
         {{1579, "ms"}, {1580, "km/h"}}},
        {"Errors",
         [this] { return std::unique_ptr<CParamPage>(OpenPage<CErrorPage>()); },
         {{1629, "s"}, {1630, "km/h"}, {1638, "km/h"}}},
    };
    for (const auto& c : cases) {
        auto page = c.open();
        ASSERT_TRUE(page->AreValuesLoaded()) << c.page;
        for (const auto& [label, unit] : c.labels) {
            EXPECT_EQ(LabelText(*page, label), unit) << c.page << " " << label;
        }
    }
}

} // namespace
