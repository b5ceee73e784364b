/*
 * Keeps the installed user-interface services and a console fallback that prints messages to
 * stderr and declines every question and dialog, along with the message caption and the helpers
 * the fallback uses.
 */
#include "UiServices.h"

// The complete type only, for the fallback's declined print dialog: a printer is deleted through
// its virtual destructor, so the printing library need not be linked.
#include <QPrinter>

#include <atomic>
#include <iostream>

namespace {
// Atomic, so a thread calling Ui() while another installs sees either the old or the new pointer.
std::atomic<IUiServices*> g_installed{nullptr};
std::string g_caption;

class ConsoleUiServices : public IUiServices {
  public:
    MsgAnswer MessageBox(const std::string& text, MsgButtons buttons, MsgIcon) override {
        std::cerr << MessageCaption() << ": " << PlainLines(text) << std::endl;
        return DecliningAnswer(buttons);
    }
    std::optional<std::string> OpenFileName(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> SaveFileName(const FileDialogRequest&) override { return std::nullopt; }
    bool PrinterSetup() override { return false; }
    std::unique_ptr<QPrinter> PrintDialog() override { return nullptr; }
    void Beep() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    bool LaunchDocument(const std::string&) override { return false; }
};

} // namespace

IUiServices& Ui() {
    // Built on first call; an installed object is not owned and must outlive its installation.
    static ConsoleUiServices console;
    IUiServices* installed = g_installed.load();
    return installed != nullptr ? *installed : console;
}

void SetUi(IUiServices* services) {
    g_installed.store(services);
}

IUiServices* InstalledUi() {
    return g_installed.load();
}

void SetMessageCaption(const std::string& caption) {
    g_caption = caption;
}

const std::string& MessageCaption() {
    return g_caption;
}

MsgAnswer DecliningAnswer(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok:
        return MsgAnswer::Ok;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoDefaultNo:
        return MsgAnswer::No;
    // OkCancel, YesNoCancel and RetryCancel decline with Cancel.
    default:
        return MsgAnswer::Cancel;
    }
}

std::string PlainLines(std::string text) {
    // Erasing the \r leaves at on the \n, so the search goes on past it: "a\r\nb" becomes "a\nb";
    // a lone \r stays.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
    }
    return text;
}
