#pragma once
// Every message box, file dialog, printer dialog, beep, wait cursor and document launch of the
// program goes through this seam; tests install a scripted double.
#include <memory>
#include <optional>
#include <string>

class QPrinter;

// YesNoDefaultNo: Yes and No with No as the default button, for questions that change data.
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoDefaultNo, YesNoCancel, RetryCancel };
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgAnswer { Ok, Cancel, Yes, No, Retry };

struct FileDialogRequest {
    std::string title;
    std::string directory;
    std::string fileName;
    std::string filter;           // "Parameter files (*.par)" style, ";;" between entries
    std::string extension;        // default extension without the dot
    bool confirmOverwrite = true; // a save dialog asks before it names an existing file
};

class IUiServices {
  public:
    virtual ~IUiServices() = default;
    virtual MsgAnswer MessageBox(const std::string& text, MsgButtons buttons = MsgButtons::Ok,
                                 MsgIcon icon = MsgIcon::None) = 0;
    virtual std::optional<std::string> OpenFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> SaveFileName(const FileDialogRequest& request) = 0;
    // Printer set-up (no print-to-file, page range or selection): OK only chooses, and the choice is
    // not kept; false when the user cancels.
    virtual bool PrinterSetup() = 0;
    // The print dialog (all pages; no page range or selection; a PDF file among the printers); the
    // chosen printer, or nullptr when the user cancels.
    virtual std::unique_ptr<QPrinter> PrintDialog() = 0;
    virtual void Beep() = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // Opens a document with the desktop's viewer; false when it cannot be started.
    virtual bool LaunchDocument(const std::string& path) = 0;
};

// The services in force: the installed ones (the program installs its Qt implementation, a test its
// double); with none installed, every message goes to stderr under the caption, every question is
// declined and no dialog opens.
IUiServices& Ui();
// Installs services (not owned); nullptr restores the fallback.
void SetUi(IUiServices* services);
// The installed services, or nullptr.
IUiServices* InstalledUi();
// Caption of every message box (built-in text 57344, set by the application).
void SetMessageCaption(const std::string& caption);
const std::string& MessageCaption();

// The answer of a box that is not shown: the button that declines (Ok, Cancel or No).
MsgAnswer DecliningAnswer(MsgButtons buttons);
// A message text without its Windows line ends.
std::string PlainLines(std::string text);
