/*
 * Provides the program's UI services on Qt widgets: message boxes, file dialogs, print and
 * printer-setup dialogs, a beep, the wait cursor and opening a document in an external viewer.
 * Each widget call first checks CanShowWidgets, which holds only when a QApplication exists and
 * the caller runs on its thread; when it fails, a dialog gives an empty, false or null result. A
 * message box raised off that thread is stored in m_pending under m_mutex. If a QApplication
 * exists, a queued call to ShowPendingMessages is posted to it so the message shows later on the
 * GUI thread. Messages still stored when the object is destroyed go to stderr.
 */
#include "QtUiServices.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QThread>

#include <iostream>
#include <sys/stat.h>

namespace {

const char* const kDocumentViewer = "xdg-open";
const char* const kPrinterSetupTitle = "Print Setup";
const char* const kPrinterSetupOk = "OK";

// qobject_cast yields nullptr when no application exists or when it is only a QCoreApplication, so
// callers cannot create widgets in either case.
QApplication* GuiApplication() {
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

// Qt widgets may only be created on the GUI thread. Every dialog path checks this first, because a
// widget built on another thread is not allowed.
bool CanShowWidgets() {
    const QApplication* app = GuiApplication();
    return app != nullptr && QThread::currentThread() == app->thread();
}

// activeWindow can be nullptr, and then the dialog opens as a top-level window with no parent.
QWidget* DialogParent() {
    return QApplication::activeWindow();
}

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

// YesNoDefaultNo uses the same buttons as YesNo; ShowMessageBox sets its default button to No. A
// value outside the switch falls back to Ok alone.
QMessageBox::StandardButtons ToQt(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok:
        return QMessageBox::Ok;
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoDefaultNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon ToQt(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::None:
        return QMessageBox::NoIcon;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Any result code not listed here becomes the declining answer for the button set, so a caller
// never gets an answer that the box did not offer.
MsgAnswer FromQt(int clicked, MsgButtons buttons) {
    switch (clicked) {
    case QMessageBox::Ok:
        return MsgAnswer::Ok;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    case QMessageBox::Retry:
        return MsgAnswer::Retry;
    default:
        return DecliningAnswer(buttons);
    }
}

// The caller must already be on the GUI thread, because no check is made here. The caption comes
// from MessageCaption and the text passes through PlainLines.
MsgAnswer ShowMessageBox(const std::string& text, MsgButtons buttons, MsgIcon icon) {
    QMessageBox box(ToQt(icon), ToQt(MessageCaption()), ToQt(PlainLines(text)), ToQt(buttons),
                    DialogParent());
    // Qt's default auto-detection would render text that looks like markup, such as a message
    // containing angle brackets, as rich text.
    box.setTextFormat(Qt::PlainText);
    if (buttons == MsgButtons::YesNoDefaultNo) {
        box.setDefaultButton(QMessageBox::No);
    }
    return FromQt(box.exec(), buttons);
}

// Returns the first selected path. It gives nullopt when widgets cannot be shown, when the dialog
// is cancelled, or when nothing was selected. Open mode accepts only an existing file, while save
// mode accepts any name.
std::optional<std::string> RunFileDialog(const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
    if (!CanShowWidgets()) {
        return std::nullopt;
    }
    QFileDialog dialog(DialogParent(), ToQt(request.title), ToQt(request.directory), ToQt(request.filter));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.extension.empty()) {
        // Qt appends this suffix when the user types a name without an extension.
        dialog.setDefaultSuffix(ToQt(request.extension));
    }
    // The option is the inverse of the request, so confirmOverwrite = true keeps Qt's overwrite
    // prompt.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    if (!request.fileName.empty()) {
        dialog.selectFile(ToQt(request.fileName));
    }
    // The emptiness test must come before constFirst, which needs at least one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst().toStdString();
}

// The print dialog that offers all pages only: no page range, selection or current page. Without the
// page-range option Qt's dialog still shows its range each time it is shown, to be applied by a print
// server; a PDF file ignores it. The printouts print all pages, so the range is hidden once shown.
class AllPagesPrintDialog : public QPrintDialog {
  public:
    // The options are set before the dialog is shown. PassPipesByFileCheck must run after the
    // QPrintDialog base has built its child widgets, because it looks them up.
    AllPagesPrintDialog(QPrinter* printer, bool printToFile) : QPrintDialog(printer, DialogParent()) {
        setOption(QAbstractPrintDialog::PrintToFile, printToFile);
        setOption(QAbstractPrintDialog::PrintSelection, false);
        setOption(QAbstractPrintDialog::PrintPageRange, false);
        setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        PassPipesByFileCheck();
    }

    // The hide must follow the base call, because that call is what shows the range group again.
    // If no child has that object name, nothing is hidden.
    void setVisible(bool visible) override {
        QPrintDialog::setVisible(visible);
        if (visible) {
            if (auto* range = findChild<QWidget*>(kPageRangeGroup)) {
                range->hide();
            }
        }
    }

  private:
    // These are object names of Qt's own print-dialog widgets. When findChild does not find them,
    // the dialog stays as Qt builds it.
    static constexpr const char* kPageRangeGroup = "gbPrintRange";
    static constexpr const char* kFileNameField = "filename";

    // Qt checks the PDF file by opening it for writing, which waits for a reader when it is a pipe
    // that nobody reads. A pipe is taken without that check: the printout's writer tells whether
    // it could be written.
    void PassPipesByFileCheck() {
        // The lambda is connected only when Qt's own field check was disconnected. Otherwise both
        // would run on OK, so the method returns unchanged when a widget is missing or the
        // disconnect fails.
        auto* buttons = findChild<QDialogButtonBox*>();
        auto* fileName = findChild<QLineEdit*>(kFileNameField);
        if (buttons == nullptr || fileName == nullptr ||
            !disconnect(buttons, SIGNAL(accepted()), this, SLOT(_q_checkFields()))) {
            return;
        }
        // A file field that is enabled and names a FIFO is accepted directly. Every other case
        // calls Qt's original private slot by name, so ordinary files still get Qt's check.
        connect(buttons, &QDialogButtonBox::accepted, this, [this, fileName] {
            if (fileName->isEnabled() && IsPipe(fileName->text())) {
                accept();
            } else {
                QMetaObject::invokeMethod(this, "_q_checkFields");
            }
        });
    }

    // stat follows symbolic links, and a path that does not exist gives false. encodeName converts
    // the path to the local file-system encoding.
    static bool IsPipe(const QString& path) {
        struct stat status {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
    }
};

// With printToFile a PDF file is one of the printers, also where no printer queue exists.
std::unique_ptr<QPrinter> RunPrintDialog() {
    // On OK the configured printer is handed to the caller, who owns it and prints with it. Cancel
    // or a missing GUI thread gives nullptr.
    if (!CanShowWidgets()) {
        return nullptr;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    AllPagesPrintDialog dialog(printer.get(), true);
    if (dialog.exec() != QDialog::Accepted) {
        return nullptr;
    }
    return printer;
}

// The print dialog as a set-up dialog: its OK only chooses the printer and its paper, and prints
// nothing.
bool RunPrinterSetup() {
    // printToFile = false leaves out the PDF file choice. The result is true only when the dialog
    // is accepted.
    if (!CanShowWidgets()) {
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    AllPagesPrintDialog dialog(&printer, false);
    dialog.setWindowTitle(QString::fromLatin1(kPrinterSetupTitle));
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) {
            ok->setText(QString::fromLatin1(kPrinterSetupOk));
        }
    }
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

// Runs when the instance from QtUi is destroyed at program exit, so messages that were never shown
// still reach the user.
QtUiServices::~QtUiServices() {
    WritePendingMessages(std::cerr);
}

// Off the GUI thread, the message is copied under the lock and the declining answer is returned at
// once, without waiting for the user. On the GUI thread, earlier stored messages are shown first,
// so the boxes appear in the order they were raised.
MsgAnswer QtUiServices::MessageBox(const std::string& text, MsgButtons buttons, MsgIcon icon) {
    if (!CanShowWidgets()) {
        {
            std::lock_guard lock(m_mutex);
            m_pending.push_back({text, buttons, icon});
        }
        // Without a QApplication nothing is posted. Stored messages then wait for the next
        // MessageBox on the GUI thread, an explicit ShowPendingMessages, or the destructor.
        if (QApplication* app = GuiApplication()) {
            // QueuedConnection makes the lambda run later on the application's thread, where
            // CanShowWidgets passes.
            QMetaObject::invokeMethod(
                app, [this] { ShowPendingMessages(); }, Qt::QueuedConnection);
        }
        return DecliningAnswer(buttons);
    }
    ShowPendingMessages();
    return ShowMessageBox(text, buttons, icon);
}

// The list is taken by swapping under the lock and shown outside it. A message raised from another
// thread while a modal box runs therefore does not block, and it lands in m_pending for a later
// call. Answers to stored boxes are discarded.
void QtUiServices::ShowPendingMessages() {
    if (!CanShowWidgets()) {
        return;
    }
    std::vector<Pending> pending;
    {
        std::lock_guard lock(m_mutex);
        pending.swap(m_pending);
    }
    for (const Pending& message : pending) {
        ShowMessageBox(message.text, message.buttons, message.icon);
    }
}

// Each message becomes one line of the form "caption: text". The swap empties m_pending, so a
// second call writes nothing.
void QtUiServices::WritePendingMessages(std::ostream& out) {
    std::vector<Pending> pending;
    {
        std::lock_guard lock(m_mutex);
        pending.swap(m_pending);
    }
    for (const Pending& message : pending) {
        out << MessageCaption() << ": " << PlainLines(message.text) << '\n';
    }
    out.flush();
}

std::size_t QtUiServices::PendingMessageCount() const {
    std::lock_guard lock(m_mutex);
    return m_pending.size();
}

std::optional<std::string> QtUiServices::OpenFileName(const FileDialogRequest& request) {
    return RunFileDialog(request, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtUiServices::SaveFileName(const FileDialogRequest& request) {
    return RunFileDialog(request, QFileDialog::AcceptSave);
}

bool QtUiServices::PrinterSetup() {
    return RunPrinterSetup();
}

std::unique_ptr<QPrinter> QtUiServices::PrintDialog() {
    return RunPrintDialog();
}

void QtUiServices::Beep() {
    if (CanShowWidgets()) {
        QApplication::beep();
    }
}

// Qt stacks override cursors, so each Begin needs exactly one End.
void QtUiServices::BeginWaitCursor() {
    if (CanShowWidgets()) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
}

// The null check stops an End without a matching Begin from popping a cursor that is not there.
void QtUiServices::EndWaitCursor() {
    if (CanShowWidgets() && QApplication::overrideCursor() != nullptr) {
        QApplication::restoreOverrideCursor();
    }
}

// The result only says whether the viewer process started, not whether it opened the document.
// QFileInfo resolves a relative path against the current working directory.
bool QtUiServices::LaunchDocument(const std::string& path) {
    // An absolute path never reads as an option of the viewer.
    const QString document = QFileInfo(ToQt(path)).absoluteFilePath();
    return QProcess::startDetached(QString::fromLatin1(kDocumentViewer), {document});
}

// The function-local static is built on the first call, and that initialisation is thread-safe. It
// is destroyed at exit, which writes any remaining messages.
QtUiServices& QtUi() {
    static QtUiServices services;
    return services;
}
