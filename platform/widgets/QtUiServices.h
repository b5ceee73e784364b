#pragma once
// The UI services on Qt widgets. A message raised while no widget can be shown (before the
// QApplication exists, or on a thread other than its own) is kept and shown later on the
// user-interface thread; what is still kept when the program ends goes to stderr.
#include "UiServices.h"

#include <iosfwd>
#include <mutex>
#include <vector>

class QtUiServices : public IUiServices {
  public:
    ~QtUiServices() override;

    // A kept message box answers with the button that declines (Ok, Cancel or No).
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

    // Shows the kept messages when widgets can be shown; called once the QApplication exists.
    void ShowPendingMessages();
    // Writes the kept messages, caption first, and forgets them.
    void WritePendingMessages(std::ostream& out);
    std::size_t PendingMessageCount() const;

  private:
    struct Pending {
        std::string text;
        MsgButtons buttons;
        MsgIcon icon;
    };
    mutable std::mutex m_mutex;
    std::vector<Pending> m_pending;
};

// The instance Ui() falls back to.
QtUiServices& QtUi();
