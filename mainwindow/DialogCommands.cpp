// The main window's commands that open the dialogs of the parameter and diagnosis work.
#include "DiagnosisDlg.h"

#include "AngleInitDlg.h"
#include "CommunicationClass.h"
#include "DialogTexts.h"
#include "ErrorMemorySheet.h"
#include "FlashDlg.h"
#include "Globals.h"
#include "LiveValuesEntry.h"
#include "Messages.h"
#include "MisuseSheet.h"
#include "ParamSheet.h"
#include "WindowHandle.h"

namespace {

constexpr UINT kTextErrorMemoryCaption = 10641;

} // namespace

void CDiagnosisDlg::OnShowParameters() {
    if (g_DeviceFamily == kFamilyKelm) {
        StartKelmParameterRead();
        return;
    }
    RunParamSheet(this, m_hWnd);
}

void CDiagnosisDlg::OnChangeParameters() {
    if (g_DeviceFamily == kFamilyKelm) {
        StartKelmParameterRead();
        return;
    }
    RunParamSheet(this, m_hWnd);
    if (!g_LanguageEditMode && g_pComm != nullptr && g_pComm->IsConnected())
        PostMessage(m_hWnd, WM_VERSION_REQUEST, 0, 0);
}

void CDiagnosisDlg::OnInitAngles() {
    RunAngleInitialisation(this);
}

void CDiagnosisDlg::OnCurrentValues() {
    RunCurrentValues(this, m_hWnd);
}

void CDiagnosisDlg::OnSetOutputs() {
    RunSetOutputs(this, m_hWnd);
}

void CDiagnosisDlg::OnErrorMemory() {
    CESPSheet sheet(LoadQText(kTextErrorMemoryCaption), this, 0);
    sheet.exec();
}

void CDiagnosisDlg::OnMisuse() {
    RunMisuseSheet(this);
}

void CDiagnosisDlg::OnReadFlash() {
    CFlashDlg dialog(this, m_hWnd, kFlashModeRead);
    dialog.exec();
}

void CDiagnosisDlg::OnWriteFlash() {
    CFlashDlg dialog(this, m_hWnd, kFlashModeWrite);
    const int result = dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    AfterWriteFlash(dialog.WasProgrammed(), result);
}
