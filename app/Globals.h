#pragma once
// Program-wide settings and state, read and written on the user-interface thread;
// the few that link threads touch are atomics.
#include "WinTypes.h"

#include <atomic>
#include <cstdint>
#include <string>

inline constexpr BYTE kFamilyMor = 0x11;
inline constexpr BYTE kFamilyKelm = 0x22;
inline constexpr BYTE kHardwareAskFamily = 0x33;

// Text settings hold UTF-8; one Windows-1252 character of a stored field takes up to 3 bytes.
inline constexpr int kPortNameSize = 24;
inline constexpr int kLanguageNameSize = 31 * 3 + 1;
inline constexpr int kUserIdSize = 32 * 3 + 1;
inline constexpr int kLastModifiedBySize = 44;

class CTextServer;
class CCommLog;
class CommunicationClass;
class CProgressDlg;
class QSqlDatabase;

extern BYTE g_DeviceFamily;
extern BYTE g_HardwareChoice;
extern BOOL g_LanguageEditMode;
extern char g_PortName[kPortNameSize];
extern int g_UartBase;
extern int g_UartRange;
extern int g_UartIrq;
extern BYTE g_ControllerAddress;
extern char g_LanguageName[kLanguageNameSize];
extern BYTE g_LanguageNumber;
extern BOOL g_LoadAsReference;
extern char g_UserId[kUserIdSize];
extern char g_LastModifiedBy[kLastModifiedBySize];
// The stamps of the last parameter write: seconds since 1970 and the controller's operating seconds.
extern std::uint32_t g_LastModifiedTime;
extern std::atomic<std::uint32_t> g_OperatingSeconds;
extern std::string g_ControllerVersionText;
extern WORD g_KelmVersion;
extern std::atomic<BOOL> g_ControllerAppPresent;
extern std::atomic<BOOL> g_ControllerError;
extern BOOL g_TransferAll;
extern BOOL g_IncludeAngleInit;
extern BOOL g_AngleValuesSaved;
extern BYTE g_OutputKind;
extern BYTE g_OutputCycle;
extern BYTE g_OutputDuty;
extern BYTE g_JointType;
extern std::string g_DriverVersionText;
extern std::string g_BaseDir;
extern int g_IsWin95;
extern int g_IsWin98Me;
extern int g_IsNT4;
extern int g_IsWin2000;
extern int g_IsWinXP;

extern CTextServer* g_pTextServer;
extern CCommLog* g_pCommLog;
extern CommunicationClass* g_pComm;
extern CProgressDlg* g_pProgressDlg;

// Puts every setting back to its start value (tests start each case from here).
void ResetGlobals();
