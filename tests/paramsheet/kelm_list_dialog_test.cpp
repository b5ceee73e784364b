// The KELM parameter list against the simulated controller: what it shows, reads and writes, its
// files and its printouts.
#include "KelmEditDlgs.h"
#include "KelmListFixture.h"
#include "PrintOutput.h"
#include "WindowHandle.h"

#include "CommentDlg.h"
#include "PrintToDlg.h"

#include <QComboBox>
#include <QLineEdit>

#include <gmock/gmock.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <numeric>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// 8 × 2 + 5 × 1 = 21, so key 14's byte is at offset 21 of the image.
constexpr std::size_t kKey14Byte = 21; // keys 1 to 8 take two bytes each, 9 to 13 one
constexpr std::size_t kImageSize = 130;

// A file that cannot be opened yields an empty string, because the stream buffer reports end of
// input at once.
std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

bool Contains(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

std::string Message(UINT id) {
    return g_pTextServer->LoadText(id);
}

// Leaving out bytes 4 to 15 gives the checksum without the angle initialisation values; the sum
// wraps to 16 bits, so 0x10005 becomes 0x0005.
WORD Sum(const sim::Bytes& image, bool withAngles) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < image.size(); ++i) {
        if (withAngles || i < 4 || i >= 16) {
            sum += image[i];
        }
    }
    return static_cast<WORD>(sum);
}

class KelmListDialogTest : public KelmListTest {
  protected:
    // Connected, with the image read after the simulator's image was changed by `change`.
    void ConnectAndRead(const std::function<void(sim::Bytes&)>& change = {}) {
        ASSERT_NO_FATAL_FAILURE(Connect());
        sim::Bytes image = m_sim->KelmImage();
        if (change) {
            change(image);
            // The changed image goes to the simulator before ReadImage, so the read fetches it
            // from the controller side.
            ASSERT_TRUE(m_sim->SetKelmImage(image));
        }
        ASSERT_NO_FATAL_FAILURE(ReadImage());
    }

    int Count(const std::string& text) const {
        const auto texts = m_ui.MessageTexts();
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    }

    // Ends the link thread and runs the events until every message it posted, and each one passed
    // on while handling those, has been handled.
    bool LinkMessagesHandled() {
        // Closing the connection first makes the link thread post its final messages before the
        // marker below is queued behind them.
        m_comm->CloseConnection();
        constexpr UINT kMarker = 0x7001;
        QObject receiver;
        int markers = 0;
        HWND handle = 0;
        handle = RegisterWindow(&receiver, [&](UINT msg, WPARAM, LPARAM) {
            // The first marker reposts itself once, so the second one queues behind anything
            // posted while the first round was handled; seeing it means those messages have also
            // run.
            if (msg == kMarker && ++markers == 1) {
                PostMessage(handle, kMarker, 0, 0);
            }
        });
        PostMessage(handle, kMarker, 0, 0);
        const bool handled = EventsUntil([&] { return markers == 2; });
        UnregisterWindow(handle);
        return handled;
    }

    static void SelectKey(QWidget* dialog, int key) {
        QTreeWidget* list = List(dialog);
        const QString name = QString::fromStdString(Message(kKelmNameBase + key));
        // value(0) yields null when the name is not found, which clears the selection instead of
        // picking a wrong row.
        list->setCurrentItem(list->findItems(name, Qt::MatchExactly, 0).value(0));
    }
};

TEST_F(KelmListDialogTest, ClosesAtOnceWithoutALinkOrWithoutTheControllersProgram) {
    // Without a connection, the list refuses to open with message 10010.
    EXPECT_EQ(RunList([](CKelmParameterDlg&) { ADD_FAILURE() << "opened"; }), QDialog::Rejected);
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{Message(10010)});

    ASSERT_NO_FATAL_FAILURE(Connect());
    // Connected, but with the controller program flagged absent, it refuses with message 10071
    // instead; clearing the record keeps the two checks apart.
    g_ControllerAppPresent = FALSE;
    m_ui.ClearRecord();
    EXPECT_EQ(RunList([](CKelmParameterDlg&) { ADD_FAILURE() << "opened"; }), QDialog::Rejected);
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{Message(10071)});
}

TEST_F(KelmListDialogTest, ShowsTheImageReadFromTheController) {
    sim::Bytes image;
    ASSERT_NO_FATAL_FAILURE(ConnectAndRead([&](sim::Bytes& bytes) {
        // The two bytes are read high byte first: 0x01C2 = 450.
        bytes[0] = 0x01; // key 1: 450 mA
        bytes[1] = 0xC2;
        bytes[kKey14Byte] = 25;
        image = bytes;
    }));
    RunList([&](CKelmParameterDlg& dialog) {
        QTreeWidget* list = List(&dialog);
        // 91 parameter rows plus two rows for each of 23 groups, which start with a blank row and
        // a heading, as rows 0 and 1 show.
        EXPECT_EQ(list->topLevelItemCount(), 91 + 2 * 23);
        EXPECT_EQ(list->topLevelItem(0)->text(0), "");
        EXPECT_EQ(list->topLevelItem(1)->text(0), "Valve current (min & max)");
        EXPECT_EQ(list->topLevelItem(2)->text(0), "Valve Current Min:");
        EXPECT_EQ(list->topLevelItem(2)->text(1), "450");
        EXPECT_EQ(list->topLevelItem(2)->text(2), "mA");
        EXPECT_EQ(list->topLevelItem(2)->text(3), "[0....2000]");
        EXPECT_EQ(ValueOf(&dialog, 14), "25");
        EXPECT_EQ(list->headerItem()->text(3), "[Min...Max]");
        EXPECT_EQ(TextOf(&dialog, 1952), "Checksum including angle initialisation values:");
        // Both checksums are recomputed from the image the simulator handed over, so the labels
        // must match the bytes that were actually read.
        EXPECT_EQ(TextOf(&dialog, 1954).toStdString(), FormatChecksum(Sum(image, true)));
        EXPECT_EQ(TextOf(&dialog, 1955).toStdString(), FormatChecksum(Sum(image, false)));
    });
}

TEST_F(KelmListDialogTest, ReadButtonRefillsTheListWithTheControllersValues) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndRead());
    RunList([&](CKelmParameterDlg& dialog) {
        EXPECT_EQ(ValueOf(&dialog, 14), "15");
        sim::Bytes image = m_sim->KelmImage();
        image[kKey14Byte] = 33;
        ASSERT_TRUE(m_sim->SetKelmImage(image));
        // Button 4 starts a read; the refill arrives through posted events, hence the wait instead
        // of an immediate check.
        Click(&dialog, 4);
        EXPECT_TRUE(EventsUntil([&] { return ValueOf(&dialog, 14) == "33"; }));
    });
    EXPECT_TRUE(m_ui.MessageTexts().empty());
}

TEST_F(KelmListDialogTest, AnEditWrittenBackLandsInTheControllersImage) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndRead());
    sim::Bytes expected = m_sim->KelmImage();
    expected[kKey14Byte] = 20; // and the bytes past version 253's parameters as read
    RunList([&](CKelmParameterDlg& dialog) {
        SelectKey(&dialog, 14);
        QTreeWidgetItem* row = List(&dialog)->currentItem();
        const int rowIndex = List(&dialog)->indexOfTopLevelItem(row);
        // The handler is registered before the double click because the edit dialog runs modally
        // inside OnListDoubleClick.
        OnNextDialog<CChangeParamDlg>([](CChangeParamDlg& edit) {
            Find<QLineEdit>(&edit, 1960)->setText("20");
            ClickOk(&edit);
        });
        dialog.OnListDoubleClick();
        EXPECT_EQ(ValueOf(&dialog, 14), "20");
        // The refill after the edit keeps the same row selected.
        EXPECT_EQ(List(&dialog)->indexOfTopLevelItem(List(&dialog)->currentItem()), rowIndex);

        m_sim->ClearReceived();
        m_ui.ClearRecord();
        Click(&dialog, 5);
        const auto writes = [&] {
            const auto received = m_sim->ReceivedTelegrams();
            return std::count_if(received.begin(), received.end(),
                                 [](const auto& t) { return t.service == 0x3D; });
        };
        // The completion refills the list under the wait cursor.
        ASSERT_TRUE(EventsUntil([&] { return Contains(m_ui.Calls(), "EndWaitCursor"); }));
        // 26 writes of five data bytes each cover the 130-byte image.
        EXPECT_EQ(writes(), 26);
    });
    EXPECT_EQ(m_sim->KelmImage(), expected);
    int index = 0;
    for (const auto& frame : m_sim->ReceivedTelegrams()) {
        if (frame.service != 0x3D) {
            continue;
        }
        // Frame layout checked here: byte 3 is the service, byte 4 the frame index, bytes 5 to 9
        // carry five image bytes, and byte 10 is the low byte of the sum of the first ten bytes.
        ASSERT_EQ(frame.bytes.size(), 11u);
        EXPECT_EQ(frame.bytes[3], 0x3D);
        EXPECT_EQ(frame.bytes[4], index);
        EXPECT_EQ(frame.bytes[10], std::accumulate(frame.bytes.begin(), frame.bytes.begin() + 10, 0) & 0xFF);
        EXPECT_TRUE(
            std::equal(frame.bytes.begin() + 5, frame.bytes.begin() + 10, expected.begin() + 5 * index));
        ++index;
    }
    EXPECT_EQ(index, 26);
    EXPECT_TRUE(m_ui.MessageTexts().empty());
}

TEST_F(KelmListDialogTest, ALinkFailureIsToldOnceAndTheListStaysOpen) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndRead());
    const int result = RunList([&](CKelmParameterDlg& dialog) {
        // A silent controller stops answering, so the read runs into the link failure, which must
        // end the connection.
        m_sim->SetFault({sim::FaultKind::Silent, std::nullopt});
        Click(&dialog, 4);
        ASSERT_TRUE(EventsUntil([&] { return Count(Message(10012)) > 0 && !m_comm->IsConnected(); }));
        ASSERT_TRUE(LinkMessagesHandled()) << "the error follows the termination";
        // The failed read leaves the value shown before it.
        EXPECT_EQ(ValueOf(&dialog, 14), "15");
    });
    EXPECT_EQ(result, kStillOpen);
    EXPECT_EQ(Count(Message(10012)), 1);
    // Now the link is down: a read is refused at once.
    m_ui.ClearRecord();
    // With the link down, opening the list again is refused at once.
    RunList([](CKelmParameterDlg&) {});
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{Message(10010)});
}

// The line drops while the list is idle after its own read or write: the link's messages now come to
// the list, which tells the loss once.
class KelmListIdleLinkLoss : public KelmListDialogTest, public ::testing::WithParamInterface<int> {};

TEST_P(KelmListIdleLinkLoss, IsToldOnce) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndRead());
    // Parameterised over the read button (4) and the write button (5).
    const int button = GetParam();
    const int result = RunList([&](CKelmParameterDlg& dialog) {
        m_ui.ClearRecord();
        Click(&dialog, button);
        // Waiting for the refill to finish makes the fault strike while the list is idle, not
        // during its transfer.
        ASSERT_TRUE(EventsUntil([&] { return Contains(m_ui.Calls(), "EndWaitCursor"); })) << "refilled";
        ASSERT_TRUE(m_ui.MessageTexts().empty());
        m_sim->SetFault({sim::FaultKind::Silent, std::nullopt});
        ASSERT_TRUE(EventsUntil([&] { return !m_ui.MessageTexts().empty(); }));
        ASSERT_TRUE(LinkMessagesHandled());
        // After the loss, the read button is enabled again.
        EXPECT_TRUE(Find<QPushButton>(&dialog, 4)->isEnabled());
    });
    EXPECT_EQ(result, kStillOpen);
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{Message(10012)});
}

INSTANTIATE_TEST_SUITE_P(ReadAndWrite, KelmListIdleLinkLoss, ::testing::Values(4, 5));

TEST_F(KelmListDialogTest, TransferButtonsAreOffWhileAReadRuns) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndRead());
    RunList([&](CKelmParameterDlg& dialog) {
        Click(&dialog, 4);
        // While a read runs, read, write, load and save are off; the other buttons checked here
        // stay usable.
        for (int id : {4, 5, 22989, 22990}) {
            EXPECT_FALSE(Find<QPushButton>(&dialog, id)->isEnabled()) << id;
        }
        for (int id : {1, 22987, 8}) {
            EXPECT_TRUE(Find<QPushButton>(&dialog, id)->isEnabled()) << id;
        }
        // Once the read ends, the buttons come back, save among them.
        EXPECT_TRUE(EventsUntil([&] { return Find<QPushButton>(&dialog, 4)->isEnabled(); }));
        EXPECT_TRUE(Find<QPushButton>(&dialog, 22990)->isEnabled());
    });
    EXPECT_TRUE(m_ui.MessageTexts().empty());
}

TEST_F(KelmListDialogTest, ClosingDuringAReadCancelsItAndLeavesTheLinkFree) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndRead());
    m_sim->ClearReceived();
    RunList([&](CKelmParameterDlg& dialog) {
        Click(&dialog, 4);
        // Waiting for the first read frame makes sure the read is on the line before the dialog
        // closes.
        ASSERT_TRUE(m_sim->WaitForTelegram(0x23, 5000ms));
        dialog.accept();
    });
    EXPECT_TRUE(m_comm->IsIdle());
    ASSERT_NO_FATAL_FAILURE(ReadImage());
    // The frame numbers on the line: the cancelled read's first ones, then the next read whole.
    std::vector<int> numbers;
    for (const auto& t : m_sim->ReceivedTelegrams()) {
        if (t.service == 0x23) {
            numbers.push_back(t.bytes.at(4));
        }
    }
    // A whole read is 27 frames numbered 0 to 26; whatever comes before the last 27 belongs to the
    // cancelled read, which must be a proper prefix of that sequence.
    ASSERT_GE(numbers.size(), 27u);
    std::vector<int> whole(27);
    std::iota(whole.begin(), whole.end(), 0);
    const std::vector<int> cancelled(numbers.begin(), numbers.end() - 27);
    EXPECT_EQ(std::vector<int>(numbers.end() - 27, numbers.end()), whole) << "the next read goes out whole";
    EXPECT_LT(cancelled.size(), 27u) << "the cancelled read went no further";
    EXPECT_TRUE(std::equal(cancelled.begin(), cancelled.end(), whole.begin()))
        << testing::PrintToString(numbers);
}

// The controller refuses the read or the write: one message, the list keeps what it showed, the
// controller keeps its image, and the buttons come back for another try.
TEST_F(KelmListDialogTest, ARefusedReadOrWriteIsToldOnceAndChangesNothing) {
    // Each case gives key 14 a new value in the controller, so the retry read visibly changes what
    // the list shows.
    const struct {
        const char* fault;
        int button;
        UINT text;
        BYTE key14; // in the controller's image
    } cases[] = {{"refuse=23", 4, 10035, 33}, {"refuse=3D", 5, 10100, 34}};
    ASSERT_NO_FATAL_FAILURE(ConnectAndRead());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        sim::Bytes changed = m_sim->KelmImage();
        changed[kKey14Byte] = c.key14;
        ASSERT_TRUE(m_sim->SetKelmImage(changed));
        // The fault text is a literal known to parse, so the parsed fault is dereferenced without
        // a check.
        m_sim->SetFault(*sim::ParseFault(c.fault).fault);
        m_ui.ClearRecord();
        RunList([&](CKelmParameterDlg& dialog) {
            const QString shown = ValueOf(&dialog, 14);
            Click(&dialog, c.button);
            ASSERT_TRUE(EventsUntil([&] { return !m_ui.MessageTexts().empty(); }));
            // The refused transfer leaves the shown value alone, and its button is usable again.
            EXPECT_EQ(ValueOf(&dialog, 14), shown);
            EXPECT_TRUE(Find<QPushButton>(&dialog, c.button)->isEnabled());
            // Another try reads the controller's image; whatever the refused transfer still sent
            // was handled before its answer.
            m_sim->ClearFaults();
            Click(&dialog, 4);
            EXPECT_TRUE(EventsUntil([&] { return ValueOf(&dialog, 14) == QString::number(c.key14); }));
        });
        EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{Message(c.text)});
        // A refused write must leave the controller's image exactly as set before it.
        EXPECT_EQ(m_sim->KelmImage(), changed);
    }
}

TEST_F(KelmListDialogTest, DoubleClickOpensTheEditDialogOfTheSelectedParameter) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndRead());
    RunList([&](CKelmParameterDlg& dialog) {
        // With no row selected, the double click gives message 10108 and nothing opens.
        dialog.OnListDoubleClick();
        EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{Message(10108)});
        // Empty and heading rows do nothing (an edit dialog would wait here for ever).
        List(&dialog)->setCurrentItem(List(&dialog)->topLevelItem(0));
        dialog.OnListDoubleClick();
        List(&dialog)->setCurrentItem(List(&dialog)->topLevelItem(1));
        dialog.OnListDoubleClick();
        // Blank and heading rows add no message, so there is still only the one message.
        EXPECT_EQ(m_ui.MessageTexts().size(), 1u);

        std::vector<bool> boxes;
        OnNextDialog<CChangeParamBitsDlg>([&](CChangeParamBitsDlg& edit) {
            for (const BitFlag& flag : kKelmBitFlags) {
                boxes.push_back(Find<QCheckBox>(&edit, flag.controlId)->isChecked());
            }
            ClickOk(&edit);
        });
        SelectKey(&dialog, 42);
        dialog.OnListDoubleClick();
        // The boxes shown match the bits of 0x41, the value stored for key 42.
        EXPECT_EQ(boxes, BitsOf(0x41));

        QStringList entries;
        OnNextDialog<CChangeParamChoiceDlg>([&](CChangeParamChoiceDlg& edit) {
            auto* modes = Find<QComboBox>(&edit, 1965);
            for (int i = 0; i < modes->count(); ++i) {
                entries << modes->itemText(i);
            }
            // The preselected entry comes from key 43's stored value.
            EXPECT_EQ(modes->currentText(), "Analogausgang (EMS3.3)");
            edit.reject();
        });
        SelectKey(&dialog, 43);
        dialog.OnListDoubleClick();
        EXPECT_EQ(entries.size(), 6);
    });
    DescriptionRec description;
    ASSERT_TRUE(g_ParamDatabase.GetDescription(&description, 42));
    EXPECT_EQ(description.P_Dirty, 0) << "OK without a change stores nothing";
    NumValueRec value;
    ASSERT_TRUE(g_ParamDatabase.GetNumValue(42, &value, nullptr));
    // 65 is 0x41: the bit dialog, closed with OK and no change, left the value as it was.
    EXPECT_EQ(value.Val_Data, 65);
}

TEST_F(KelmListDialogTest, SavedParameterFileLoadsBackAndARefusedFileClosesTheList) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndRead());
    const std::string path = Path("kelm.par");
    const std::string junk = Path("junk.par");
    std::ofstream(junk) << "not a parameter file";
    const int result = RunList([&](CKelmParameterDlg& dialog) {
        m_ui.QueueSaveFileName(path);
        // The Yes answer asks for a scrambled file, so the saved bytes must not contain that text
        // in plain form.
        m_ui.QueueAnswer(MsgAnswer::Yes); // scrambled
        Click(&dialog, 22990);
        EXPECT_THAT(FileBytes(path), Not(HasSubstr("Tolmerk")));

        NumValueRec record;
        ASSERT_TRUE(g_ParamDatabase.GetNumValue(14, &record, nullptr));
        // TRUE marks the value as changed, and FillList redraws from the database, so the list
        // shows 40 before the load.
        ASSERT_TRUE(g_ParamDatabase.SetNumValue(14, record.Val_Ref, 40, TRUE));
        dialog.FillList();
        EXPECT_EQ(ValueOf(&dialog, 14), "40");

        m_ui.QueueOpenFileName(path);
        Click(&dialog, 22989);
        // Loading the saved file brings back the 15 that was saved, and the list stays open.
        EXPECT_EQ(ValueOf(&dialog, 14), "15");
        EXPECT_TRUE(dialog.isVisible());

        m_ui.QueueOpenFileName(junk);
        // A file that is not a parameter file gives a message and closes the list, which ends with
        // Accepted.
        Click(&dialog, 22989);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(m_ui.MessageTexts(), (std::vector<std::string>{Message(10095), Message(10064)}));
    const auto saved = m_ui.SaveRequests();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].filter, "Parameter files (*.par)");
    EXPECT_EQ(saved[0].extension, "PAR");
    EXPECT_EQ(saved[0].fileName, "");
    // Every wait cursor that save and load started has been ended.
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
}

// Answers the comment dialog with a chassis number and the print-to dialog with File or Printer.
void AnswerPrintDialogs(bool toFile) {
    OnNextDialog<CCommentDlg>([](CCommentDlg& comment) {
        Find<QLineEdit>(&comment, 1870)->setText("WDB1");
        Find<QLineEdit>(&comment, 1345)->setText("Line 7");
        ClickOk(&comment);
    });
    OnNextDialog<CPrintToDlg>([toFile](CPrintToDlg& printTo) {
        if (toFile) {
            // Box 22988 picks file output; when it is left unchecked, the printout goes to the
            // printer.
            ClickBox(&printTo, 22988);
        }
        ClickOk(&printTo);
    });
}

TEST_F(KelmListDialogTest, PrintsIntoAPrintFile) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndRead());
    // The header's user name comes from g_UserId.
    std::strcpy(g_UserId, "tech");
    const std::string path = Path("list.apf");
    RunList([&](CKelmParameterDlg& dialog) {
        AnswerPrintDialogs(true);
        m_ui.QueueSaveFileName(path);
        Click(&dialog, 22987);
    });
    const std::string bytes = FileBytes(path);
    // The print file uses CRLF line ends throughout and starts with the user header.
    EXPECT_TRUE(bytes.starts_with("Username:  tech  (Admin)\r\nDate:"));
    EXPECT_THAT(bytes, HasSubstr("\r\nChassis no:WDB1\r\nBus description:Line 7\r\nComment:\r\n\r\n"
                                 "Checksum including angle initialisation values: " +
                                 FormatChecksum(g_ParamDatabase.GetImageSum()) + "\r\n"));
    EXPECT_THAT(bytes, HasSubstr("\r\nD\xE4mpfungsbeeinflussung, Damping: 50 % \r\n"));
    EXPECT_TRUE(bytes.ends_with("Bremseingang, Operation mode: 1 -- \r\n"));
    const auto saved = m_ui.SaveRequests();
    ASSERT_EQ(saved.size(), 1u);
    // The proposed name is derived from the current time, computed here in the same way.
    EXPECT_EQ(saved[0].fileName, ProposedPrintFileName(std::time(nullptr)));
    EXPECT_EQ(saved[0].filter, "MOR Parameter-Print Files (*.apf)");
    EXPECT_TRUE(m_ui.MessageTexts().empty());
}

TEST_F(KelmListDialogTest, PrintsOnPagesWithVersionAndPageNumbers) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndRead());
    // The version text must show up on the printed pages.
    g_ControllerVersionText = "KEL253";
    const std::string pdf = Path("list.pdf");
    m_ui.SetPrintToPdf(pdf);
    RunList([&](CKelmParameterDlg& dialog) {
        AnswerPrintDialogs(false);
        Click(&dialog, 22987);
    });
    const std::string text = Path("list.txt");
    // pdftotext turns the PDF into text so that the printed lines can be checked as substrings.
    ASSERT_EQ(std::system(("pdftotext -layout " + pdf + " " + text).c_str()), 0);
    const std::string printed = FileBytes(text);
    EXPECT_THAT(printed, HasSubstr("KEL253"));
    EXPECT_THAT(printed, HasSubstr("Page: 1"));
    EXPECT_THAT(printed, HasSubstr("Page: 2"));
    EXPECT_THAT(printed, HasSubstr("Chassis no:WDB1"));
    EXPECT_THAT(printed, HasSubstr("Valve Current Min: 300 mA"));
    EXPECT_THAT(printed, HasSubstr("Bremseingang, Operation mode: 1 --"));
    // Every parameter line is printed whole on one page.
    for (int key : {1, 30, 50, 91}) {
        EXPECT_THAT(printed, HasSubstr(Message(kKelmNameBase + key))) << key;
    }
}

// A full disk, which the PDF output itself does not notice, is told with its reason.
TEST_F(KelmListDialogTest, PrintoutOnAFullDiskShowsWhy) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndRead());
    // Every write to /dev/full fails with ENOSPC, which the message must name together with the
    // path.
    m_ui.SetPrintToPdf("/dev/full");
    RunList([&](CKelmParameterDlg& dialog) {
        AnswerPrintDialogs(false);
        Click(&dialog, 22987);
    });
    ASSERT_FALSE(m_ui.MessageTexts().empty());
    EXPECT_EQ(m_ui.MessageTexts().back(), "/dev/full: No space left on device");
}

TEST_F(KelmListDialogTest, LanguageModeEditsTheChecksumLabelsAndShowsNoList) {
    // In language edit mode, the list stays empty and labels can be edited instead.
    g_LanguageEditMode = TRUE;
    const int result = RunList([&](CKelmParameterDlg& dialog) {
        EXPECT_EQ(List(&dialog)->topLevelItemCount(), 0);
        EXPECT_EQ(dialog.windowTitle(), "KELM Parameter");
        QLabel* label = Find<QLabel>(&dialog, 1953);
        // A click at (2, 2) inside the label, mapped to dialog coordinates, opens the label editor
        // on it.
        dialog.LabelEditor().OnLButtonDown(label->mapTo(&dialog, QPoint(2, 2)));
        ASSERT_TRUE(dialog.LabelEditor().IsOpen());
        dialog.LabelEditor().Editor()->setText("Checksum without angles:");
        dialog.LabelEditor().CommitLabelEdit();
        EXPECT_EQ(label->text(), "Checksum without angles:");
        EXPECT_EQ(dialog.windowTitle(), "Parameter KELM");
    });
    EXPECT_EQ(result, kStillOpen);
    // Committing stores the new text in the text server under id 13030, and nothing is reported.
    EXPECT_EQ(g_pTextServer->LoadText(13030), "Checksum without angles:");
    EXPECT_TRUE(m_ui.MessageTexts().empty());
}

} // namespace
