/*
 * Answers each UI request from what the test queued or set beforehand, and appends the call to a
 * record the test reads afterwards. Every method holds the one mutex, so calls made on other
 * threads do not overlap with the test's reads, and the record getters hand out copies. Queues are
 * consumed front first. An empty answer queue falls back to the default answer or the box's first
 * button, and an empty name queue falls back to Cancel. ClearRecord empties only the record: the
 * script, the printer factory and the wait-cursor depth stay.
 */
#include "ScriptedUiServices.h"

// The complete type only: a printer is deleted through its virtual destructor, made in
// ScriptedPdfPrinter.cpp, so programs without printing need no PrintSupport.
#include <QPrinter>

namespace {

// The answer of a box nobody scripted: YesNo, YesNoDefaultNo and YesNoCancel give Yes, RetryCancel
// gives Retry, and every other button set gives Ok.
MsgAnswer FirstButton(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoDefaultNo:
    case MsgButtons::YesNoCancel:
        return MsgAnswer::Yes;
    case MsgButtons::RetryCancel:
        return MsgAnswer::Retry;
    default:
        return MsgAnswer::Ok;
    }
}

// Removes and returns the front of the queue, or whenEmpty when nothing is queued, so each queued
// entry is used exactly once.
template <typename T> T TakeFront(std::deque<T>& queue, T whenEmpty) {
    if (queue.empty()) {
        return whenEmpty;
    }
    T front = std::move(queue.front());
    queue.pop_front();
    return front;
}

} // namespace

void ScriptedUiServices::QueueAnswer(MsgAnswer answer) {
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
}

void ScriptedUiServices::SetDefaultAnswer(std::optional<MsgAnswer> answer) {
    std::lock_guard lock(m_mutex);
    m_defaultAnswer = answer;
}

void ScriptedUiServices::QueueOpenFileName(std::optional<std::string> path) {
    std::lock_guard lock(m_mutex);
    m_openNames.push_back(std::move(path));
}

void ScriptedUiServices::QueueSaveFileName(std::optional<std::string> path) {
    std::lock_guard lock(m_mutex);
    m_saveNames.push_back(std::move(path));
}

void ScriptedUiServices::SetPrinterSetupResult(bool accepted) {
    std::lock_guard lock(m_mutex);
    m_printerSetupResult = accepted;
}

void ScriptedUiServices::SetLaunchResult(bool started) {
    std::lock_guard lock(m_mutex);
    m_launchResult = started;
}

std::vector<MessageBoxCall> ScriptedUiServices::MessageBoxes() const {
    std::lock_guard lock(m_mutex);
    return m_messageBoxes;
}

// Counts in the record go back to zero too, but the wait-cursor depth is not touched, so a Begin
// before the clear still pairs with an End after it.
void ScriptedUiServices::ClearRecord() {
    std::lock_guard lock(m_mutex);
    m_messageBoxes.clear();
    m_openRequests.clear();
    m_saveRequests.clear();
    m_launched.clear();
    m_calls.clear();
    m_beeps = 0;
}

std::vector<std::string> ScriptedUiServices::MessageTexts() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> texts;
    for (const MessageBoxCall& call : m_messageBoxes) {
        texts.push_back(call.text);
    }
    return texts;
}

std::vector<FileDialogRequest> ScriptedUiServices::OpenRequests() const {
    std::lock_guard lock(m_mutex);
    return m_openRequests;
}

std::vector<FileDialogRequest> ScriptedUiServices::SaveRequests() const {
    std::lock_guard lock(m_mutex);
    return m_saveRequests;
}

std::vector<std::string> ScriptedUiServices::LaunchedDocuments() const {
    std::lock_guard lock(m_mutex);
    return m_launched;
}

int ScriptedUiServices::Beeps() const {
    std::lock_guard lock(m_mutex);
    return m_beeps;
}

int ScriptedUiServices::WaitCursorDepth() const {
    std::lock_guard lock(m_mutex);
    return m_waitCursorDepth;
}

std::vector<std::string> ScriptedUiServices::Calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

// Picks the answer in the order queued, default, first button. With an empty queue and no default,
// a YesNoCancel box answers Yes. The caption is whatever MessageCaption() gives at the time of the
// call.
MsgAnswer ScriptedUiServices::MessageBox(const std::string& text, MsgButtons buttons, MsgIcon icon) {
    std::lock_guard lock(m_mutex);
    const MsgAnswer answer = TakeFront(m_answers, m_defaultAnswer.value_or(FirstButton(buttons)));
    m_messageBoxes.push_back({text, MessageCaption(), buttons, icon, answer});
    m_calls.push_back("MessageBox: " + text);
    return answer;
}

std::optional<std::string> ScriptedUiServices::OpenFileName(const FileDialogRequest& request) {
    std::lock_guard lock(m_mutex);
    m_openRequests.push_back(request);
    m_calls.emplace_back("OpenFileName");
    return TakeFront(m_openNames, std::optional<std::string>());
}

std::optional<std::string> ScriptedUiServices::SaveFileName(const FileDialogRequest& request) {
    std::lock_guard lock(m_mutex);
    m_saveRequests.push_back(request);
    m_calls.emplace_back("SaveFileName");
    return TakeFront(m_saveNames, std::optional<std::string>());
}

bool ScriptedUiServices::PrinterSetup() {
    std::lock_guard lock(m_mutex);
    m_calls.emplace_back("PrinterSetup");
    return m_printerSetupResult;
}

// Without a factory from SetPrintToPdf this acts as a cancelled dialog. The factory runs under the
// lock, and each call builds a new printer.
std::unique_ptr<QPrinter> ScriptedUiServices::PrintDialog() {
    std::lock_guard lock(m_mutex);
    m_calls.emplace_back("PrintDialog");
    if (!m_printer) {
        return nullptr;
    }
    return m_printer();
}

void ScriptedUiServices::Beep() {
    std::lock_guard lock(m_mutex);
    m_calls.emplace_back("Beep");
    ++m_beeps;
}

void ScriptedUiServices::BeginWaitCursor() {
    std::lock_guard lock(m_mutex);
    m_calls.emplace_back("BeginWaitCursor");
    ++m_waitCursorDepth;
}

// A plain counter: more ends than begins leave it negative, and WaitCursorDepth shows that.
void ScriptedUiServices::EndWaitCursor() {
    std::lock_guard lock(m_mutex);
    m_calls.emplace_back("EndWaitCursor");
    --m_waitCursorDepth;
}

bool ScriptedUiServices::LaunchDocument(const std::string& path) {
    std::lock_guard lock(m_mutex);
    m_calls.push_back("LaunchDocument: " + path);
    m_launched.push_back(path);
    return m_launchResult;
}
