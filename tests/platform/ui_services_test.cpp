/*
 * Tests the user-interface services and the global Ui() accessor. ScriptedUiServices answers from
 * queued or default results and records every call. ScopedUi installs a service for a scope. With
 * nothing installed, the fallback writes messages to stderr and declines questions. QtUiServices
 * without widgets keeps messages pending and answers each box with its declining button. A shared
 * fixture sets the global caption that every box carries.
 */
#include "QtUiServices.h"
#include "ScriptedUiServices.h"

#include <QPrinter>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The message caption is global state, so each test sets it and clears it afterwards to keep it
// from leaking into other tests.
class CaptionFixture : public ::testing::Test {
  protected:
    void SetUp() override { SetMessageCaption("MOR_COM"); }
    void TearDown() override { SetMessageCaption(""); }
};

using ScriptedUi = CaptionFixture;
using QtUiWithoutWidgets = CaptionFixture;

} // namespace

TEST_F(ScriptedUi, AnswersFromTheQueueThenWithTheDefault) {
    ScriptedUiServices ui;
    // Answers are used first in, first out, one per box, whatever buttons the box shows.
    ui.QueueAnswer(MsgAnswer::No);
    ui.QueueAnswer(MsgAnswer::Cancel);
    EXPECT_EQ(ui.MessageBox("first", MsgButtons::YesNo, MsgIcon::Question), MsgAnswer::No);
    EXPECT_EQ(ui.MessageBox("second", MsgButtons::OkCancel), MsgAnswer::Cancel);
    // Queue empty: the box's first button.
    EXPECT_EQ(ui.MessageBox("third", MsgButtons::YesNoCancel), MsgAnswer::Yes);
    EXPECT_EQ(ui.MessageBox("fourth", MsgButtons::RetryCancel), MsgAnswer::Retry);
    EXPECT_EQ(ui.MessageBox("fifth"), MsgAnswer::Ok);
    // From here on, boxes meeting an empty queue answer No instead of their first button.
    ui.SetDefaultAnswer(MsgAnswer::No);
    EXPECT_EQ(ui.MessageBox("sixth", MsgButtons::YesNo), MsgAnswer::No);

    // Each recorded box keeps its text, the caption current at the time, its buttons, its icon and
    // the answer returned.
    const auto boxes = ui.MessageBoxes();
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_EQ(boxes[0].text, "first");
    EXPECT_EQ(boxes[0].caption, "MOR_COM");
    EXPECT_EQ(boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(boxes[0].icon, MsgIcon::Question);
    EXPECT_EQ(boxes[0].answer, MsgAnswer::No);
    EXPECT_EQ(ui.MessageTexts(),
              (std::vector<std::string>{"first", "second", "third", "fourth", "fifth", "sixth"}));
}

TEST_F(ScriptedUi, RecordsEveryOtherCallAndGivesTheScriptedResults) {
    ScriptedUiServices ui;
    ui.QueueOpenFileName("/tmp/a.par");
    ui.QueueOpenFileName(std::nullopt);
    ui.QueueSaveFileName("/tmp/b.err");
    ui.SetPrinterSetupResult(false);
    ui.SetLaunchResult(false);

    const FileDialogRequest request{"Open", "/tmp", "", "Parameter files (*.par)", "par"};
    EXPECT_EQ(ui.OpenFileName(request), "/tmp/a.par");
    EXPECT_EQ(ui.OpenFileName(request), std::nullopt);
    // The two queued names are used up, so the third call meets an empty queue and returns
    // nullopt.
    EXPECT_EQ(ui.OpenFileName(request), std::nullopt) << "an empty queue cancels";
    EXPECT_EQ(ui.SaveFileName(request), "/tmp/b.err");
    EXPECT_FALSE(ui.PrinterSetup());
    // The scripted print dialog returns no printer until SetPrintToPdf gives it an output file.
    EXPECT_EQ(ui.PrintDialog(), nullptr);
    ui.SetPrintToPdf("/tmp/out.pdf");
    const auto printer = ui.PrintDialog();
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer->outputFileName().toStdString(), "/tmp/out.pdf");
    ui.BeginWaitCursor();
    ui.Beep();
    ui.Beep();
    EXPECT_FALSE(ui.LaunchDocument("/docs/1MORSP.PDF"));
    ui.EndWaitCursor();

    EXPECT_EQ(ui.OpenRequests().size(), 3u);
    EXPECT_EQ(ui.OpenRequests()[0].extension, "par");
    EXPECT_EQ(ui.SaveRequests().size(), 1u);
    EXPECT_EQ(ui.Beeps(), 2);
    // One Begin and one End bring the wait-cursor depth back to zero.
    EXPECT_EQ(ui.WaitCursorDepth(), 0);
    EXPECT_EQ(ui.LaunchedDocuments(), (std::vector<std::string>{"/docs/1MORSP.PDF"}));
    // Calls lists every method in order, and LaunchDocument also records its path.
    EXPECT_EQ(ui.Calls(), (std::vector<std::string>{"OpenFileName", "OpenFileName", "OpenFileName",
                                                    "SaveFileName", "PrinterSetup", "PrintDialog",
                                                    "PrintDialog", "BeginWaitCursor", "Beep", "Beep",
                                                    "LaunchDocument: /docs/1MORSP.PDF", "EndWaitCursor"}));
}

TEST_F(ScriptedUi, InstallsItselfForAScopeAndRestoresWhatWasThere) {
    ScriptedUiServices outer;
    ScriptedUiServices inner;
    {
        const ScopedUi installOuter(outer);
        {
            // The inner install shadows the outer one. Leaving its scope restores outer, and
            // leaving both scopes leaves nothing installed.
            const ScopedUi installInner(inner);
            Ui().MessageBox("to inner");
        }
        Ui().MessageBox("to outer");
    }
    EXPECT_EQ(InstalledUi(), nullptr);
    EXPECT_EQ(inner.MessageTexts(), std::vector<std::string>{"to inner"});
    EXPECT_EQ(outer.MessageTexts(), std::vector<std::string>{"to outer"});
}

TEST_F(CaptionFixture, WithNothingInstalledMessagesGoToStderrAndQuestionsAreDeclined) {
    ASSERT_EQ(InstalledUi(), nullptr);
    ::testing::internal::CaptureStderr();
    // With no service installed, questions get their declining answer: No for YesNo, Cancel for
    // RetryCancel.
    EXPECT_EQ(Ui().MessageBox("Save?\r\nNow", MsgButtons::YesNo), MsgAnswer::No);
    EXPECT_EQ(Ui().MessageBox("Retry?", MsgButtons::RetryCancel), MsgAnswer::Cancel);
    // Each message is written as caption, colon, space and text, with \r\n turned into \n and a
    // newline appended.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "MOR_COM: Save?\nNow\nMOR_COM: Retry?\n");
    EXPECT_EQ(Ui().OpenFileName({}), std::nullopt);
    EXPECT_EQ(Ui().PrintDialog(), nullptr);
    EXPECT_FALSE(Ui().LaunchDocument("/docs/1MORSP.PDF"));
}

TEST_F(QtUiWithoutWidgets, KeepsMessagesAndDeclinesQuestions) {
    QtUiServices ui;
    const std::pair<MsgButtons, MsgAnswer> cases[] = {
        {MsgButtons::Ok, MsgAnswer::Ok},
        {MsgButtons::OkCancel, MsgAnswer::Cancel},
        {MsgButtons::YesNo, MsgAnswer::No},
        {MsgButtons::YesNoCancel, MsgAnswer::Cancel},
        {MsgButtons::RetryCancel, MsgAnswer::Cancel},
    };
    for (const auto& [buttons, answer] : cases) {
        EXPECT_EQ(ui.MessageBox("question", buttons), answer);
    }
    // Every box is kept as a pending message, question or not.
    EXPECT_EQ(ui.PendingMessageCount(), std::size(cases));
    ui.ShowPendingMessages(); // no widgets: nothing can be shown, nothing is lost
    EXPECT_EQ(ui.PendingMessageCount(), std::size(cases));
}

TEST_F(QtUiWithoutWidgets, WritesKeptMessagesInOrderWithTheCaption) {
    QtUiServices ui;
    // Pending messages are written in the order they were posted, each prefixed with the caption,
    // and writing empties the queue.
    ui.MessageBox("Unknown to evaluate operating system!\n Unable to start kelmcom!");
    ui.MessageBox("Could not create the Text Server! \r\n Programm will terminate!");
    std::ostringstream out;
    ui.WritePendingMessages(out);
    EXPECT_EQ(out.str(), "MOR_COM: Unknown to evaluate operating system!\n Unable to start kelmcom!\n"
                         "MOR_COM: Could not create the Text Server! \n Programm will terminate!\n");
    EXPECT_EQ(ui.PendingMessageCount(), 0u);
}

TEST_F(QtUiWithoutWidgets, DialogsCancelAndCursorCallsAreHarmless) {
    QtUiServices ui;
    EXPECT_EQ(ui.OpenFileName({}), std::nullopt);
    EXPECT_EQ(ui.SaveFileName({}), std::nullopt);
    EXPECT_FALSE(ui.PrinterSetup());
    EXPECT_EQ(ui.PrintDialog(), nullptr);
    ui.Beep();
    ui.BeginWaitCursor();
    ui.EndWaitCursor();
    // An extra EndWaitCursor with no matching Begin must not fail.
    ui.EndWaitCursor();
}
