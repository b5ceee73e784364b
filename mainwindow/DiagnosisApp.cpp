/*
 * Runs the whole program inside InitInstance: the single-instance claim, the Windows version
 * check, the command line, the configuration file and the text server must succeed in that order
 * before the main window runs modally. The text server is created here and deleted only after the
 * window is destroyed, because the window's destructor still shows texts through g_pTextServer.
 * Every failure returns FALSE after its message box, and so does the normal end.
 */
#include "DiagnosisApp.h"

#include "CommandLine.h"
#include "ConfigFile.h"
#include "DiagnosisDlg.h"
#include "DriverLoading.h"
#include "FixedTexts.h"
#include "Globals.h"
#include "LanguageDialogs.h"
#include "StringTable.h"
#include "TextServer.h"
#include "UiServices.h"

#include <new>

CDiagnosisApp::CDiagnosisApp(std::vector<std::string> args, const QString& instanceFolder)
    : m_args(std::move(args)), m_instance(instanceFolder) {
    m_instance.SetActivateHandler(BringProgramWindowToFront);
}

BOOL CDiagnosisApp::CheckSingleInstance() {
    return m_instance.Claim();
}

BOOL CDiagnosisApp::InitInstance() {
    if (!CheckSingleInstance())
        return FALSE;
    // The caption comes from the built-in texts because the text server does not exist yet at this
    // point.
    SetMessageCaption(BuiltInText(kTextMessageCaption));
    if (DetectWindowsVersion() == 0) {
        Ui().MessageBox(kUnknownOperatingSystem);
        return FALSE;
    }
    // Applied before the configuration is read; g_LanguageEditMode is tested straight after it.
    ApplyCommandLine(m_args);
    if (g_LanguageEditMode)
        Ui().MessageBox(kLanguageGenerationActive);
    bool newConfiguration = false;
    if (!ReadConfigFile(&newConfiguration)) {
        Ui().MessageBox(kConfigFileUnreadable);
        return FALSE;
    }
    // The nothrow form turns an allocation failure into a null pointer, so the message below is
    // shown instead of an exception escaping.
    g_pTextServer = new (std::nothrow) CTextServer();
    if (g_pTextServer == nullptr) {
        Ui().MessageBox(kTextServerNotCreated);
        return FALSE;
    }
    if (!g_LanguageEditMode) {
        // The built-in texts are told once, at the start that makes the configuration; later
        // only a language file that does not load is.
        if (!g_pTextServer->InitLanguage() && (newConfiguration || NamesLanguageFile()))
            Ui().MessageBox(kTextResourcesNotLoaded);
    } else if (!RunLanguageGenerationStart()) {
        // The global is cleared after the delete so that nothing later reads a freed text server
        // through it.
        delete g_pTextServer;
        g_pTextServer = nullptr;
        return FALSE;
    }
    {
        // The inner scope destroys the main window before the text server is freed, since
        // ~CDiagnosisDlg may still call ShowText.
        CDiagnosisDlg mainWindow;
        mainWindow.DoModal();
    }
    g_pTextServer->FreeTexts();
    delete g_pTextServer;
    g_pTextServer = nullptr;
    return FALSE;
}
