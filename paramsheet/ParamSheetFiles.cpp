// The sheet's commands that work without the controller: parameter files and the printout.
#include "ParamSheet.h"

#include "FileIo.h"
#include "Globals.h"
#include "ParamDatabase.h"
#include "ParamFileCalls.h"
#include "ParamPage.h"
#include "PrintOutput.h"
#include "PrintTarget.h"
#include "ProgressDlg.h"
#include "TextServer.h"
#include "UiServices.h"

#include <QPrinter>

namespace {

// Text ids loaded through the text server: the question whether to scramble the saved file, the
// caption of the progress display, and the question whether the Errors page joins the printout.
constexpr UINT kEncodeText = 10095;
constexpr UINT kTransferDataText = 10640;
constexpr UINT kPrintErrorsText = 10094;
// Empty lines that BuildPrintHeader appends after the header's comment line, so the first report
// starts two blank lines below it.
constexpr int kHeaderEmptyLines = 2;
// The last position posted to the progress display.
constexpr int kProgressDone = 100;

// Save and load both use this request, so both file dialogs offer the same .par files.
FileDialogRequest ParameterFileRequest() {
    FileDialogRequest request;
    request.filter = "Parameter files (*.par)";
    request.extension = "PAR";
    return request;
}

std::string Text(UINT id) {
    return g_pTextServer->LoadText(id);
}

// The progress display closes before a message is shown.
void CloseProgressAndShow(const std::optional<ParameterFileMessage>& message) {
    CProgressDlg::PostPosition(kProgressDone);
    ShowParameterFileMessage(message);
}

} // namespace

// Nothing happens when the user cancels the file dialog; the scramble question defaults to No and
// is asked before the progress display starts.
void CParamSheet::OnSaveParameterFile() {
    const std::optional<std::string> path = Ui().SaveFileName(ParameterFileRequest());
    if (!path) {
        return;
    }
    const BOOL scramble =
        Ui().MessageBox(Text(kEncodeText), MsgButtons::YesNoDefaultNo, MsgIcon::Question) == MsgAnswer::Yes;
    CProgressThread::Start(kTransferDataText);
    std::optional<ParameterFileMessage> message;
    // The pages are validated and stored before the save; when a page refuses, no file is written
    // and the message stays empty, yet the progress display is still closed below.
    if (ValidateAndStorePages()) {
        g_ParamDatabase.SaveParameterFile(*path, scramble, CurrentParameterFileOptions(), &message,
                                          CProgressDlg::PostPosition);
    }
    CloseProgressAndShow(message);
}

// The pages are not validated first, so edits still on the pages are not kept; the wait cursor
// covers only the load itself.
void CParamSheet::OnLoadParameterFile() {
    const std::optional<std::string> path = Ui().OpenFileName(ParameterFileRequest());
    if (!path) {
        return;
    }
    CProgressThread::Start(kTransferDataText);
    Ui().BeginWaitCursor();
    std::optional<ParameterFileMessage> message;
    g_ParamDatabase.LoadParameterFile(*path, g_DeviceFamily, &message, CProgressDlg::PostPosition);
    Ui().EndWaitCursor();
    CloseProgressAndShow(message);
    // The pages reload after the message even when the load failed, so they show whatever the
    // database now holds.
    ReloadAllPages();
}

// The Errors page and the pages of kPrintOrder all come through here; a page the sheet lacks gives
// an empty report rather than a gap in the order.
std::string CParamSheet::PageReport(SheetPage id) const {
    std::string report;
    if (CParamPage* page = Page(id)) {
        static_cast<CParamPageBase*>(page)->AppendReport(report);
    }
    return report;
}

// ChoosePrintTarget edits m_header in place, and a cancel at any of its questions ends the command
// before the wait cursor starts.
void CParamSheet::OnPrint() {
    const std::optional<PrintTarget> target = ChoosePrintTarget(nullptr, m_header);
    if (!target) {
        return;
    }
    Ui().BeginWaitCursor();
    std::vector<std::string> reports;
    for (SheetPage page : kPrintOrder) {
        reports.push_back(PageReport(page));
    }
    if (Ui().MessageBox(Text(kPrintErrorsText), MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes) {
        reports.push_back(PageReport(SheetPage::Errors));
    }
    const std::vector<std::string> sections =
        PrintoutSections(BuildPrintHeader(m_header, kHeaderEmptyLines), reports);
    // When no path is set, ChoosePrintTarget has returned a printer, since it gives nothing back
    // when the printer dialog yields none.
    if (target->path) {
        if (const std::error_code error = WritePrintFile(*target->path, JoinSections(sections))) {
            Ui().MessageBox(FileErrorText(*target->path, error));
        }
    } else if (const PrintResult printed = PrintSections(*target->printer, sections); !printed) {
        Ui().MessageBox(PrintFailureText(*target->printer, printed.fileError));
    }
    Ui().EndWaitCursor();
}
