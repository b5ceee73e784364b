// Inputs and Outputs: each edit shows and stores the parameter of its own key.
#include "InputPage.h"
#include "OutputPage.h"
#include "page_fixture.h"

namespace {

// One edit: its control, the key it stores into, the text it shows when opened, the text typed
// into it, and the value expected in the database after the store.
struct EditKey {
    int edit;
    int key;
    const char* shown;
    const char* typed;
    double stored;
};

class IoPagesRoundTrip : public PageTest {
  protected:
    // All initial texts are checked before anything is typed. ValidateAll must pass before
    // StoreValues, and each key is then read back.
    template <class Page> void Check(const std::vector<EditKey>& cases) {
        auto page = OpenPage<Page>();
        for (const EditKey& c : cases) {
            EXPECT_EQ(Text(*page, c.edit), c.shown) << c.edit;
            Type(*page, c.edit, c.typed);
        }
        ClearChanged();
        EXPECT_TRUE(page->ValidateAll());
        EXPECT_TRUE(page->StoreValues());
        for (const EditKey& c : cases) {
            EXPECT_EQ(DbValue(c.key), c.stored) << c.key;
        }
    }
};

TEST_F(IoPagesRoundTrip, Inputs) {
    // Each typed value differs from the shown one, so every row proves a write to its own key.
    Check<CInputPage>({{1547, 8, "10", "11", 11},
                       {1383, 36, "20", "21", 21},
                       {1380, 29, "5", "6", 6},
                       {1381, 30, "30.0", "31.5", 31.5},
                       {1382, 31, "30.0", "32.5", 32.5},
                       {1530, 84, "2.0", "3.5", 3.5},
                       {1384, 52, "30", "40", 40}});
}

TEST_F(IoPagesRoundTrip, Outputs) {
    Check<COutputPage>({{1448, 18, "3", "4", 4}, {1450, 19, "5", "7", 7}});
}

} // namespace
