#include "UiServices.h"

#include "QtUiServices.h"

#include <atomic>

namespace {
std::atomic<IUiServices*> g_installed{nullptr};
std::string g_caption;
} // namespace

IUiServices& Ui() {
    IUiServices* installed = g_installed.load();
    return installed != nullptr ? *installed : QtUi();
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
