/*
 * Holds the storage and start value of every program-wide setting, and ResetGlobals writes those
 * same start values back. A start value changed here has to be changed in ResetGlobals too, or a
 * reset run starts from other values than a fresh program.
 */
#include "Globals.h"

#include <cstring>

BYTE g_DeviceFamily = kFamilyMor;
BYTE g_HardwareChoice = 0;
BOOL g_LanguageEditMode = FALSE;
char g_PortName[kPortNameSize] = "Com1";
int g_UartBase = 0x3F0;
int g_UartRange = 7;
int g_UartIrq = 3;
BYTE g_ControllerAddress = 16;
char g_LanguageName[kLanguageNameSize] = {};
BYTE g_LanguageNumber = 1;
BOOL g_LoadAsReference = FALSE;
char g_UserId[kUserIdSize] = {};
char g_LastModifiedBy[kLastModifiedBySize] = {};
std::uint32_t g_LastModifiedTime = 0;
std::atomic<std::uint32_t> g_OperatingSeconds{0};
std::string g_ControllerVersionText;
WORD g_KelmVersion = 0;
std::atomic<BOOL> g_ControllerAppPresent{FALSE};
std::atomic<BOOL> g_ControllerError{FALSE};
BOOL g_TransferAll = FALSE;
BOOL g_IncludeAngleInit = FALSE;
BOOL g_AngleValuesSaved = FALSE;
BYTE g_OutputKind = 0xFF;
BYTE g_OutputCycle = 0;
BYTE g_OutputDuty = 0;
BYTE g_JointType = 0;
std::string g_DriverVersionText;
std::string g_BaseDir;
int g_IsWin95 = 0;
int g_IsWin98Me = 0;
int g_IsNT4 = 0;
int g_IsWin2000 = 0;
int g_IsWinXP = 0;

// ResetGlobals leaves these four object pointers as they are.
CTextServer* g_pTextServer = nullptr;
CCommLog* g_pCommLog = nullptr;
CommunicationClass* g_pComm = nullptr;
CProgressDlg* g_pProgressDlg = nullptr;

void ResetGlobals() {
    g_DeviceFamily = kFamilyMor;
    g_HardwareChoice = 0;
    g_LanguageEditMode = FALSE;
    // Zeroed before the copy, so the bytes behind "Com1" are zero, as in a freshly started
    // program.
    std::memset(g_PortName, 0, sizeof g_PortName);
    std::strcpy(g_PortName, "Com1");
    g_UartBase = 0x3F0;
    g_UartRange = 7;
    g_UartIrq = 3;
    g_ControllerAddress = 16;
    std::memset(g_LanguageName, 0, sizeof g_LanguageName);
    g_LanguageNumber = 1;
    g_LoadAsReference = FALSE;
    std::memset(g_UserId, 0, sizeof g_UserId);
    std::memset(g_LastModifiedBy, 0, sizeof g_LastModifiedBy);
    g_LastModifiedTime = 0;
    // Assigned through the atomics' own stores, as link threads read these.
    g_OperatingSeconds = 0;
    g_ControllerVersionText.clear();
    g_KelmVersion = 0;
    g_ControllerAppPresent = FALSE;
    g_ControllerError = FALSE;
    g_TransferAll = FALSE;
    g_IncludeAngleInit = FALSE;
    g_AngleValuesSaved = FALSE;
    g_OutputKind = 0xFF;
    g_OutputCycle = 0;
    g_OutputDuty = 0;
    g_JointType = 0;
    g_DriverVersionText.clear();
    g_BaseDir.clear();
    // Clears the platform flags the same way DetectWindowsVersion does before it sets one.
    g_IsWin95 = g_IsWin98Me = g_IsNT4 = g_IsWin2000 = g_IsWinXP = 0;
}
