#pragma once
// UI services for tests: records every call and answers from what the test scripted, so no
// modal window ever opens.
#include "UiServices.h"

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

struct MessageBoxCall {
    std::string text;
    std::string caption;
    MsgButtons buttons;
    MsgIcon icon;
    MsgAnswer answer;
};

class ScriptedUiServices : public IUiServices {
  public:
    // Script. Message boxes take the queued answers in order; once the queue is empty they take
    // the default answer, which unless set is the box's first button (Ok, Yes or Retry).
    void QueueAnswer(MsgAnswer answer);
    void SetDefaultAnswer(std::optional<MsgAnswer> answer);
    // File dialogs take the queued names in order (nullopt is Cancel); an empty queue cancels.
    void QueueOpenFileName(std::optional<std::string> path);
    void QueueSaveFileName(std::optional<std::string> path);
    // Printer set-up is accepted unless set otherwise.
    void SetPrinterSetupResult(bool accepted);
    // The print dialog gives a PDF printer writing to `path`; nullopt (the start) cancels it.
    // Defined in the support library with printing (test_support_print).
    void SetPrintToPdf(std::optional<std::string> path);
    // Document launches succeed unless set otherwise.
    void SetLaunchResult(bool started);

    // Record.
    void ClearRecord();
    std::vector<MessageBoxCall> MessageBoxes() const;
    std::vector<std::string> MessageTexts() const;
    std::vector<FileDialogRequest> OpenRequests() const;
    std::vector<FileDialogRequest> SaveRequests() const;
    std::vector<std::string> LaunchedDocuments() const;
    int Beeps() const;
    int WaitCursorDepth() const;
    // Every call in order: "MessageBox: <text>", "OpenFileName", "SaveFileName", "PrinterSetup",
    // "PrintDialog", "Beep", "BeginWaitCursor", "EndWaitCursor", "LaunchDocument: <path>".
    std::vector<std::string> Calls() const;

    MsgAnswer MessageBox(const std::string& text, MsgButtons buttons = MsgButtons::Ok,
                         MsgIcon icon = MsgIcon::None) override;
    std::optional<std::string> OpenFileName(const FileDialogRequest& request) override;
    std::optional<std::string> SaveFileName(const FileDialogRequest& request) override;
    bool PrinterSetup() override;
    std::unique_ptr<QPrinter> PrintDialog() override;
    void Beep() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    bool LaunchDocument(const std::string& path) override;

  private:
    mutable std::mutex m_mutex;
    std::deque<MsgAnswer> m_answers;
    std::optional<MsgAnswer> m_defaultAnswer;
    std::deque<std::optional<std::string>> m_openNames;
    std::deque<std::optional<std::string>> m_saveNames;
    bool m_printerSetupResult = true;
    std::function<std::unique_ptr<QPrinter>()> m_printer;
    bool m_launchResult = true;

    std::vector<MessageBoxCall> m_messageBoxes;
    std::vector<FileDialogRequest> m_openRequests;
    std::vector<FileDialogRequest> m_saveRequests;
    std::vector<std::string> m_launched;
    std::vector<std::string> m_calls;
    int m_beeps = 0;
    int m_waitCursorDepth = 0;
};

// Installs services for its lifetime and then puts back what was installed before.
class ScopedUi {
  public:
    explicit ScopedUi(IUiServices& services) : m_previous(InstalledUi()) { SetUi(&services); }
    ~ScopedUi() { SetUi(m_previous); }
    ScopedUi(const ScopedUi&) = delete;
    ScopedUi& operator=(const ScopedUi&) = delete;

  private:
    IUiServices* m_previous;
};
