// The flash dialog end to end against the simulated MOR controller: programming an image and reading
// it back, the telegrams on the line, a refused check, a dropped line, refused files and read-back
// failures.
#include "FlashFixture.h"

#include "ControllerTransfer.h"
#include "IntelHex.h"
#include "Messages.h"
#include "ProcessUntil.h"
#include "ScopedPostPause.h"
#include "Telegrams.h"

#include <QDialog>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>

namespace flashtest {
namespace {

constexpr DWORD kArea1 = 0x8000;
constexpr DWORD kArea2 = 0x10000;
constexpr DWORD kArea1Size = 0x40;
constexpr DWORD kArea2Size = 0x20;

// Records of 16 bytes over both areas, the second behind its address jump, and the end record
// with a line end, as the read-back writes them (save the line end after the end record).
std::string ImageText() {
    std::string text;
    for (DWORD address = kArea1; address < kArea1 + kArea1Size + kArea2Size; address += 16) {
        const DWORD at = address < kArea1 + kArea1Size ? address : kArea2 + address - kArea1 - kArea1Size;
        if (at == kArea2) {
            text += HexSegmentLine(at);
        }
        std::vector<BYTE> data;
        for (DWORD i = 0; i < 16; ++i) {
            data.push_back(static_cast<BYTE>((at + i) * 5 + 1));
        }
        text += HexRecordLine(kHexData, static_cast<WORD>(at), data);
    }
    return text + kHexEndRecord + kHexLineEnd;
}

class FlashDialog : public FlashTest {
  protected:
    void SetUp() override {
        FlashTest::SetUp();
        m_Sim->SetFlashAreas({{kArea1, kArea1 + kArea1Size}, {kArea2, kArea2 + kArea2Size}});
    }

    // The controller runs only its boot block, so no angle block is saved first.
    void BootBlockOnly() {
        m_Sim->SetBootBlockMode(true);
        g_ControllerAppPresent = FALSE;
    }

    bool ReconnectRequested() {
        for (const auto& message : m_MainWindow.Messages()) {
            if (message.msg == WM_RECONNECT_LATER) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(FlashDialog, ProgramsAnImageAfterSavingTheAngleBlocksAndReadsItBackEqual) {
    OpenDemoDatabase();
    g_ControllerAppPresent = TRUE;
    const std::string image = ImageText();
    m_Ui.QueueOpenFileName(WriteFile("image.hex", image));

    const DialogRun write = Run(kFlashModeWrite);

    EXPECT_EQ(write.result, QDialog::Accepted);
    EXPECT_TRUE(write.programmed);
    EXPECT_TRUE(g_AngleValuesSaved);
    EXPECT_FALSE(g_ControllerAppPresent);
    EXPECT_TRUE(ShownText(10001));
    const auto reconnect = m_MainWindow.WaitFor(WM_RECONNECT_LATER, 5s);
    ASSERT_TRUE(reconnect);
    EXPECT_EQ(reconnect->wParam, 3000u);
    // The memory areas for the file's check, the angle blocks in their order, then the download and
    // the transfer exit.
    std::vector<std::vector<BYTE>> blocks;
    for (const auto& telegram : TelegramsOf({0xA0})) {
        blocks.push_back({telegram[2], telegram[3]});
    }
    EXPECT_EQ(blocks, (std::vector<std::vector<BYTE>>{{0, 20}, {0, 12}, {0, 60}, {0, 61}}));
    std::vector<std::vector<BYTE>> download = MakeFlashDownload(ReadIntelHex(image)).telegrams;
    download.push_back({0x01, 0x37, 0x38});
    EXPECT_EQ(TelegramsOf({0x34, 0x36, 0x31, 0x37}), download);
    const std::vector<BYTE> services = ServicesOnTheLine();
    ASSERT_GE(services.size(), 6u);
    EXPECT_EQ(services[0], 0x21);
    EXPECT_EQ(std::count(services.begin(), services.end(), 0xA0), 4);
    EXPECT_EQ(services[5], 0x34);
    EXPECT_EQ(services.back(), 0x37);
    const auto flash = m_Sim->FlashAreas();
    const IntelHexRead programmed = ReadIntelHex(image);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(flash[0].bytes[16 * i], programmed.records[i].Data()[0]);
    }

    // The controller restarted into the new program; a new link reads it back.
    Connect();
    m_Ui.ClearRecord();
    const std::string copy = (m_Folder / "copy.hex").string();
    m_Ui.QueueSaveFileName(copy);
    const DialogRun read = Run(kFlashModeRead);

    EXPECT_EQ(read.result, QDialog::Accepted);
    EXPECT_FALSE(read.programmed);
    EXPECT_TRUE(ShownText(10085));
    EXPECT_EQ(ReadFile(copy), image.substr(0, image.size() - 2));
}

TEST_F(FlashDialog, RefusedSegmentCheckIsAnInvalidChecksumAndNeverSuccess) {
    BootBlockOnly();
    m_Sim->SetFault({sim::FaultKind::Refuse, 0x31});
    m_Ui.QueueOpenFileName(WriteFile("image.hex", ImageText()));
    m_Ui.QueueOpenFileName(std::nullopt); // the retry asks for a file; cancelled

    const DialogRun run = Run(kFlashModeWrite);

    EXPECT_EQ(run.result, QDialog::Rejected);
    EXPECT_FALSE(run.programmed);
    EXPECT_TRUE(ShownText(10039)) << ::testing::PrintToString(m_Ui.MessageTexts());
    EXPECT_TRUE(ShownText(10009));
    EXPECT_FALSE(ShownText(10001));
    EXPECT_FALSE(ReconnectRequested());
    const std::vector<BYTE> services = ServicesOnTheLine();
    EXPECT_EQ(std::count(services.begin(), services.end(), 0x31), 1);
    EXPECT_EQ(std::count(services.begin(), services.end(), 0x37), 0);
    EXPECT_EQ(m_Ui.WaitCursorDepth(), 0);
}

// Where the line goes dead: the controller stops at the first request of this service and answers
// nothing more, not even the echo of the link's further attempts.
struct DroppedLine {
    const char* name;
    int mode;
    bool application; // the controller runs its application: the angle blocks are saved first
    BYTE service;
    int result; // a write that had not begun to erase ends as cancelled
};

class FlashDialogDroppedLine : public FlashDialog, public ::testing::WithParamInterface<DroppedLine> {};

// The link thread is held after each message it posts, as on a busy machine: the failure is still
// told once, with the link's text, no retry is offered without a link, and the main window is told.
TEST_P(FlashDialogDroppedLine, IsToldOnceAndEndsTheDialogWithoutSuccess) {
    const DroppedLine& line = GetParam();
    if (line.application) {
        OpenDemoDatabase();
        g_ControllerAppPresent = TRUE;
    } else {
        BootBlockOnly();
    }
    m_Comm->SetMainWindow(m_MainWindow.Handle());
    m_Sim->SetFault({sim::FaultKind::HoldAnswer, line.service});
    if (line.mode == kFlashModeWrite) {
        m_Ui.QueueOpenFileName(WriteFile("image.hex", ImageText()));
    } else {
        m_Ui.QueueSaveFileName((m_Folder / "copy.hex").string());
    }
    const ScopedPostPause held(10ms);

    const DialogRun run = Run(line.mode);

    EXPECT_EQ(run.result, line.result);
    EXPECT_FALSE(run.programmed);
    EXPECT_FALSE(m_Comm->IsConnected());
    EXPECT_EQ(m_Ui.MessageTexts(), std::vector<std::string>{m_Texts.LoadText(10024)});
    EXPECT_TRUE(m_MainWindow.WaitFor(WM_LINK_TERMINATED, 5s));
    EXPECT_FALSE(ReconnectRequested());
    EXPECT_TRUE(TelegramsOf({0x31, 0x37}).empty());
    EXPECT_FALSE(fs::exists(m_Folder / "copy.hex"));
    EXPECT_EQ(m_Ui.WaitCursorDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(Flash, FlashDialogDroppedLine,
                         ::testing::Values(
                             DroppedLine{"Download", kFlashModeWrite, false, 0x36, QDialog::Accepted},
                             DroppedLine{"AngleBlockSave", kFlashModeWrite, true, 0xA0, QDialog::Rejected},
                             DroppedLine{"AreaCheck", kFlashModeWrite, true, 0x21, QDialog::Rejected},
                             DroppedLine{"ReadFlash", kFlashModeRead, false, 0x21, QDialog::Accepted}),
                         [](const auto& info) { return std::string(info.param.name); });

// The Intel HEX file that objcopy makes of `size` bytes placed at `address`.
std::string Objcopy(DWORD address, std::size_t size) {
    QTemporaryDir folder;
    const QString binary = folder.filePath("image.bin");
    const QString hex = folder.filePath("image.hex");
    std::ofstream(binary.toStdString(), std::ios::binary) << std::string(size, '\x5A');
    const int exit = QProcess::execute("objcopy", {"-I", "binary", "-O", "ihex", "--change-addresses",
                                                   QString::number(address), binary, hex});
    EXPECT_EQ(exit, 0) << "objcopy";
    std::ifstream in(hex.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string SixJumps() {
    std::string text;
    for (int i = 0; i < 6; ++i) {
        text += ":0280000011224B\r\n:020000021000EC\r\n";
    }
    return text + kHexEndRecord;
}

struct RefusedFile {
    const char* name;
    std::string (*text)();
    UINT textId;        // shown on its own, or 0
    const char* detail; // in the refusal, or empty
};

class FlashDialogRefusedFile : public FlashDialog, public ::testing::WithParamInterface<RefusedFile> {};

// The controller runs its application, which would have its angle blocks read first: a refused
// file sends nothing at all.
TEST_P(FlashDialogRefusedFile, IsRefusedBeforeAnythingIsSent) {
    OpenDemoDatabase();
    g_ControllerAppPresent = TRUE;
    const RefusedFile& file = GetParam();
    m_Ui.QueueOpenFileName(WriteFile("bad.hex", file.text()));
    m_Ui.QueueOpenFileName(std::nullopt);

    const DialogRun run = Run(kFlashModeWrite);

    EXPECT_EQ(run.result, QDialog::Rejected);
    EXPECT_TRUE(ServicesOnTheLine().empty()) << ::testing::PrintToString(ServicesOnTheLine());
    EXPECT_EQ(m_Ui.OpenRequests().size(), 2u);
    EXPECT_TRUE(g_ControllerAppPresent) << "the controller's program is untouched";
    EXPECT_EQ(m_Ui.WaitCursorDepth(), 0);
    if (file.textId != 0) {
        EXPECT_TRUE(ShownText(file.textId));
    }
    if (*file.detail != '\0') {
        EXPECT_TRUE(ShownText(10007));
        const auto texts = m_Ui.MessageTexts();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
            return t.find(file.detail) != std::string::npos;
        })) << ::testing::PrintToString(texts);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FlashDialogRefusedFile,
    ::testing::Values(
        RefusedFile{"BadChecksum",
                    [] { return std::string(":0280000011224B\r\n:0280000011224C\r\n:00000001FF"); }, 0,
                    "Line 2: the checksum of the line is wrong."},
        RefusedFile{"CutOff", [] { return std::string(":0280000011224B\r\n:028000"); }, 0,
                    "Line 2: the last line has no line end"},
        RefusedFile{"TooManyJumps", SixJumps, 10073, "Line 12: too many address jumps."},
        RefusedFile{"TooLong", [] { return std::string(0x40001, '0'); }, 10004, ""},
        RefusedFile{"Type06",
                    [] { return std::string(":0280000011224B\r\n:020000061122C5\r\n:00000001FF\r\n"); }, 0,
                    "Line 2: the record type cannot be programmed"},
        RefusedFile{"ObjcopyAbove1MiB", [] { return Objcopy(0x108000, 40); }, 0,
                    "Line 1: the record type cannot be programmed"},
        RefusedFile{"OnlyTheEndRecord", [] { return std::string(":00000001FF\r\n"); }, 0,
                    "the file holds no data to program"},
        RefusedFile{"OnlyAJumpAndTheEnd", [] { return std::string(":020000021000EC\r\n:00000001FF\r\n"); }, 0,
                    "the file holds no data to program"},
        RefusedFile{"OutOfAddressOrder",
                    [] { return std::string(":02810000EEFF90\r\n:0280000011224B\r\n:00000001FF"); }, 0,
                    "Line 2: the data are out of address order"},
        RefusedFile{"DuplicatedRecord",
                    [] { return std::string(":0280000011224B\r\n:0280000011224B\r\n:00000001FF"); }, 0,
                    "Line 2: the data repeat addresses"},
        RefusedFile{"GapInASegment",
                    [] { return std::string(":0280000011224B\r\n:02801000EEFF81\r\n:00000001FF"); }, 0,
                    "Line 2: the data leave a gap"}),
    [](const auto& info) { return std::string(info.param.name); });

// Addresses are checked against the areas the controller names; the areas are read for that,
// nothing else goes out.
TEST_F(FlashDialog, FileOutsideTheMemoryAreasIsRefusedBeforeTheErase) {
    OpenDemoDatabase();
    g_ControllerAppPresent = TRUE;
    struct Case {
        DWORD address;
        std::size_t size;
        const char* detail;
    };
    for (const Case& c :
         {Case{0x20000, 16, "Line 2: the data lie outside"}, Case{0x8000, 0x50, "Line 5: the data lie"},
          Case{0x7FF0, 0x20, "Line 1: the data lie"}}) {
        m_Sim->ClearReceived();
        m_Ui.ClearRecord();
        m_Ui.QueueOpenFileName(WriteFile("outside.hex", Objcopy(c.address, c.size)));
        m_Ui.QueueOpenFileName(std::nullopt);

        EXPECT_EQ(Run(kFlashModeWrite).result, QDialog::Rejected);

        EXPECT_EQ(ServicesOnTheLine(), std::vector<BYTE>{0x21}) << c.address;
        EXPECT_TRUE(g_ControllerAppPresent);
        const auto texts = m_Ui.MessageTexts();
        ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
        EXPECT_NE(texts[0].find(c.detail), std::string::npos) << texts[0];
        EXPECT_EQ(m_Ui.WaitCursorDepth(), 0);
    }
    EXPECT_EQ(m_Sim->FlashAreas()[0].bytes[0], static_cast<BYTE>(kArea1 * 7 + 3)) << "not erased";
}

// The write checks the file against the areas and nothing more: areas the read-back could not take,
// or a controller that does not name them, still let a small file program the controller.
TEST_F(FlashDialog, ProgramsWhateverAreasTheControllerNames) {
    BootBlockOnly();
    struct Case {
        const char* name;
        sim::FlashBounds areas;
        bool refuseAreas;
    };
    const Case cases[] = {
        {"more than the read-back's 150,000 bytes", {{kArea1, kArea1 + 0x30000}}, false},
        {"an area above 1 MiB", {{kArea1, kArea1 + kArea1Size}, {0x100000, 0x100100}}, false},
        {"more page ranges than a file may jump", {{kArea1, 0x68000}}, false},
        {"the area request refused", {{kArea1, kArea1 + kArea1Size}}, true},
    };
    for (const Case& c : cases) {
        m_Sim->SetFlashAreas(c.areas);
        if (c.refuseAreas) {
            m_Sim->SetFault({sim::FaultKind::Refuse, 0x21});
        }
        m_Ui.ClearRecord();
        m_Ui.QueueOpenFileName(WriteFile("small.hex", Objcopy(kArea1, kArea1Size)));

        const DialogRun run = Run(kFlashModeWrite);

        EXPECT_TRUE(run.programmed) << c.name << ::testing::PrintToString(m_Ui.MessageTexts());
        EXPECT_FALSE(ShownText(10084)) << c.name;
        m_Sim->ClearFaults();
        Connect();
    }
}

// objcopy's file with line feeds for line ends, blank lines after its end and its start address
// record programs the controller.
TEST_F(FlashDialog, ProgramsAnObjcopyFileWithLineFeedsAndBlankLinesAtTheEnd) {
    BootBlockOnly();
    std::string text;
    for (const char c : Objcopy(kArea1, kArea1Size)) {
        if (c != '\r') {
            text += c;
        }
    }
    ASSERT_NE(text.find(":04000003"), std::string::npos) << text;
    m_Ui.QueueOpenFileName(WriteFile("objcopy.hex", text + "\n\n"));

    const DialogRun run = Run(kFlashModeWrite);

    EXPECT_EQ(run.result, QDialog::Accepted);
    EXPECT_TRUE(run.programmed);
    EXPECT_EQ(m_Sim->FlashAreas()[0].bytes, std::vector<BYTE>(kArea1Size, 0x5A));
}

// A download refused after the erase leaves the controller without its program: the program no
// longer takes it for one that runs its application.
TEST_F(FlashDialog, FailedDownloadLeavesTheApplicationAbsent) {
    OpenDemoDatabase();
    g_ControllerAppPresent = TRUE;
    m_Sim->SetFault({sim::FaultKind::Refuse, 0x36});
    m_Ui.QueueOpenFileName(WriteFile("image.hex", ImageText()));
    m_Ui.QueueAnswer(MsgAnswer::Ok);
    m_Ui.QueueAnswer(MsgAnswer::No); // no retry

    const DialogRun run = Run(kFlashModeWrite);

    EXPECT_EQ(run.result, QDialog::Rejected);
    EXPECT_FALSE(run.programmed);
    EXPECT_FALSE(g_ControllerAppPresent);
    EXPECT_TRUE(ShownText(10009));
    EXPECT_FALSE(ShownText(10001));
    EXPECT_EQ(m_Ui.WaitCursorDepth(), 0);
}

// The angle blocks of the controller's running application, set apart from the database's values.
const std::map<int, sim::Bytes> kControllerAngles{
    {20, {0x10, 0x07}},
    {60, {0x03, 0x00, 0x90, 0x01, 0x00, 0x08, 0x74, 0x0E, 0x33, 0x00, 0x58, 0x02, 0x7E, 0x04}},
    {61, {0x03, 0x00, 0x32, 0x00, 0xFA, 0x00, 0xC2, 0x01, 0x97, 0x00, 0x58, 0x02, 0x1A, 0x04}},
};

// What went out of the angle-block reads (their block numbers) and the download request (0x34).
std::vector<int> SavesAndErase(const std::vector<std::vector<BYTE>>& telegrams) {
    std::vector<int> order;
    for (const auto& telegram : telegrams) {
        order.push_back(telegram[1] == 0x34 ? 0x34 : telegram[2] << 8 | telegram[3]);
    }
    return order;
}

// A refused read of the angle blocks erases nothing; the retry saves them again, whole, before the
// erase, and what it saved goes back to the programmed controller.
TEST_F(FlashDialog, RefusedAngleBlockSaveErasesNothingAndTheRetrySavesThemFirst) {
    OpenDemoDatabase();
    g_ControllerAppPresent = TRUE;
    for (const auto& [block, bytes] : kControllerAngles) {
        m_Sim->SetBlock(block, bytes);
    }
    m_Sim->SetFault({sim::FaultKind::Refuse, 0xA0});
    m_Ui.onMessageBox = [this](const std::string& text) {
        if (text == m_Texts.LoadText(10009)) {
            m_Sim->ClearFaults(); // and Yes
        }
    };
    const std::string file = WriteFile("image.hex", ImageText());
    m_Ui.QueueOpenFileName(file);
    m_Ui.QueueOpenFileName(file);

    const DialogRun run = Run(kFlashModeWrite);

    EXPECT_TRUE(run.programmed);
    EXPECT_EQ(m_Ui.MessageTexts(), (std::vector<std::string>{m_Texts.LoadText(10037), m_Texts.LoadText(10009),
                                                             m_Texts.LoadText(10001)}));
    EXPECT_EQ(SavesAndErase(TelegramsOf({0xA0, 0x34})), (std::vector<int>{20, 20, 12, 60, 61, 0x34}));
    ASSERT_TRUE(g_AngleValuesSaved);

    // The new program starts with blank blocks; the saved values are written back as the main window
    // does it.
    for (const auto& [block, bytes] : kControllerAngles) {
        m_Sim->SetBlock(block, sim::Bytes(bytes.size(), 0));
    }
    Connect();
    ControllerTransfer writeBack;
    std::optional<TransferResult> result;
    writeBack.WriteBlocks(
        {20, 60, 61}, [](int) {}, [&result](TransferResult r) { result = r; });
    ASSERT_TRUE(ProcessUntil([&result] { return result.has_value(); }));
    EXPECT_EQ(*result, TransferResult::Done);
    for (const auto& [block, bytes] : kControllerAngles) {
        EXPECT_EQ(m_Sim->Block(block), bytes) << block;
    }
}

// A controller running its application that does not name its memory areas: the refusal frees the
// link, the angle blocks are saved, then the file is programmed.
TEST_F(FlashDialog, RefusedAreaRequestStillSavesTheAngleBlocksBeforeTheErase) {
    OpenDemoDatabase();
    g_ControllerAppPresent = TRUE;
    m_Sim->SetFault({sim::FaultKind::Refuse, 0x21});
    m_Ui.QueueOpenFileName(WriteFile("small.hex", Objcopy(kArea1, kArea1Size)));

    const DialogRun run = Run(kFlashModeWrite);

    EXPECT_TRUE(run.programmed) << ::testing::PrintToString(m_Ui.MessageTexts());
    EXPECT_TRUE(g_AngleValuesSaved);
    EXPECT_EQ(SavesAndErase(TelegramsOf({0xA0, 0x34})), (std::vector<int>{20, 12, 60, 61, 0x34}));
}

// A block that does not read as the one asked for ends the save, told, with nothing erased; OK then
// ends the dialog.
TEST_F(FlashDialog, UnreadableAngleBlockEndsTheSaveAndErasesNothing) {
    OpenDemoDatabase();
    g_ControllerAppPresent = TRUE;
    m_Sim->SetFault({sim::FaultKind::WrongBlock, 20});
    m_Ui.QueueOpenFileName(WriteFile("image.hex", ImageText()));
    CFlashDlg* shown = nullptr;
    m_Ui.onMessageBox = [this, &shown](const std::string& text) {
        if (text == m_Texts.LoadText(10070)) {
            QTimer::singleShot(0, shown, [shown] { shown->findChild<QPushButton*>("1")->click(); });
        }
    };

    const DialogRun run = Run(kFlashModeWrite, [&shown](CFlashDlg& dialog) { shown = &dialog; });

    EXPECT_EQ(run.result, QDialog::Accepted);
    EXPECT_FALSE(run.programmed);
    EXPECT_EQ(m_Ui.MessageTexts(),
              (std::vector<std::string>{m_Texts.LoadText(10070), m_Texts.LoadText(10016)}));
    EXPECT_EQ(SavesAndErase(TelegramsOf({0xA0, 0x34})), (std::vector<int>{20, 20, 20}));
    EXPECT_FALSE(g_AngleValuesSaved);
    EXPECT_TRUE(g_ControllerAppPresent);
    EXPECT_EQ(m_Sim->FlashAreas()[0].bytes[0], static_cast<BYTE>(kArea1 * 7 + 3)) << "not erased";
    EXPECT_EQ(m_Ui.WaitCursorDepth(), 0);
}

// OK and Yes while the download runs leave the controller without its program, as a failed download
// does.
TEST_F(FlashDialog, InterruptedDownloadLeavesTheApplicationAbsent) {
    OpenDemoDatabase();
    g_ControllerAppPresent = TRUE;
    m_Ui.QueueOpenFileName(WriteFile("image.hex", ImageText()));

    bool clicked = false;
    const DialogRun run = Run(kFlashModeWrite, [this, &clicked](CFlashDlg& dialog) {
        auto* ok = dialog.findChild<QPushButton*>("1");
        // At the first progress of the download, after the erase was answered.
        QObject::connect(dialog.findChild<QProgressBar*>("1006"), &QProgressBar::valueChanged, ok,
                         [this, ok, &clicked] {
                             if (!clicked && !TelegramsOf({0x34}).empty()) {
                                 clicked = true;
                                 ok->click();
                             }
                         });
    });

    ASSERT_TRUE(clicked);

    EXPECT_EQ(run.result, QDialog::Accepted);
    EXPECT_FALSE(run.programmed);
    EXPECT_EQ(m_Ui.MessageTexts(), std::vector<std::string>{m_Texts.LoadText(10016)});
    EXPECT_FALSE(g_ControllerAppPresent);
    EXPECT_TRUE(TelegramsOf({0x37}).empty()) << "no transfer exit";
    EXPECT_EQ(m_Ui.WaitCursorDepth(), 0);
}

TEST_F(FlashDialog, ReadBackRefusesAMemoryMapWithoutAreas) {
    m_Sim->SetFlashAreas({});
    m_Ui.QueueSaveFileName((m_Folder / "copy.hex").string());

    EXPECT_EQ(Run(kFlashModeRead).result, QDialog::Rejected);

    EXPECT_TRUE(ShownText(10084));
    EXPECT_TRUE(TelegramsOf({0x21}).size() == 1u);
    EXPECT_FALSE(fs::exists(m_Folder / "copy.hex"));
}

TEST_F(FlashDialog, ReadBackThatCannotBeWrittenAsksForAnotherFile) {
    m_Sim->SetFlashAreas({{kArea1, kArea1 + 0x20}});
    const std::string copy = (m_Folder / "copy.hex").string();
    m_Ui.QueueSaveFileName((m_Folder / "missing" / "copy.hex").string());
    m_Ui.QueueSaveFileName(copy);

    EXPECT_EQ(Run(kFlashModeRead).result, QDialog::Accepted);

    EXPECT_EQ(m_Ui.SaveRequests().size(), 2u);
    const auto texts = m_Ui.MessageTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("missing"), std::string::npos);
    EXPECT_TRUE(ShownText(10085));
    const IntelHexRead read = ReadIntelHex(ReadFile(copy));
    ASSERT_TRUE(read.Ok());
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.records[0].Address(), kArea1);
    EXPECT_EQ(read.records[1].Data()[15], static_cast<BYTE>((kArea1 + 0x1F) * 7 + 3));
}

TEST_F(FlashDialog, OkInterruptsAReadAfterAskingAndWritesNoFile) {
    m_Sim->SetFlashAreas({{kArea1, kArea1 + 0x8000}});
    m_Ui.QueueSaveFileName((m_Folder / "copy.hex").string());

    const DialogRun run =
        Run(kFlashModeRead, [](CFlashDlg& dialog) { dialog.findChild<QPushButton*>("1")->click(); });

    EXPECT_EQ(run.result, QDialog::Accepted);
    EXPECT_EQ(m_Ui.MessageTexts(), std::vector<std::string>{m_Texts.LoadText(10016)});
    EXPECT_FALSE(fs::exists(m_Folder / "copy.hex"));
    EXPECT_LT(TelegramsOf({0x21}).size(), 10u);
    EXPECT_EQ(m_Ui.WaitCursorDepth(), 0);
}

TEST_F(FlashDialog, WithoutALinkNothingIsAsked) {
    m_Comm->CloseConnection();

    EXPECT_EQ(Run(kFlashModeWrite).result, QDialog::Rejected);

    EXPECT_TRUE(ShownText(10010));
    EXPECT_TRUE(m_Ui.OpenRequests().empty());
}

} // namespace
} // namespace flashtest
