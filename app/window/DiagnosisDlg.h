#pragma once
// The main window: menu bar, toolbar, logo and status bar. Its start-up creates the shared objects
// of the run (database connection, trace writer, link object) and opens the parameter database;
// afterwards it dispatches commands to dialogs and connects and disconnects the controller.
#include "MainCommands.h"
#include "WinTypes.h"

#include <QDialog>
#include <QTimer>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CLedStatusBar;
class CMainToolBar;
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

    HWND Handle() const { return m_hWnd; }
    CLedStatusBar* StatusBar() const { return m_statusBar; }
    CMainToolBar* ToolBar() const { return m_toolBar; }
    QMenuBar* Menu() const { return m_menu; }
    BOOL IsClosing() const { return m_bClosing; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    BOOL OnInitDialog();
    BOOL StartLink();
    void InstallMenu(UINT menuId);
    BOOL CreateStatusBar();
    BOOL InstallAccelerators();
    BOOL OpenDatabaseConnection();
    void CloseDatabaseConnection();
    void EndStart(UINT textId, int code);
    void EndDialog(int code);
    void ShowText(UINT textId);
    void OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnLogFailure();

    void OnExit();
    void OnSysClose();
    void CloseAfterStopRequest(int code);
    void OnConnectCommand();
    void OnConnect();
    void OnDisconnect();
    void OnShowParameters();
    void OnChangeParameters();
    void StartKelmParameterRead();
    void OnSerialInterface();
    void OnAddress();
    void OnChooseLanguage();
    void OnChoosePrinter();
    void OnSaveLanguage();
    void OnEditStrings();
    void OnAbout();
    void OnCommunicationStopped();
    void OnLinkTerminated();

    HWND m_hWnd = 0;
    CMainToolBar* m_toolBar = nullptr;
    QMenuBar* m_menu = nullptr;
    CLedStatusBar* m_statusBar = nullptr;
    QLabel* m_logo = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QTimer m_statusTimer;
    QString m_databaseConnection;

    BOOL m_bShowVersionBox = TRUE;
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
