// The wait cursor of the sensor and I/O pages: the Angles page shows it while it reads its
// values; Communication, Initialisation, Outputs, Lamps and buzzer and Limits end one begun
// elsewhere when their load succeeds (Communication also after a reload).
#include "Angles1Page.h"
#include "CommPage.h"
#include "InitPage.h"
#include "LABPage.h"
#include "LimitTolPage.h"
#include "OutputPage.h"
#include "page_fixture.h"

#include <functional>

namespace {

// Fixture for the wait cursor tests; it adds nothing to PageTest.
class IoWaitCursor : public PageTest {};

TEST_F(IoWaitCursor, TheAnglesPageShowsItWhileItLoadsAndTakesItDownBeforeAMessage) {
    auto page = OpenPage<CAngles1Page>();
    ASSERT_TRUE(page->AreValuesLoaded());
    // m_ui records each call. A successful load must begin and then end the cursor once.
    EXPECT_EQ(m_ui.Calls(), (std::vector<std::string>{"BeginWaitCursor", "EndWaitCursor"}));
    ASSERT_TRUE(page->ReloadValues());
    EXPECT_EQ(m_ui.Calls().size(), 2u) << "the reload shows none";

    // Without key 4060 the load fails. The cursor must be taken down before the message box,
    // leaving depth 0.
    ReopenChanged("DELETE FROM Param_Description WHERE P_Key = 4060;");
    auto failed = OpenPage<CAngles1Page>();
    EXPECT_FALSE(failed->AreValuesLoaded());
    EXPECT_EQ(m_ui.Calls(), (std::vector<std::string>{"BeginWaitCursor", "EndWaitCursor", "BeginWaitCursor",
                                                      "EndWaitCursor", "MessageBox: " + TextOf(10070)}));
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
}

TEST_F(IoWaitCursor, PagesEndACursorBegunElsewhereOnlyWhenTheyLoad) {
    // readKey is a key the page reads while loading, so deleting it makes the load fail.
    // reloadEnds is true only where a reload also ends the cursor.
    const struct {
        const char* page;
        std::function<std::unique_ptr<CParamPage>()> open;
        int readKey;
        bool reloadEnds;
    } cases[] = {
        {"Communication", [this] { return std::unique_ptr<CParamPage>(OpenPage<CCommPage>()); }, 97, true},
        {"Initialisation", [this] { return std::unique_ptr<CParamPage>(OpenPage<CInitPage>()); }, 81, false},
        {"Outputs", [this] { return std::unique_ptr<CParamPage>(OpenPage<COutputPage>()); }, 19, false},
        {"Lamps and buzzer", [this] { return std::unique_ptr<CParamPage>(OpenPage<CLABPage>()); }, 141, false},
        {"Limits", [this] { return std::unique_ptr<CParamPage>(OpenPage<CLimitTolPage>()); }, 96, false},
    };
    for (const auto& c : cases) {
        // A statement that changes nothing reopens the database, so each row's first open runs
        // against unaltered data.
        ReopenChanged("SELECT 1;");
        // The cursor begun here stands in for one begun elsewhere. A successful load must end it,
        // bringing the depth back to 0.
        m_ui.BeginWaitCursor();
        auto page = c.open();
        ASSERT_TRUE(page->AreValuesLoaded()) << c.page;
        EXPECT_EQ(m_ui.WaitCursorDepth(), 0) << c.page;
        m_ui.BeginWaitCursor();
        ASSERT_TRUE(page->ReloadValues()) << c.page;
        // Only Communication's reload ends the cursor. For the other pages the test ends it itself
        // to keep the depth balanced.
        EXPECT_EQ(m_ui.WaitCursorDepth(), c.reloadEnds ? 0 : 1) << c.page;
        if (!c.reloadEnds) {
            m_ui.EndWaitCursor();
        }

        ReopenChanged("DELETE FROM Param_Description WHERE P_Key = " + std::to_string(c.readKey) + ";");
        m_ui.BeginWaitCursor();
        auto failed = c.open();
        EXPECT_FALSE(failed->AreValuesLoaded()) << c.page;
        // A failed load leaves the cursor at depth 1; the test ends it before the next row.
        EXPECT_EQ(m_ui.WaitCursorDepth(), 1) << c.page << ": a failed load leaves it";
        m_ui.EndWaitCursor();
    }
}

} // namespace
