// A backup of the controller, against the simulated MOR: read all, save the file, load it back and
// write all restores every block byte for byte (but the stamp block), whatever the controller held.
#include "SheetFixture.h"

#include "Globals.h"
#include "ParamDatabase.h"
#include "ParamFile.h"
#include "ParamFileCalls.h"
#include "ParamPage.h"

#include <QPushButton>

#include <algorithm>
#include <map>

namespace {

constexpr int kStampBlock = 21; // user, time and operating time of the last write
constexpr int kTolerance = 12;  // a block of one byte, limit 20
constexpr int kFirstErrorBlock = 164; // values and mask words of the first error type

bool WaitLoaded(CParamSheet& sheet) {
    return ProcessEventsUntil([&sheet] { return sheet.Page(SheetPage::General)->AreValuesLoaded() == TRUE; });
}

class SheetBackup : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        ConnectController();
        g_TransferAll = TRUE;
        ASSERT_TRUE(g_ParamDatabase.StampAndCollectChanges(&blocks_));
        g_TransferAll = FALSE;
    }

    std::map<int, sim::Bytes> Controller() const {
        std::map<int, sim::Bytes> all;
        for (int block : blocks_) {
            if (block != kStampBlock) {
                all[block] = m_sim->Block(static_cast<std::uint16_t>(block)).value_or(sim::Bytes{});
            }
        }
        return all;
    }

    void SetEveryBlock(std::uint8_t byte) {
        for (const auto& [block, bytes] : Controller()) {
            m_sim->SetBlock(static_cast<std::uint16_t>(block), sim::Bytes(bytes.size(), byte));
        }
    }

    // Reads all and saves; reads the controller again once it has changed (so that only the file
    // holds the backup), loads the file and writes all.
    void BackUpAndRestore() {
        const std::string file = (m_folder / "backup.par").string();
        RunSheet([&](CParamSheet& sheet) {
            ASSERT_TRUE(WaitLoaded(sheet));
            std::optional<ParameterFileMessage> message;
            ASSERT_TRUE(g_ParamDatabase.SaveParameterFile(file, FALSE, CurrentParameterFileOptions(), &message));
            SetEveryBlock(0x00);
            ClickAndWait(sheet, kIdReadFromController);
            m_ui.QueueOpenFileName(file);
            Button(sheet, kIdLoadFile)->click();
            g_TransferAll = TRUE;
            ClickAndWait(sheet, kIdWriteToController);
        });
    }

    std::vector<int> blocks_;
};

TEST_F(SheetBackup, AControllerWithValuesOutsideTheLimitsAndHiddenMaskBitsComesBack) {
    m_sim->SetBlock(kTolerance, {50});
    const sim::Bytes errors = *m_sim->Block(kFirstErrorBlock);
    m_sim->SetBlock(kFirstErrorBlock, sim::Bytes(errors.size(), 0xFF));
    const auto before = Controller();
    BackUpAndRestore();
    EXPECT_EQ(Controller(), before);
    ASSERT_FALSE(m_ui.MessageTexts().empty());
    EXPECT_EQ(m_ui.MessageTexts().front().rfind(kOutsideLimitsText, 0), 0u) << "told once after the load";
}

// Every value comes back; the point counts that head curve and map blocks are the database's. The
// load that succeeded tells the values outside the limits in an information box of bounded size.
TEST_F(SheetBackup, AnErasedControllerComesBack) {
    SetEveryBlock(0xFF);
    const auto before = Controller();
    ASSERT_GT(before.size(), 100u);
    BackUpAndRestore();
    std::vector<MessageBoxCall> notices;
    for (const MessageBoxCall& box : m_ui.MessageBoxes()) {
        if (box.text.starts_with(kOutsideLimitsText)) {
            notices.push_back(box);
        }
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].icon, MsgIcon::Information);
    const std::string& text = notices[0].text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(kListedFileLines) + 1);
    EXPECT_TRUE(text.ends_with(" more")) << text;
    for (const auto& [block, bytes] : Controller()) {
        DescriptionRec d;
        ASSERT_TRUE(g_ParamDatabase.GetDescription(&d, block));
        const std::size_t counts = d.P_DataType == kTypeMap ? 4 : d.P_DataType == kTypeCurve ? 2 : 0;
        ASSERT_EQ(bytes.size(), before.at(block).size()) << "block " << block;
        EXPECT_TRUE(std::equal(bytes.begin() + counts, bytes.end(), before.at(block).begin() + counts))
            << "block " << block;
    }
}

} // namespace
