// The parameter sheet reading and writing the parameter set through the link, against the
// simulated controller: the pages show what was read, writes land in the controller's blocks
// framed by the write mode, and refusals and a dropped line are reported.
#include "SheetFixture.h"

#include "Globals.h"
#include "MessageRecorder.h"
#include "Messages.h"
#include "ModalBoxUi.h"
#include "ParamDatabase.h"
#include "ParamFileCalls.h"
#include "ParamPage.h"
#include "ScopedPostPause.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <map>
#include <optional>
#include <set>

namespace {

using namespace std::chrono_literals;

constexpr int kThrottleStep1Edit = 1403; // parameter 41, a block of its own
constexpr int kThrottleStep1 = 41;
constexpr int kDisabledWhenLockedEdit = 1363; // parameter 11, disabled rather than read-only
constexpr int kJointTypeCombo = 1304;
constexpr int kStampBlock = 21; // user, time and operating time of the last write
// Service bytes as the simulator records them: A0 reads a block, A1 writes a piece of one, and A2
// carries the write mode, 00 at the start of a write and 01 at its end.
constexpr std::uint8_t kRead = 0xA0;
constexpr std::uint8_t kWrite = 0xA1;
constexpr std::uint8_t kMode = 0xA2;
// The most data bytes one A1 piece may carry; ExpectFramedWrite checks every piece against it.
constexpr int kMaxPieceData = 40;
constexpr UINT kVersionRead = 0x7000; // the completion of the test's own request
// Compared verbatim with the message the sheet shows when a block cannot be packed.
constexpr char kPackFailed[] = "Error compacting data for transmission!";

// The block key of a write piece (format, A1, key high, key low, offset high, offset low, data, sum).
int PieceBlock(const sim::ReceivedTelegram& t) {
    // Works for reads too, which carry the key at the same place: the first read, 03 A0 00 01 A4,
    // gives 0x00 << 8 | 0x01 = block 1.
    return t.bytes[2] << 8 | t.bytes[3];
}

// Waits on the General page only, where the throttle step, the locked fields and the joint type
// combo sit.
bool WaitLoaded(CParamSheet& sheet) {
    return ProcessEventsUntil([&sheet] { return sheet.Page(SheetPage::General)->AreValuesLoaded() == TRUE; });
}

class SheetTransfer : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        ConnectController();
        // The database starts with the demo value, which the controller also holds; 77 is stored
        // over it without reaching the controller, so a page showing the demo value proves a read,
        // and a 77 proves there was none.
        NumValueRec value;
        ASSERT_TRUE(g_ParamDatabase.GetNumValue(kThrottleStep1, &value, nullptr));
        demoStep1_ = QString::number(value.Val_Data);
        ASSERT_TRUE(g_ParamDatabase.SetNumValue(kThrottleStep1, value.Val_Ref, 77, FALSE));
    }

    // The block as the parameter database packs it now.
    static sim::Bytes Packed(int block) {
        // Uses EXPECT, not ASSERT, because a fatal gtest assertion can only return from a void
        // function.
        DescriptionRec description;
        EXPECT_TRUE(g_ParamDatabase.GetDescription(&description, block));
        // 2048 bytes of room; only the first length bytes are kept.
        std::vector<BYTE> buffer(2048, 0);
        int length = 0;
        EXPECT_TRUE(g_ParamDatabase.PackParameterBlock(&description, buffer.data(), 2048, &length));
        return sim::Bytes(buffer.begin(), buffer.begin() + length);
    }

    // Every piece of a write: service A1, at most 40 data bytes, between A2 00 and A2 01.
    void ExpectFramedWrite() {
        const auto all = m_sim->ReceivedTelegrams();
        ASSERT_GE(all.size(), 3u);
        // A mode telegram's last byte is the sum of the others: 02 + A2 + 00 = A4 and 02 + A2 + 01
        // = A5.
        EXPECT_EQ(all.front().bytes, (sim::Bytes{0x02, 0xA2, 0x00, 0xA4}));
        EXPECT_EQ(all.back().bytes, (sim::Bytes{0x02, 0xA2, 0x01, 0xA5}));
        for (std::size_t i = 1; i + 1 < all.size(); ++i) {
            if (all[i].service == 0x3E) {
                continue; // the tester present that ends each block's pieces
            }
            EXPECT_EQ(all[i].service, kWrite) << i;
            // Seven bytes of each piece are framing (format, A1, two key bytes, two offset bytes,
            // sum), so a 47-byte piece carries the full 40.
            EXPECT_LE(all[i].bytes.size() - 7, static_cast<std::size_t>(kMaxPieceData)) << i;
        }
    }

    // The simulator's blocks that a write of every block would reach.
    std::map<int, std::optional<sim::Bytes>> SimBlocks() const {
        std::map<int, std::optional<sim::Bytes>> blocks;
        // 216 blocks, the count the opening read asks for; a block the simulator lacks is kept as
        // an empty optional, so it must stay absent to compare equal.
        for (int block = 1; block <= 216; ++block) {
            blocks[block] = m_sim->Block(static_cast<std::uint16_t>(block));
        }
        return blocks;
    }

    // Neither the write mode nor a block went out, the controller's blocks are as before and the link
    // is free again.
    void ExpectNothingSent(const std::map<int, std::optional<sim::Bytes>>& before) {
        // No A2 went out, so the write mode was never opened, and no A1 went out either.
        EXPECT_TRUE(Received(kMode).empty());
        EXPECT_TRUE(Received(kWrite).empty());
        EXPECT_EQ(SimBlocks(), before);
        // The failed write left the link idle and no wait cursor set.
        EXPECT_TRUE(g_pComm->IsIdle());
        EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
    }

    std::set<int> WrittenBlocks() const {
        std::set<int> blocks;
        // Collects the key of every received A1 piece, so a block sent in several pieces counts
        // once.
        for (const auto& piece : Received(kWrite)) {
            blocks.insert(PieceBlock(piece));
        }
        return blocks;
    }

    QString demoStep1_; // the demo database's value, which the controller holds
};

TEST_F(SheetTransfer, OpeningReadsEveryBlockAndThePagesShowTheControllersValues) {
    ASSERT_EQ(demoStep1_, "30");
    // Before opening, the database still shows the 77 set in SetUp.
    ASSERT_EQ(ValueText(kThrottleStep1), "77");
    RunSheet([this](CParamSheet& sheet) {
        ASSERT_TRUE(WaitLoaded(sheet));
        // The page shows the controller's value, so the opening read replaced the database's 77.
        EXPECT_EQ(Edit(sheet, SheetPage::General, kThrottleStep1Edit)->text(), demoStep1_);
        EXPECT_TRUE(Button(sheet, kIdReadFromController)->isEnabled());
        EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
    });
    EXPECT_TRUE(g_ParamDatabase.AreParametersRead());
    const auto reads = Received(kRead);
    ASSERT_EQ(reads.size(), 216u);
    // 216 reads, one per block, the first asking for block 1; its sum byte is 03 + A0 + 00 + 01 =
    // A4.
    EXPECT_EQ(reads.front().bytes, (sim::Bytes{0x03, 0xA0, 0x00, 0x01, 0xA4}));
    EXPECT_TRUE(m_ui.MessageTexts().empty()) << ::testing::PrintToString(m_ui.MessageTexts());
    EXPECT_TRUE(Received(kWrite).empty());
}

TEST_F(SheetTransfer, SecondOpeningDoesNotReadAgainButReadButtonDoes) {
    // The first opening does the full read; the log is then cleared so that only the second
    // opening's traffic counts.
    RunSheet([](CParamSheet&) {});
    m_sim->ClearReceived();
    RunSheet([this](CParamSheet& sheet) {
        ASSERT_TRUE(WaitLoaded(sheet));
        EXPECT_TRUE(Received(kRead).empty());
        // The demo value shows without a new read: the first opening left it in the database.
        EXPECT_EQ(Edit(sheet, SheetPage::General, kThrottleStep1Edit)->text(), demoStep1_);
        ClickAndWait(sheet, kIdReadFromController);
        EXPECT_EQ(Received(kRead).size(), 216u);
    });
}

TEST_F(SheetTransfer, ChangedValueWrittenBackLandsInTheControllersBlock) {
    RunSheet([this](CParamSheet& sheet) {
        ASSERT_TRUE(WaitLoaded(sheet));
        m_sim->ClearReceived();
        Edit(sheet, SheetPage::General, kThrottleStep1Edit)->setText("45");
        ClickAndWait(sheet, kIdWriteToController);
    });
    EXPECT_EQ(m_ui.MessageTexts(), (std::vector<std::string>{g_pTextServer->LoadText(10076)}));
    ExpectFramedWrite();
    // Only the edited block and the stamp block went out.
    EXPECT_EQ(WrittenBlocks(), (std::set<int>{kThrottleStep1, kStampBlock}));
    EXPECT_EQ(ValueText(kThrottleStep1), "45");
    // The controller's bytes equal what the database packs now, so the pieces landed at their
    // offsets.
    EXPECT_EQ(m_sim->Block(kThrottleStep1), Packed(kThrottleStep1));
    EXPECT_EQ(m_sim->Block(kStampBlock), Packed(kStampBlock));
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
}

TEST_F(SheetTransfer, WriteAllSendsEveryBlockWithoutAsking) {
    RunSheet([this](CParamSheet& sheet) {
        ASSERT_TRUE(WaitLoaded(sheet));
        m_sim->ClearReceived();
        g_TransferAll = TRUE;
        ClickAndWait(sheet, kIdWriteToController);
    });
    // Unlike the changed-only writes, writing everything showed no message.
    EXPECT_TRUE(m_ui.MessageTexts().empty()) << ::testing::PrintToString(m_ui.MessageTexts());
    ExpectFramedWrite();
    std::vector<int> all;
    // Set again before collecting, so the list is taken under the same setting as the write.
    g_TransferAll = TRUE;
    ASSERT_TRUE(g_ParamDatabase.StampAndCollectChanges(&all));
    EXPECT_EQ(WrittenBlocks(), std::set<int>(all.begin(), all.end()));
    EXPECT_GT(all.size(), 200u);
}

TEST_F(SheetTransfer, WriteOfChangedOnlyWithNothingEditedSendsNothing) {
    RunSheet([this](CParamSheet& sheet) {
        ASSERT_TRUE(WaitLoaded(sheet));
        m_sim->ClearReceived();
        ClickAndWait(sheet, kIdWriteToController);
        // The queued No is taken during the second write, which then sends nothing although a
        // value was edited.
        m_ui.QueueAnswer(MsgAnswer::No);
        Edit(sheet, SheetPage::General, kThrottleStep1Edit)->setText("46");
        ClickAndWait(sheet, kIdWriteToController);
    });
    // No telegram at all reached the simulator in either click.
    EXPECT_EQ(m_ui.MessageTexts(),
              (std::vector<std::string>{g_pTextServer->LoadText(10076), g_pTextServer->LoadText(10077),
                                        g_pTextServer->LoadText(10076)}));
    EXPECT_TRUE(m_sim->ReceivedTelegrams().empty());
}

TEST_F(SheetTransfer, RefusedWriteIsReportedAndItsEditGoesWithTheNextWrite) {
    RunSheet([this](CParamSheet& sheet) {
        ASSERT_TRUE(WaitLoaded(sheet));
        m_sim->ClearReceived();
        // Refuses every A1 piece until ClearFaults, so the write's first piece is already refused.
        m_sim->SetFault({sim::FaultKind::Refuse, kWrite});
        Edit(sheet, SheetPage::General, kThrottleStep1Edit)->setText("45");
        ClickAndWait(sheet, kIdWriteToController);
        // After the refusal the sheet has left its writing state, and the edit and the write
        // button are usable again.
        EXPECT_FALSE(sheet.IsWriting());
        EXPECT_TRUE(Button(sheet, kIdWriteToController)->isEnabled());
        EXPECT_TRUE(Edit(sheet, SheetPage::General, kThrottleStep1Edit)->isEnabled());
        EXPECT_FALSE(Edit(sheet, SheetPage::General, kThrottleStep1Edit)->isReadOnly());
        // The refused block keeps its changed mark: the next changed-only write sends it.
        m_sim->ClearFaults();
        m_sim->ClearReceived();
        // The fault is cleared and the log emptied, so this write's telegrams are checked alone.
        ClickAndWait(sheet, kIdWriteToController);
        ExpectFramedWrite();
    });
    const std::string onlyChanged = g_pTextServer->LoadText(10076);
    // 10100 tells the refusal once, between the two writes' 10076.
    EXPECT_EQ(m_ui.MessageTexts(),
              (std::vector<std::string>{onlyChanged, g_pTextServer->LoadText(10100), onlyChanged}));
    EXPECT_EQ(WrittenBlocks(), (std::set<int>{kThrottleStep1, kStampBlock}));
    // Block 41 is one byte long and now holds the edited 45.
    EXPECT_EQ(m_sim->Block(kThrottleStep1), sim::Bytes{45});
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
}

TEST_F(SheetTransfer, EditStoredBySavingAFileIsStillWritten) {
    const std::string file = (m_folder / "set.par").string();
    RunSheet([&](CParamSheet& sheet) {
        ASSERT_TRUE(WaitLoaded(sheet));
        Edit(sheet, SheetPage::General, kThrottleStep1Edit)->setText("45");
        m_ui.QueueSaveFileName(file);
        m_ui.QueueAnswer(MsgAnswer::No);
        // The save validates and stores the page's edit; the No chooses plain text, as in the file
        // tests.
        Button(sheet, kIdSaveFile)->click();
        m_sim->ClearReceived();
        ClickAndWait(sheet, kIdWriteToController);
        // Acknowledged blocks lose their marks: a further write finds nothing changed.
        ClickAndWait(sheet, kIdWriteToController);
    });
    EXPECT_EQ(m_sim->Block(kThrottleStep1), sim::Bytes{45});
    EXPECT_EQ(WrittenBlocks(), (std::set<int>{kThrottleStep1, kStampBlock}));
    // The second write found nothing left to send.
    EXPECT_EQ(m_ui.MessageTexts().back(), g_pTextServer->LoadText(10077));
}

TEST_F(SheetTransfer, ReadAfterAStoredEditDropsTheEditsMark) {
    RunSheet([this](CParamSheet& sheet) {
        ASSERT_TRUE(WaitLoaded(sheet));
        Edit(sheet, SheetPage::General, kThrottleStep1Edit)->setText("45");
        // Stores the edit into the database without writing it to the controller.
        ASSERT_TRUE(sheet.ValidateAndStorePages());
        // The read brings back the controller's value and drops the stored edit's mark with it.
        ClickAndWait(sheet, kIdReadFromController);
        EXPECT_EQ(Edit(sheet, SheetPage::General, kThrottleStep1Edit)->text(), demoStep1_);
        m_sim->ClearReceived();
        ClickAndWait(sheet, kIdWriteToController);
    });
    EXPECT_EQ(m_ui.MessageTexts().back(), g_pTextServer->LoadText(10077));
    // No A1 piece went out: the write found nothing marked.
    EXPECT_TRUE(Received(kWrite).empty());
}

TEST_F(SheetTransfer, RefusedCloseOfTheWriteModeEndsTheWriteAsRefusedAndToldOnce) {
    RunSheet([this](CParamSheet& sheet) {
        ASSERT_TRUE(WaitLoaded(sheet));
        m_sim->ClearReceived();
        // A refusal with no service named, set before the edit and the write.
        m_sim->SetFault({sim::FaultKind::Refuse, std::nullopt});
        Edit(sheet, SheetPage::General, kThrottleStep1Edit)->setText("45");
        ClickAndWait(sheet, kIdWriteToController);
        EXPECT_FALSE(sheet.IsWriting());
        EXPECT_FALSE(Edit(sheet, SheetPage::General, kThrottleStep1Edit)->isReadOnly());
    });
    EXPECT_EQ(m_ui.MessageTexts(),
              (std::vector<std::string>{g_pTextServer->LoadText(10076), g_pTextServer->LoadText(10100)}));
    const auto modes = Received(kMode);
    // Exactly two mode telegrams, and the last is the closing A2 01; the write is told as refused
    // only once.
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes.back().bytes, (sim::Bytes{0x02, 0xA2, 0x01, 0xA5}));
    // The parameter stays editable after the refused end of the write.
    EXPECT_TRUE(g_ParamDatabase.IsParameterEditable(kThrottleStep1));
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
}

// A block that cannot be packed ends the write before the write mode opens: the controller holds
// all of its old values, never half of the new ones.
TEST_F(SheetTransfer, BlockThatCannotBePackedEndsTheWriteWithNothingSent) {
    constexpr int kWarnForward = 4001; // block 22, one byte; not on a page of this sheet
    const std::map<int, std::optional<sim::Bytes>> before = SimBlocks();
    RunSheet([this](CParamSheet& sheet) {
        ASSERT_TRUE(WaitLoaded(sheet));
        NumValueRec record;
        ASSERT_TRUE(g_ParamDatabase.GetNumValue(kWarnForward, &record, nullptr));
        // 300 does not fit in the single byte of block 22, so packing that block fails; the
        // parameter is on no page, so only the database changes.
        ASSERT_TRUE(g_ParamDatabase.SetNumValue(kWarnForward, record.Val_Ref, 300, TRUE));
        Edit(sheet, SheetPage::General, kThrottleStep1Edit)->setText("45");
        m_sim->ClearReceived();
        ClickAndWait(sheet, kIdWriteToController);
        // The write button is usable again after the failed write.
        EXPECT_TRUE(Button(sheet, kIdWriteToController)->isEnabled());
    });
    // 10076 first, as for every changed-only write here, then the pack failure text.
    EXPECT_EQ(m_ui.MessageTexts(), (std::vector<std::string>{g_pTextServer->LoadText(10076), kPackFailed}));
    ExpectNothingSent(before);
}

// A curve the controller answers in its short form, with fewer points than it counts: "write all"
// stops before the first block rather than after the 197 blocks in front of it.
TEST_F(SheetTransfer, WriteAllWithAShortFormCurveItCannotPackSendsNothing) {
    constexpr int kShortFormCurve = 198;
    m_sim->SetBlock(kShortFormCurve, {0x02, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0x00});
    const std::map<int, std::optional<sim::Bytes>> before = SimBlocks();
    RunSheet([this](CParamSheet& sheet) {
        ASSERT_TRUE(WaitLoaded(sheet));
        // One x value and two y values: a curve the database takes but cannot pack for the
        // controller.
        ASSERT_TRUE(g_ParamDatabase.SetCurve(kShortFormCurve, "10;", "20;30;", TRUE));
        m_sim->ClearReceived();
        g_TransferAll = TRUE;
        ClickAndWait(sheet, kIdWriteToController);
    });
    // Only the pack failure: writing everything shows nothing before it.
    EXPECT_EQ(m_ui.MessageTexts(), (std::vector<std::string>{kPackFailed}));
    ExpectNothingSent(before);
}

TEST_F(SheetTransfer, RefusedWriteSendsModeZeroOnePieceAndModeOne) {
    RunSheet([this](CParamSheet& sheet) {
        ASSERT_TRUE(WaitLoaded(sheet));
        m_sim->ClearReceived();
        m_sim->SetFault({sim::FaultKind::Refuse, kWrite});
        Edit(sheet, SheetPage::General, kThrottleStep1Edit)->setText("45");
        ClickAndWait(sheet, kIdWriteToController);
    });
    const auto all = m_sim->ReceivedTelegrams();
    std::vector<std::uint8_t> services;
    for (const auto& t : all) {
        services.push_back(t.service);
    }
    // The refused first piece stops the write, yet the mode is still closed with A2 01.
    EXPECT_EQ(services, (std::vector<std::uint8_t>{kMode, kWrite, kMode}));
    EXPECT_EQ(all.back().bytes, (sim::Bytes{0x02, 0xA2, 0x01, 0xA5}));
}

TEST_F(SheetTransfer, AnswerOfAnotherBlockIsAskedForAgainAndNeverStored) {
    constexpr int kThrottleStep2 = 42; // block 42
    NumValueRec step2;
    ASSERT_TRUE(g_ParamDatabase.GetNumValue(kThrottleStep2, &step2, nullptr));
    ASSERT_TRUE(g_ParamDatabase.SetNumValue(kThrottleStep2, step2.Val_Ref, 61, FALSE));
    // The database holds 61 and the simulator 80 for block 42, so the value found afterwards tells
    // which one was stored.
    m_sim->SetBlock(kThrottleStep2, {80});
    // Makes the simulator answer the reads of block 41 with another block.
    m_sim->SetFault({sim::FaultKind::WrongBlock, kThrottleStep1});
    RunSheet([](CParamSheet&) {});
    int asked = 0;
    for (const auto& read : Received(kRead)) {
        // Counts the requests for block 41; no read may ask for block 42.
        asked += PieceBlock(read) == kThrottleStep1;
        EXPECT_NE(PieceBlock(read), kThrottleStep2);
    }
    // Three requests for block 41 in all, then 10035; nothing from the wrong answers was stored,
    // as 41 keeps 77 and 42 keeps 61.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(ValueText(kThrottleStep1), "77");
    EXPECT_EQ(ValueText(kThrottleStep2), "61");
    EXPECT_EQ(m_ui.MessageTexts(), (std::vector<std::string>{g_pTextServer->LoadText(10035)}));
}

TEST_F(SheetTransfer, CompleteReadAfterARefusedOneLiftsTheReadOnlyLimit) {
    // Every read is refused, so the opening keeps the database's values and the page locks its
    // fields.
    m_sim->SetFault({sim::FaultKind::Refuse, kRead});
    RunSheet([this](CParamSheet& sheet) {
        ASSERT_TRUE(WaitLoaded(sheet));
        QLineEdit* step = Edit(sheet, SheetPage::General, kThrottleStep1Edit);
        QLineEdit* disabledWhenLocked = Edit(sheet, SheetPage::General, kDisabledWhenLockedEdit);
        auto* jointType =
            qobject_cast<QComboBox*>(sheet.Page(SheetPage::General)->GetDlgItem(kJointTypeCombo));
        ASSERT_TRUE(step && disabledWhenLocked && jointType);
        // The lock differs by field: the throttle step becomes read-only, while parameter 11 and
        // the joint type combo are disabled.
        EXPECT_TRUE(step->isReadOnly());
        EXPECT_FALSE(disabledWhenLocked->isEnabled());
        EXPECT_FALSE(jointType->isEnabled());
        EXPECT_FALSE(g_ParamDatabase.IsParameterEditable(kThrottleStep1));
        m_sim->ClearFaults();
        // A complete read with the fault cleared brings the controller's value and unlocks every
        // one of these fields.
        ClickAndWait(sheet, kIdReadFromController);
        EXPECT_EQ(step->text(), demoStep1_);
        EXPECT_FALSE(step->isReadOnly());
        EXPECT_TRUE(disabledWhenLocked->isEnabled());
        EXPECT_TRUE(jointType->isEnabled());
    });
    EXPECT_TRUE(g_ParamDatabase.IsParameterEditable(kThrottleStep1));
}

TEST_F(SheetTransfer, WriteAllAfterARefusedReadLeavesTheBlocksNeverReadAlone) {
    // The controller holds 85 in block 41, which the refused read never brings into the database.
    m_sim->SetBlock(kThrottleStep1, {85});
    m_sim->SetFault({sim::FaultKind::Refuse, kRead});
    RunSheet([this](CParamSheet& sheet) {
        ASSERT_TRUE(WaitLoaded(sheet));
        m_sim->ClearFaults();
        m_sim->ClearReceived();
        g_TransferAll = TRUE;
        ClickAndWait(sheet, kIdWriteToController);
    });
    std::vector<int> all;
    ASSERT_TRUE(g_ParamDatabase.StampAndCollectChanges(&all));
    // Every collected block but the stamp block is counted as skipped: with 216 collected, the
    // text would begin "215 parameter blocks".
    const std::string skipped =
        std::to_string(all.size() - 1) + " parameter blocks hold no values read from the MOR";
    ASSERT_EQ(m_ui.MessageTexts().size(), 2u);
    EXPECT_EQ(m_ui.MessageTexts()[0], g_pTextServer->LoadText(10090));
    EXPECT_EQ(m_ui.MessageTexts()[1].rfind(skipped, 0), 0u) << m_ui.MessageTexts()[1];
    ExpectFramedWrite();
    // Only the stamp block was written, and the controller keeps its 85.
    EXPECT_EQ(WrittenBlocks(), (std::set<int>{kStampBlock}));
    EXPECT_EQ(m_sim->Block(kThrottleStep1), sim::Bytes{85});
}

TEST_F(SheetTransfer, WriteAllAfterARefusedReadSendsTheValuesOfALoadedFile) {
    const std::string file = (m_folder / "set.par").string();
    std::optional<ParameterFileMessage> message;
    // Saved before the sheet opens, while block 41 in the database holds the 77 from SetUp.
    ASSERT_TRUE(g_ParamDatabase.SaveParameterFile(file, FALSE, CurrentParameterFileOptions(), &message));
    m_sim->SetFault({sim::FaultKind::Refuse, kRead});
    RunSheet([&](CParamSheet& sheet) {
        ASSERT_TRUE(WaitLoaded(sheet));
        m_sim->ClearFaults();
        m_ui.QueueOpenFileName(file);
        // Loading the file gives every block values to send, although the read was refused.
        Button(sheet, kIdLoadFile)->click();
        m_sim->ClearReceived();
        g_TransferAll = TRUE;
        ClickAndWait(sheet, kIdWriteToController);
    });
    EXPECT_EQ(m_ui.MessageTexts(), (std::vector<std::string>{g_pTextServer->LoadText(10090)}));
    std::vector<int> all;
    ASSERT_TRUE(g_ParamDatabase.StampAndCollectChanges(&all));
    EXPECT_EQ(WrittenBlocks(), std::set<int>(all.begin(), all.end()));
    // Every collected block went out, and block 41 now holds the file's 77.
    EXPECT_EQ(m_sim->Block(kThrottleStep1), sim::Bytes{77});
}

TEST_F(SheetTransfer, RefusedReadKeepsTheSheetOpenWithTheDatabaseValues) {
    m_sim->SetFault({sim::FaultKind::Refuse, kRead});
    RunSheet([this](CParamSheet& sheet) {
        ASSERT_TRUE(WaitLoaded(sheet));
        // The page shows the database's 77, not the controller's value.
        EXPECT_EQ(Edit(sheet, SheetPage::General, kThrottleStep1Edit)->text(), "77");
        EXPECT_TRUE(Button(sheet, kIdReadFromController)->isEnabled());
    });
    EXPECT_EQ(m_ui.MessageTexts(), (std::vector<std::string>{g_pTextServer->LoadText(10090)}));
    // The database reports its parameters as read although the read was refused.
    EXPECT_TRUE(g_ParamDatabase.AreParametersRead());
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
}

TEST_F(SheetTransfer, DroppedLineDuringTheReadClosesTheSheetAndTellsTheMainWindow) {
    // Parses the simulator's fault text; the line drops during the opening read.
    m_sim->SetFault(*sim::ParseFault("drop-after=5").fault);
    MessageRecorder mainWindow;
    bool sheetShown = false;
    // Passes the recorder's handle as the main window that is to be told of the lost link.
    const int result =
        RunSheet([&sheetShown](CParamSheet&) { sheetShown = true; }, kEditModeChange, mainWindow.Handle());
    EXPECT_EQ(result, QDialog::Accepted);
    // The sheet closed during its opening read, before the callback could run, and still returned
    // Accepted.
    EXPECT_FALSE(sheetShown);
    EXPECT_EQ(m_ui.MessageTexts(), (std::vector<std::string>{g_pTextServer->LoadText(10089)}));
    EXPECT_TRUE(mainWindow.WaitFor(WM_LINK_TERMINATED, std::chrono::seconds(5)));
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
}

// The controller goes while the sheet waits for the user after its read. The box that tells it runs
// its own event loop meanwhile, as a real one does, and the link thread is held after each post: the
// loss is told once, and the link's error is no refused read.
TEST_F(SheetTransfer, LineLostWhileIdleIsToldOnceAndIsNoRefusedRead) {
    ModalBoxUi boxes(200ms);
    MessageRecorder mainWindow;
    const ScopedPostPause held(10ms);
    const int result = RunSheet(
        [&](CParamSheet& sheet) {
            ASSERT_TRUE(WaitLoaded(sheet));
            // Waits for the link to go idle, so the controller vanishes between transfers rather
            // than during the read.
            ASSERT_TRUE(ProcessEventsUntil([] { return g_pComm->IsIdle() == TRUE; }));
            // From here messages go to boxes, so m_ui must stay empty.
            SetUi(&boxes);
            // Destroys the simulated controller while the sheet waits for the user.
            m_sim.reset();
            EXPECT_TRUE(ProcessEventsUntil([&sheet] { return !sheet.isVisible(); }));
        },
        kEditModeChange, mainWindow.Handle());
    // m_ui is put back before the checks.
    SetUi(&m_ui);

    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(m_ui.MessageTexts().empty());
    // 10089 is told once, in the box that ran its own loop.
    EXPECT_EQ(boxes.MessageTexts(), (std::vector<std::string>{g_pTextServer->LoadText(10089)}));
    EXPECT_TRUE(mainWindow.WaitFor(WM_LINK_TERMINATED, std::chrono::seconds(5)));
    EXPECT_EQ(boxes.WaitCursorDepth(), 0);
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
}

TEST_F(SheetTransfer, WriteWithoutLinkOrApplicationIsRefusedWithItsText) {
    RunSheet([this](CParamSheet& sheet) {
        ASSERT_TRUE(WaitLoaded(sheet));
        // Without the controller's application the write is refused with 10071; once the
        // connection is closed, it is refused with 10010.
        g_ControllerAppPresent = FALSE;
        Button(sheet, kIdWriteToController)->click();
        m_comm->CloseConnection();
        Button(sheet, kIdWriteToController)->click();
    });
    EXPECT_EQ(m_ui.MessageTexts(),
              (std::vector<std::string>{g_pTextServer->LoadText(10071), g_pTextServer->LoadText(10010)}));
}

} // namespace

namespace {

TEST_F(SheetTransfer, LanguageGenerationModeNeitherReadsNorValidates) {
    // Switched on before the sheet opens, so the sheet starts in this mode.
    g_LanguageEditMode = TRUE;
    const int result = RunSheet([this](CParamSheet& sheet) {
        for (int id : {kIdReadFromController, kIdWriteToController, kIdLoadFile, kIdSaveFile}) {
            // Every transfer and file button is disabled; only print stays enabled.
            EXPECT_FALSE(Button(sheet, id)->isEnabled()) << id;
        }
        EXPECT_TRUE(Button(sheet, kIdPrint)->isEnabled());
        // OK closes the sheet at once, with no validation holding it open.
        Button(sheet, 1)->click();
        EXPECT_FALSE(sheet.isVisible());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // A version read of the test's own: a request the sheet had started went out before it.
    MessageRecorder window;
    ASSERT_TRUE(m_comm->BuildReadVersion());
    ASSERT_TRUE(m_comm->StartTransfer(window.Handle(), kVersionRead));
    ASSERT_TRUE(window.WaitFor(kVersionRead, std::chrono::seconds(10)));
    m_comm->GetReceivedData(); // taken as a window takes its answer
    for (std::uint8_t service : {kRead, kWrite, kMode}) {
        // The sheet sent no read, write or mode telegram.
        EXPECT_TRUE(Received(service).empty()) << int{service};
    }
    // Nothing was read into the database, and the sheet offered no parameter file.
    EXPECT_FALSE(g_ParamDatabase.AreParametersRead());
    EXPECT_TRUE(m_ui.OpenRequests().empty());
}

} // namespace
