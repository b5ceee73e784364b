#pragma once
// The main window: menu bar, toolbar, logo and status bar. Its start-up creates the shared objects
// of the run (database connection, trace writer, link object) and opens the parameter database;
// afterwards it dispatches commands to dialogs and connects and disconnects the controller.
#include "ControllerTransfer.h"
#include "MainCommands.h"
#include "WaitCursorHold.h"
#include "WinTypes.h"

#include <QDialog>
#include <QTimer>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CLedStatusBar;
class CMainToolBar;
struct MenuDef;
class QLabel;
class QMenuBar;
class QVBoxLayout;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Posted by the trace writer's failure sink: wParam and lParam unused, the text is kept.
inline constexpr UINT WM_LOG_FAILURE = 0x8001;

inline constexpr UINT kStatusTimerId = 11;

class CDiagnosisDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CDiagnosisDlg(QWidget* parent = nullptr);
    ~CDiagnosisDlg() override;

    // The start-up, then the modal run unless the start-up ended it: IDOK or IDCANCEL.
    int DoModal();

    void OnCommand(UINT id);
    BOOL LocalizeMenu();
    void OnMenuSelect(UINT item, UINT flags);
    UINT OnSetMessageString(UINT id);
    // What the Write Flash command notes when its dialog has ended: whether a download completed
    // and the dialog's result; the next hardware-description answer acts on both.
    void AfterWriteFlash(BOOL programmed, int result);

    HWND Handle() const { return m_hWnd; }
    CLedStatusBar* StatusBar() const { return m_statusBar; }
    CMainToolBar* ToolBar() const { return m_toolBar; }
    QMenuBar* Menu() const { return m_menu; }
    BOOL IsClosing() const { return m_bClosing; }
    BOOL IsReconnectPending() const { return m_bReconnectPending; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    BOOL OnInitDialog();
    BOOL StartLink();
    void InstallMenu(UINT menuId);
    // Widens the window until the status bar shows the prompt of every command of menu whole, in the
    // language in use.
    void FitPrompts(const MenuDef& menu);
    BOOL CreateStatusBar();
    BOOL InstallAccelerators();
    BOOL OpenDatabaseConnection();
    void CloseDatabaseConnection();
    void EndStart(UINT textId, int code);
    void EndDialog(int code);
    void ShowText(UINT textId);
    void OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    void OnExit();
    void OnSysClose();
    void CloseAfterStopRequest(int code);
    void OnConnectCommand();
    void OnConnect();
    void OnDisconnect();
    // Closes the link at once, without the stop request, and shows the window disconnected.
    void CloseLinkSilently();
    void OnShowParameters();
    void OnChangeParameters();
    void OnInitAngles();
    void OnCurrentValues();
    void OnSetOutputs();
    void OnErrorMemory();
    void OnMisuse();
    void OnReadFlash();
    void OnWriteFlash();
    void StartKelmParameterRead();
    void OnSerialInterface();
    void OnAddress();
    void OnChooseLanguage();
    void OnChoosePrinter();
    void OnSaveLanguage();
    void OnEditStrings();
    void OnAbout();

    // Controller messages.
    BOOL StartReply(UINT doneMsg);
    BOOL MayRequest() const;
    BOOL TakeReply(UINT doneMsg);
    std::vector<BYTE> CopyAnswer(std::size_t capacity);
    void CancelReconnect();
    void OnCommFatalError(WPARAM textId);
    void OnCommNoResponse(WPARAM textId);
    void OnReconnectLater(WPARAM delay);
    void OnReconnectTimer();
    void OnLinkTerminated(WPARAM);
    void OnServiceNotSupported(WPARAM);
    void OnRequestVersion(WPARAM);
    void OnVersionReceived(WPARAM);
    void OnRequestHardwareDescription(WPARAM);
    void OnHardwareDescriptionReceived(WPARAM);
    BOOL AskAfterProgramming();
    void OnStartAngleTransfer(WPARAM);
    void OnAngleTransferDone(TransferResult result);
    void OnCommunicationStopped(WPARAM);
    void OnOpenErrorMemory(WPARAM);
    void OnKelmParametersReceived(TransferResult result);
    void OnLogFailure(WPARAM);

    HWND m_hWnd = 0;
    CMainToolBar* m_toolBar = nullptr;
    QMenuBar* m_menu = nullptr;
    const MenuDef* m_menuDef = nullptr; // the menu installed
    CLedStatusBar* m_statusBar = nullptr;
    QLabel* m_logo = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QTimer m_statusTimer;
    QTimer m_reconnectTimer;
    QString m_databaseConnection;

    BOOL m_bShowVersionBox = TRUE;
    BOOL m_bFlashWritten = FALSE;
    BOOL m_bMisuseAfterFlash = FALSE;
    BOOL m_bSilentDisconnect = FALSE;
    BOOL m_bReconnectPending = FALSE;
    // The message the window waits for from its own transfers; an answer that comes after the
    // window moved on (a stop request, a new connection) is not acted on.
    UINT m_nAwaitedMessage = 0;
    CWaitCursorHold m_requestCursor;
    ControllerTransfer m_transfer;
    CWaitCursorHold m_reconnectCursor;
    BOOL m_bClosing = FALSE;
    BOOL m_bInModalRun = FALSE;
    BOOL m_bAcceleratorsInstalled = FALSE;
    int m_endCode = 0;
    UINT m_nIDTracking = 0;
    UINT m_nIDLastMessage = 0;

    struct LogFailure {
        int textId;
        std::string cause;
    };
    std::mutex m_logFailureMutex;
    std::vector<LogFailure> m_logFailures;
};
