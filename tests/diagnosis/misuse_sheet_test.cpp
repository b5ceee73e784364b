/*
 * Drives the misuse sheet modally against a simulated controller of the Mor family and checks what
 * it reads, shows and sends. Each test builds the sheet and runs it with RunModal while the
 * callback waits on its state; afterwards it checks the message boxes or the counted requests. The
 * delete and reread buttons both being enabled is the sign that reading has finished. Simulator
 * faults and globals set before the sheet is built steer it into a refusal, a silent line, a
 * missing application or language-edit mode.
 */
#include "AngleMisuseFixture.h"
#include "CommunicationClass.h"
#include "MisuseSheet.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Request bytes counted by Count and used to aim simulator faults.
constexpr std::uint8_t kReadLocalId = 0x21;
constexpr std::uint8_t kClearMisuse = 0x3B;
// Text resource ids, compared through LoadText.
constexpr UINT kTextNoMisuse = 10729;
constexpr UINT kTextDeleteAll = 10091;

class MisuseSheetTest : public ControllerDialogTest {
  protected:
    void SetUp() override { Start(sim::Family::Mor); }

    // Both buttons enabled is the tests' sign that every read has been answered.
    static bool ButtonsEnabled(CMisuseSheet& sheet) {
        return Enabled(&sheet, IDC_MISUSE_DELETE) && Enabled(&sheet, IDC_MISUSE_REREAD);
    }
    static bool Checked(QWidget* page, int id) { return Find<QCheckBox>(page, id)->isChecked(); }
    static std::string Value(QWidget* page, int id) {
        return Find<QLineEdit>(page, id)->text().toStdString();
    }
};

TEST_F(MisuseSheetTest, ReadsBothRecordsAndShowsThemOnTheirPages) {
    CMisuseSheet sheet(QString("Misuse pages"), nullptr, 0);
    RunModal(sheet, [&] {
        EXPECT_FALSE(ButtonsEnabled(sheet)) << "disabled while reading";
        ASSERT_TRUE(ProcessUntil([&] { return ButtonsEnabled(sheet); }));
        CMU1Page* first = sheet.FirstPage();
        // The simulator's first record gives 1.00 and 21.33 hours and one occurrence, so the
        // no-misuse text 1914 stays hidden.
        EXPECT_EQ(Value(first, 1889), "1.00");
        EXPECT_EQ(Value(first, 1891), "21.33");
        EXPECT_EQ(Value(first, 1893), "1");
        EXPECT_FALSE(Visible(first, 1914));
        EXPECT_TRUE(Checked(first, 2885) && Checked(first, 2895)) << "service brake, pressure switch 1";
        EXPECT_FALSE(Checked(first, 2894) || Checked(first, 2897) || Checked(first, 2898) ||
                     Checked(first, 1151) || Checked(first, 2896));
        Find<QCheckBox>(first, 2885)->click();
        EXPECT_TRUE(Checked(first, 2885)) << "the user cannot change an indicator";
        CMU2Page* second = sheet.SecondPage();
        EXPECT_EQ(Value(second, 1902), "2.00");
        EXPECT_EQ(Value(second, 1904), "4.00");
        EXPECT_EQ(Value(second, 1906), "3");
        EXPECT_EQ(Value(second, 1287), "-5");
        EXPECT_TRUE(Checked(second, 3912)) << "emergency release button";
        EXPECT_EQ(Text(second, 1899), LoadText(10723));
        EXPECT_EQ(Text(second, 1900), LoadText(10728));
    });
    EXPECT_TRUE(Messages().empty());
}

TEST_F(MisuseSheetTest, DeleteAsksClearsAndReadsBothRecordsAgain) {
    CMisuseSheet sheet(QString("Misuse pages"), nullptr, 0);
    RunModal(sheet, [&] {
        ASSERT_TRUE(ProcessUntil([&] { return ButtonsEnabled(sheet); }));
        // A No answer must leave the records alone and the buttons usable. The received log is
        // cleared afterwards, so the single clear request counted below comes from the Yes.
        m_ui.QueueAnswer(MsgAnswer::No);
        Find<QPushButton>(&sheet, IDC_MISUSE_DELETE)->click();
        EXPECT_EQ(m_ui.MessageBoxes().back().text, LoadText(kTextDeleteAll));
        EXPECT_EQ(m_ui.MessageBoxes().back().buttons, MsgButtons::YesNoDefaultNo);
        EXPECT_TRUE(ButtonsEnabled(sheet));
        m_sim->ClearReceived();
        m_ui.QueueAnswer(MsgAnswer::Yes);
        Find<QPushButton>(&sheet, IDC_MISUSE_DELETE)->click();
        EXPECT_FALSE(ButtonsEnabled(sheet)) << "until the second record has arrived";
        ASSERT_TRUE(ProcessUntil([&] { return ButtonsEnabled(sheet); }));
        EXPECT_EQ(Count(kClearMisuse), 1u);
        // After the clear the simulator holds nine zero bytes for record 1, and the page shows the
        // no-misuse text and zero values.
        EXPECT_EQ(m_sim->MisuseRecord(1), sim::Bytes(9, 0));
        CMU1Page* first = sheet.FirstPage();
        EXPECT_TRUE(Visible(first, 1914));
        EXPECT_EQ(Text(first, 1914), LoadText(kTextNoMisuse));
        EXPECT_EQ(Value(first, 1891), "0.00");
        EXPECT_EQ(Value(sheet.SecondPage(), 1287), "0");
        EXPECT_FALSE(Checked(sheet.SecondPage(), 3912));
    });
}

TEST_F(MisuseSheetTest, RereadFetchesTheNewRecords) {
    CMisuseSheet sheet(QString("Misuse pages"), nullptr, 0);
    RunModal(sheet, [&] {
        ASSERT_TRUE(ProcessUntil([&] { return ButtonsEnabled(sheet); }));
        // Traced: 0x18 is 24 and 24 / 12 = 2.00 first hours; 0x24 is 36 and 36 / 12 = 3.00 last
        // hours; the count is 2, and conditions 0x40 checks box 2896.
        m_sim->SetMisuseRecord(1, {0, 0, 0x18, 0, 0, 0x24, 0, 2, 0x40});
        Find<QPushButton>(&sheet, IDC_MISUSE_REREAD)->click();
        ASSERT_TRUE(ProcessUntil([&] { return Value(sheet.FirstPage(), 1891) == "3.00"; }));
        EXPECT_TRUE(Checked(sheet.FirstPage(), 2896)) << "throttle reduction";
    });
}

TEST_F(MisuseSheetTest, RefusedReadLeavesTheButtonsDisabledWithoutMessage) {
    m_sim->SetFault({sim::FaultKind::Refuse, kReadLocalId});
    CMisuseSheet sheet(QString("Misuse pages"), nullptr, 0);
    RunModal(sheet, [&] {
        ASSERT_TRUE(WaitForTelegrams(kReadLocalId, 1));
        // The link has taken the refusal once it is no longer busy, and posts it before its thread ends.
        ASSERT_TRUE(ProcessUntil([] { return g_pComm->IsBusy() == FALSE; }));
        // Closing the connection ends the link's thread, so the refusal it posted can be delivered
        // to the sheet here.
        g_pComm->CloseConnection();
        ASSERT_TRUE(DeliverPosted());
        EXPECT_FALSE(ButtonsEnabled(sheet));
        EXPECT_TRUE(sheet.isVisible());
    });
    EXPECT_TRUE(Messages().empty());
}

TEST_F(MisuseSheetTest, DroppedLineEndsTheSheetWithItsMessage) {
    // The Silent fault leaves the read unanswered; the sheet ends itself as rejected and shows its
    // own fetch error.
    m_sim->SetFault({sim::FaultKind::Silent, 0});
    CMisuseSheet sheet(QString("Misuse pages"), nullptr, 0);
    const int result = RunModal(sheet, [&] { ProcessUntil([&] { return !sheet.isVisible(); }); });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Error while fetching misuse data!"});
}

TEST_F(MisuseSheetTest, WithoutApplicationTheSheetEnds) {
    // With g_ControllerAppPresent false the sheet rejects itself and shows text 10071.
    g_ControllerAppPresent = FALSE;
    CMisuseSheet sheet(QString("Misuse pages"), nullptr, 0);
    EXPECT_EQ(RunModal(sheet, [&] { ProcessUntil([&] { return !sheet.isVisible(); }); }), QDialog::Rejected);
    EXPECT_EQ(Messages(), std::vector<std::string>{LoadText(10071)});
}

TEST_F(MisuseSheetTest, LanguageModeShowsOnlyTheSecondPageReadsNothingAndEditsItsTexts) {
    g_LanguageEditMode = TRUE;
    CMisuseSheet sheet(QString("Misuse pages"), nullptr, 0);
    RunModal(sheet, [&] {
        EXPECT_EQ(sheet.FirstPage(), nullptr);
        EXPECT_EQ(sheet.findChild<QTabWidget*>()->count(), 1);
        CMU2Page* page = sheet.SecondPage();
        // In language-edit mode, clicking an indicator opens the label editor and disables the
        // box. Pressing on label 1901 commits the editor's text to the box and enables it again.
        QCheckBox* brake = Find<QCheckBox>(page, 3907);
        brake->click();
        EXPECT_FALSE(brake->isEnabled()) << "the indicator rests while its text is edited";
        auto* editor = page->findChild<QLineEdit*>(QString::number(kLabelEditorId));
        ASSERT_NE(editor, nullptr);
        editor->setText("Betriebsbremse");
        QWidget* label = Find<QWidget>(page, 1901);
        QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label, &click);
        EXPECT_TRUE(brake->isEnabled());
        EXPECT_EQ(brake->text().toStdString(), "Betriebsbremse");
        // A read the opening had posted is under way now.
        ASSERT_TRUE(DeliverPosted());
        EXPECT_TRUE(g_pComm->IsIdle()) << "a request is open";
    });
    // No read request reached the simulator during the whole run.
    EXPECT_EQ(Count(kReadLocalId), 0u);
}

} // namespace
