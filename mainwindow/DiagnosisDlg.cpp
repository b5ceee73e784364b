/*
 * Builds and runs the main window: the start-up that opens the database, the driver, the log and
 * the link, the menu and accelerator set-up, the status-bar prompts, command dispatch, connect and
 * disconnect, and the orderly close. DoModal runs OnInitDialog before exec, so a failed start only
 * records its end code in m_endCode, while during exec EndDialog calls done. Menu actions, toolbar
 * buttons and accelerators all end in OnCommand, which drops every command once m_bClosing is set.
 * g_pComm lives from StartLink until the destructor, and a disconnect sends a stop request unless
 * m_bSilentDisconnect is set.
 */
#include "DiagnosisDlg.h"

#include "DampingPages.h"
#include "IoPages.h"

#include "AboutDlg.h"
#include "Accelerators.h"
#include "CommLog.h"
#include "Commands.h"
#include "DialogBase.h"
#include "CommunicationClass.h"
#include "ConfigFile.h"
#include "DelayClock.h"
#include "DriverLoading.h"
#include "Globals.h"
#include "LanguageDialogs.h"
#include "LedStatusBar.h"
#include "MainToolBar.h"
#include "Menus.h"
#include "Messages.h"
#include "ParamDatabase.h"
#include "Pictures.h"
#include "SelectPortDlg.h"
#include "SettingsDialogs.h"
#include "StringTable.h"
#include "TextServer.h"
#include "UiServices.h"
#include "WindowHandle.h"
#include "WindowWait.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSqlDatabase>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace {

using namespace std::chrono_literals;

// Waited without user input after the parameter database opens and before StartLink creates the
// link object.
constexpr auto kSettleTime = 1000ms;      // before the link object is created
// The close waits this long for the stop request and then ends the dialog whether or not an answer
// came.
constexpr auto kStopRequestTime = 2000ms; // for the stop request at exit
// Period of the status bar's blink toggle, started only at the end of a full start.
constexpr auto kStatusPeriod = 1000ms;
// Plain pixels, unlike the About box's template, which is converted from dialog units.
constexpr QSize kTemplateSize{560, 340};

// Menu-select flags: the menu closed; popups, separators and menu breaks.
constexpr UINT kMenuClosed = 0xFFFF;
constexpr UINT kMenuNoPrompt = 0x870;
constexpr UINT kMenuPopup = 0x10;
constexpr UINT kFirstSystemCommand = 0xF000;
constexpr UINT kEndSystemCommands = 0xF1F0;
constexpr UINT kSystemCommandPrompts = 0xEF00;

constexpr UINT kTextDriverReleaseFailed = 10019;
constexpr UINT kTextDriverLoadFailed = 10020;
constexpr UINT kTextNoResponse = 10027;
constexpr UINT kTextConfigNotSaved = 10049;
constexpr UINT kTextAcceleratorsFailed = 10055;
constexpr UINT kTextMenuTextsFailed = 10056;
constexpr UINT kTextDatabaseFailed = 10059;
constexpr UINT kTextSelectFamily = 10107;

// Holds an action's command id so LocalizeMenu can find the item whatever its current text.
const char* const kCommandProperty = "command";
// Marks actions that exist only for language editing; LocalizeMenu removes them outside that mode,
// separators included.
const char* const kLanguageEditProperty = "languageEdit";
const char* const kDatabaseConnection = "kelmcom main window";
const char* const kOdbcDriver = "QODBC";

QString Text(UINT id) {
    return QString::fromStdString(g_pTextServer->LoadText(id));
}

// The prompt of a menu command: the language's text of a language id, else the built-in text (the
// text server has none for ids above its range); empty without a built-in text.
std::string PromptText(UINT id) {
    if (!g_pTextServer->HasResourceText(id)) {
        return {};
    }
    return IsLanguageId(id) ? g_pTextServer->LoadText(id) : BuiltInText(id);
}

} // namespace

CDiagnosisDlg::CDiagnosisDlg(QWidget* parent) : QDialog(parent) {
    // The globals outlive the window, so a new window starts from the same disconnected values
    // that OnDisconnect stores.
    g_OutputKind = 0xFF;
    g_ControllerAppPresent = FALSE;
    g_pComm = nullptr;
    RegisterIoPages();
    RegisterDampingPages();

    setObjectName(QString::number(IDD_MAIN_WINDOW));
    setMinimumSize(kTemplateSize);
    m_logo = new QLabel(this);
    m_logo->setObjectName(QString::number(IDC_MAIN_LOGO));
    m_logo->setAlignment(Qt::AlignCenter);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_logo, 1);

    // m_statusBar is created only in OnInitDialog, and this timer is started only at the end of a
    // full start, so the lambda never sees a null status bar.
    connect(&m_statusTimer, &QTimer::timeout, this, [this] { m_statusBar->ToggleBlink(); });
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &CDiagnosisDlg::OnReconnectTimer);
    // Messages posted to this handle are dispatched to OnMessage; m_transfer and the log's failure
    // sink report through the same handle.
    m_hWnd = RegisterWindow(
        this, [this](UINT msg, WPARAM wParam, LPARAM lParam) { OnMessage(msg, wParam, lParam); });
    m_transfer.SetOwner(m_hWnd);
    // An application-wide filter lets accelerators work whichever child widget has focus;
    // eventFilter keeps to widgets inside this window.
    qApp->installEventFilter(this);
}

CDiagnosisDlg::~CDiagnosisDlg() {
    // The filter is removed first so that no key event reaches the window while it is being torn
    // down.
    qApp->removeEventFilter(this);
    CloseDatabaseConnection();
    if (g_pComm != nullptr) {
        // The link is closed before it is deleted, and both happen before the driver is released
        // below.
        g_pComm->CloseConnection();
        delete g_pComm;
        g_pComm = nullptr;
    }
    // A failed driver release is shown through ShowText, which is why the application frees the
    // text server only after this destructor has run.
    if (!ReleaseWinRT(0))
        ShowText(kTextDriverReleaseFailed);
    if (g_pCommLog != nullptr) {
        g_pCommLog->FlushLog();
        delete g_pCommLog;
        g_pCommLog = nullptr;
    }
    UnregisterWindow(m_hWnd);
}

int CDiagnosisDlg::DoModal() {
    // A failed start returns the code EndDialog stored and never shows the window.
    if (!OnInitDialog())
        return m_endCode;
    // m_bInModalRun tells EndDialog whether done can end exec or whether the code has to be kept
    // for DoModal.
    m_bInModalRun = TRUE;
    const int code = exec();
    m_bInModalRun = FALSE;
    return code;
}

BOOL CDiagnosisDlg::OnInitDialog() {
    CreateStatusBar();
    setWindowIcon(LoadAppIcon());
    // The About box runs modally and closes itself on its timer, so the start pauses here until it
    // goes.
    CAboutDlg().exec();
    setWindowTitle(QString::fromUtf8(BuiltInText(kTextMainWindowTitle)));
    m_logo->setPixmap(LoadPicture(g_IsWin2000 || g_IsWinXP ? IDB_LOGO_MAIN : IDB_LOGO_MAIN_CLASSIC));

    m_toolBar = new CMainToolBar(this);
    m_toolBar->Create();
    m_layout->insertWidget(0, m_toolBar);
    // The toolbar starts in the disconnected state; OnConnect switches it once a link is
    // established.
    m_toolBar->CheckButton(ID_TOOL_DISCONNECT, TRUE);
    connect(m_toolBar, &CMainToolBar::CommandTriggered, this, &CDiagnosisDlg::OnCommand);

    // Without this ODBC connection the start ends with IDCANCEL before the driver is touched.
    if (!OpenDatabaseConnection()) {
        EndStart(kTextDatabaseFailed, IDCANCEL);
        return FALSE;
    }
    // Language editing needs no driver, log or link: it installs IDR_MENU_MOR, reports failures
    // only as messages, and returns before the status timer starts.
    if (g_LanguageEditMode) {
        // Read-only, so that the parameter pages load and their labels can be edited in place.
        g_ParamDatabase.Open();
        InstallMenu(IDR_MENU_MOR);
        if (!InstallAccelerators())
            ShowText(kTextAcceleratorsFailed);
        if (!LocalizeMenu())
            ShowText(kTextMenuTextsFailed);
        return TRUE;
    }
    // Only a return of 1 counts as loaded; otherwise the port selection dialog is shown and the
    // run ends with IDOK.
    if (LoadWinDriver() != 1) {
        ShowText(kTextDriverLoadFailed);
        CSelectPortDlg(nullptr).exec();
        EndDialog(IDOK);
        return FALSE;
    }
    g_pCommLog = new CCommLog();
    // The sink does not show a box itself: it queues under m_logFailureMutex and posts
    // WM_LOG_FAILURE, and OnLogFailure shows the queued entries later.
    g_pCommLog->SetFailureSink([this, hwnd = m_hWnd](int textId, std::string cause) {
        {
            std::lock_guard lock(m_logFailureMutex);
            m_logFailures.push_back({textId, std::move(cause)});
        }
        PostMessage(hwnd, WM_LOG_FAILURE, 0, 0);
    });
    // The device family is asked for only when the configuration leaves it open; a cancelled
    // choice ends the start, and a failed save of the choice is only reported.
    if (g_HardwareChoice == kHardwareAskFamily) {
        if (CHardwareSelectDlg(nullptr).exec() != QDialog::Accepted) {
            EndStart(kTextSelectFamily, IDOK);
            return FALSE;
        }
        if (!WriteConfigFile())
            ShowText(kTextConfigNotSaved);
    }
    if (!g_ParamDatabase.Open()) {
        EndStart(kTextDatabaseFailed, IDCANCEL);
        return FALSE;
    }
    WaitWithoutUserInput(kSettleTime);
    if (!StartLink())
        return FALSE;
    // The menu follows the family now known, and only the non-kFamilyKelm menu is localized.
    InstallMenu(g_DeviceFamily == kFamilyKelm ? IDR_MENU_KELM : IDR_MENU_MOR);
    if (!InstallAccelerators())
        ShowText(kTextAcceleratorsFailed);
    if (g_DeviceFamily != kFamilyKelm && !LocalizeMenu())
        ShowText(kTextMenuTextsFailed);
    StartTimer(m_statusTimer, kStatusPeriod);
    return TRUE;
}

BOOL CDiagnosisDlg::StartLink() {
    // g_pComm is assigned before OpenDriver, so even a link object that fails to open is closed
    // and deleted by the destructor.
    g_pComm = new CommunicationClass();
    if (!g_pComm->OpenDriver()) {
        ShowText(kTextDriverLoadFailed);
        CSelectPortDlg(nullptr).exec();
        EndDialog(IDOK);
        return FALSE;
    }
    g_pComm->SetMainWindow(m_hWnd);
    return TRUE;
}

BOOL CDiagnosisDlg::CreateStatusBar() {
    m_statusBar = new CLedStatusBar(this);
    m_layout->addWidget(m_statusBar);
    m_statusBar->show();
    return TRUE;
}

// Builds the menu bar from the MenuDef table: each item becomes an action with its command id as
// both object name and property, runs OnCommand when triggered, and reports hovering to
// OnMenuSelect for the status-bar prompt.
void CDiagnosisDlg::InstallMenu(UINT menuId) {
    const MenuDef* def = FindMenu(menuId);
    m_menu = new QMenuBar(this);
    m_menu->setObjectName(QString::number(menuId));
    for (const MenuPopupDef& popup : def->popups) {
        QMenu* menu = m_menu->addMenu(QString::fromUtf8(popup.text));
        // Closing a popup sends kMenuClosed, which puts the prompt back to the idle message.
        connect(menu, &QMenu::aboutToHide, this, [this] { OnMenuSelect(0, kMenuClosed); });
        for (const MenuItemDef& item : popup.items) {
            QAction* action =
                item.command == 0 ? menu->addSeparator() : menu->addAction(QString::fromUtf8(item.text));
            // Separators get the property too, so language-edit separators are removed with their
            // items.
            action->setProperty(kLanguageEditProperty, item.show == MenuShow::LanguageEditOnly);
            if (item.command == 0)
                continue;
            action->setObjectName(QString::number(item.command));
            action->setProperty(kCommandProperty, item.command);
            connect(action, &QAction::triggered, this,
                    [this, command = item.command] { OnCommand(command); });
            connect(action, &QAction::hovered, this,
                    [this, command = item.command] { OnMenuSelect(command, 0); });
        }
    }
    // Hovering a top-level entry that has a submenu sends kMenuPopup; 0x10 lies inside the
    // kMenuNoPrompt mask, so only the tracked id is cleared.
    connect(m_menu, &QMenuBar::hovered, this, [this](QAction* action) {
        if (action->menu() != nullptr)
            OnMenuSelect(0, kMenuPopup);
    });
    m_layout->setMenuBar(m_menu);
    // Kept so that FitPrompts can run again after a language change.
    m_menuDef = def;
    FitPrompts(*def);
}

// Starts from the current width, takes the widest prompt of any command, and then caps the result
// at the screen's available width less the frame.
void CDiagnosisDlg::FitPrompts(const MenuDef& menu) {
    int width = this->width();
    for (const MenuPopupDef& popup : menu.popups) {
        for (const MenuItemDef& item : popup.items) {
            if (item.command != 0) {
                width = std::max(
                    width, m_statusBar->WidthForPrompt(QString::fromStdString(PromptText(item.command))));
            }
        }
    }
    // The window keeps within its screen; grown after a language change, it stays on it.
    const QRect area = screen()->availableGeometry();
    // With a 1920-pixel area and a frame 16 pixels wider than the client, the client width is at
    // most 1904.
    resize(std::min(width, area.width() - (frameGeometry().width() - this->width())), height());
    if (isVisible())
        move(FrameTopLeftWithin(frameGeometry(), area));
}

BOOL CDiagnosisDlg::InstallAccelerators() {
    // Nothing is registered with Qt: the flag only lets eventFilter look keys up in
    // MainAccelerators.
    m_bAcceleratorsInstalled = !MainAccelerators().empty();
    return m_bAcceleratorsInstalled;
}

BOOL CDiagnosisDlg::LocalizeMenu() {
    if (m_menu == nullptr)
        return FALSE;
    // Top-level actions are matched to the table's popups by position; a missing index or an entry
    // without a submenu fails the whole localization.
    const QList<QAction*> popups = m_menu->actions();
    const auto findItem = [](QMenu* menu, UINT command) -> QAction* {
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->property(kCommandProperty).toUInt() == command)
                return action;
        }
        return nullptr;
    };
    const auto& defs = MorMenu().popups;
    for (std::size_t index = 0; index < defs.size(); ++index) {
        if (index >= static_cast<std::size_t>(popups.size()) || popups[index]->menu() == nullptr)
            return FALSE;
        popups[index]->setText(Text(defs[index].textId));
        QMenu* menu = popups[index]->menu();
        for (const MenuItemDef& item : defs[index].items) {
            const bool languageItem = item.show == MenuShow::LanguageEditOnly;
            // Items without a text id keep their current text, and language-edit items are skipped
            // outside that mode because they are removed just below.
            if (item.textId == 0 || (languageItem && !g_LanguageEditMode))
                continue;
            QAction* action = findItem(menu, item.command);
            if (action == nullptr)
                return FALSE;
            action->setText(Text(item.textId));
        }
        if (g_LanguageEditMode)
            continue;
        // The list is a copy, so removing actions while iterating over it is fine; a second
        // localization finds nothing left to remove.
        for (QAction* action : menu->actions()) {
            if (action->property(kLanguageEditProperty).toBool()) {
                menu->removeAction(action);
                action->deleteLater();
            }
        }
    }
    return TRUE;
}

void CDiagnosisDlg::OnMenuSelect(UINT item, UINT flags) {
    if (flags == kMenuClosed) {
        OnSetMessageString(AFX_IDS_IDLEMESSAGE);
        return;
    }
    // Separators and popups show no prompt: any flag bit inside the kMenuNoPrompt mask only clears
    // the tracked id.
    if (item == 0 || (flags & kMenuNoPrompt) != 0) {
        m_nIDTracking = 0;
        return;
    }
    if (item >= kFirstSystemCommand && item < kEndSystemCommands) {
        // Every 16 system ids share one prompt id: item 0xF020 gives 0xEF00 + 0x20 / 16 = 0xEF02,
        // which is tracked without being shown.
        m_nIDTracking = kSystemCommandPrompts + (item - kFirstSystemCommand) / 16;
        return;
    }
    m_nIDTracking = item;
    OnSetMessageString(item);
}

// Returns the previous id; an id of 0 leaves the status text unchanged but is still recorded as
// both last and tracked.
UINT CDiagnosisDlg::OnSetMessageString(UINT id) {
    const UINT previous = m_nIDLastMessage;
    if (id != 0) {
        m_statusBar->SetText(kStatusPartPrompt, PromptText(id));
    }
    m_nIDLastMessage = id;
    m_nIDTracking = id;
    return previous;
}

void CDiagnosisDlg::EndStart(UINT textId, int code) {
    ShowText(textId);
    EndDialog(code);
}

// Outside the modal run the code is stored instead, and DoModal returns it.
void CDiagnosisDlg::EndDialog(int code) {
    if (m_bInModalRun)
        done(code);
    else
        m_endCode = code;
}

void CDiagnosisDlg::ShowText(UINT textId) {
    Ui().MessageBox(g_pTextServer->LoadText(textId));
}

BOOL CDiagnosisDlg::OpenDatabaseConnection() {
    // The name is stored before the driver is checked, so CloseDatabaseConnection also removes a
    // connection that failed to become valid.
    m_databaseConnection = QString::fromLatin1(kDatabaseConnection);
    QSqlDatabase database = QSqlDatabase::addDatabase(QString::fromLatin1(kOdbcDriver), m_databaseConnection);
    if (!database.isValid())
        return FALSE;
    database.setDatabaseName(QString::fromLatin1(kParamDataSource));
    return database.open() ? TRUE : FALSE;
}

void CDiagnosisDlg::CloseDatabaseConnection() {
    if (m_databaseConnection.isEmpty())
        return;
    // The temporary handle from database() is destroyed before removeDatabase runs, and passing
    // false keeps it from opening the connection again.
    QSqlDatabase::database(m_databaseConnection, false).close();
    QSqlDatabase::removeDatabase(m_databaseConnection);
    m_databaseConnection.clear();
}

void CDiagnosisDlg::OnCommand(UINT id) {
    const MainCommand command = MainCommandOf(id);
    // Once closing has begun every command is dropped, and CommandRuns filters the rest by device
    // family and language-edit mode.
    if (m_bClosing || !CommandRuns(command, g_DeviceFamily, g_LanguageEditMode))
        return;
    switch (command) {
    case MainCommand::Exit:
        OnExit();
        break;
    case MainCommand::Connect:
        OnConnectCommand();
        break;
    case MainCommand::Disconnect:
        OnDisconnect();
        break;
    case MainCommand::ShowParameters:
        OnShowParameters();
        break;
    case MainCommand::ChangeParameters:
        OnChangeParameters();
        break;
    case MainCommand::InitAngles:
        OnInitAngles();
        break;
    case MainCommand::CurrentValues:
        OnCurrentValues();
        break;
    case MainCommand::SetOutputs:
        OnSetOutputs();
        break;
    case MainCommand::ErrorMemory:
        OnErrorMemory();
        break;
    case MainCommand::Misuse:
        OnMisuse();
        break;
    case MainCommand::ReadFlash:
        OnReadFlash();
        break;
    case MainCommand::WriteFlash:
        OnWriteFlash();
        break;
    case MainCommand::SerialInterface:
        OnSerialInterface();
        break;
    case MainCommand::Address:
        OnAddress();
        break;
    case MainCommand::ChooseLanguage:
        OnChooseLanguage();
        break;
    case MainCommand::ChoosePrinter:
        OnChoosePrinter();
        break;
    case MainCommand::SaveLanguage:
        OnSaveLanguage();
        break;
    case MainCommand::EditStrings:
        OnEditStrings();
        break;
    case MainCommand::About:
        OnAbout();
        break;
    case MainCommand::None:
        break;
    }
}

void CDiagnosisDlg::OnExit() {
    CloseAfterStopRequest(IDOK);
}

void CDiagnosisDlg::OnSysClose() {
    CloseAfterStopRequest(IDCANCEL);
}

void CDiagnosisDlg::CloseAfterStopRequest(int code) {
    // Setting m_bClosing first blocks further commands and requests; the stop request then goes
    // out and the dialog ends after kStopRequestTime, with the wait cursor shown in between.
    m_bClosing = TRUE;
    Ui().BeginWaitCursor();
    OnDisconnect();
    SingleShot(this, kStopRequestTime, [this, code] {
        Ui().EndWaitCursor();
        EndDialog(code);
    });
}

void CDiagnosisDlg::OnConnectCommand() {
    // A connect command while a link is already up does nothing.
    if (g_pComm != nullptr && !g_pComm->IsConnected())
        OnConnect();
}

void CDiagnosisDlg::OnConnect() {
    // In language-edit mode g_pComm is never created, so connect and disconnect return at once.
    if (g_LanguageEditMode)
        return;
    Ui().BeginWaitCursor();
    const BOOL connected = g_pComm->EstablishSerialConnection();
    Ui().EndWaitCursor();
    if (connected) {
        m_statusBar->SetConnected(TRUE);
        m_toolBar->CheckButton(ID_TOOL_CONNECT, TRUE);
        // Only the first version answer after a connect is shown in a box; OnVersionReceived
        // clears the flag again.
        m_bShowVersionBox = TRUE;
        PostMessage(m_hWnd, WM_VERSION_REQUEST, 0, 0);
        return;
    }
    // An earlier link's failure may still be on its way, and is dropped as stale: the window shows
    // the link down itself, as that failure would have.
    OnDisconnect();
    ShowText(kTextNoResponse);
}

void CDiagnosisDlg::OnDisconnect() {
    if (g_LanguageEditMode)
        return;
    if (m_bReconnectPending)
        CancelReconnect();
    // Forgetting the awaited message makes TakeReply ignore a late answer to the old request.
    m_nAwaitedMessage = 0;
    m_requestCursor.End();
    // A silent disconnect closes the link at once without a stop request and leaves the transfer
    // state as it is; otherwise a connected link is sent a stop request and closed once
    // WM_STOP_COMM_DONE arrives.
    if (m_bSilentDisconnect) {
        if (g_pComm != nullptr)
            g_pComm->CloseConnection();
    } else {
        g_ParamDatabase.ResetTransferState();
        if (g_pComm != nullptr && g_pComm->IsConnected()) {
            g_pComm->BuildStopCommunication();
            // StartReply records WM_STOP_COMM_DONE as awaited, and from then on MayRequest refuses
            // new version or hardware requests.
            StartReply(WM_STOP_COMM_DONE);
        }
    }
    m_statusBar->SetText(kStatusPartVersion, {});
    m_statusBar->SetText(kStatusPartHardware, {});
    m_statusBar->SetConnected(FALSE);
    m_toolBar->CheckButton(ID_TOOL_DISCONNECT, TRUE);
    g_OutputKind = 0xFF;
    g_ControllerAppPresent = FALSE;
    if (g_pCommLog != nullptr)
        g_pCommLog->FlushLog();
}

void CDiagnosisDlg::CloseLinkSilently() {
    // The flag is set only around this call, so every other disconnect sends the stop request.
    m_bSilentDisconnect = TRUE;
    OnDisconnect();
    m_bSilentDisconnect = FALSE;
}

void CDiagnosisDlg::AfterWriteFlash(BOOL programmed, int result) {
    // Read when the hardware description after the reconnect arrives: m_bMisuseAfterFlash opens
    // the misuse pages, and m_bFlashWritten starts the post-programming questions unless the
    // dialog result was IDCANCEL.
    if (programmed)
        m_bMisuseAfterFlash = TRUE;
    if (result != IDCANCEL)
        m_bFlashWritten = TRUE;
}

void CDiagnosisDlg::StartKelmParameterRead() {
    if (g_pComm == nullptr || !g_pComm->IsConnected())
        return;
    m_transfer.ReadKelmImage([this](TransferResult result) { OnKelmParametersReceived(result); });
}

void CDiagnosisDlg::OnSerialInterface() {
    // The port dialog gets CloseLinkSilently as its callback, so any close it triggers sends no
    // stop request.
    CSelectPortDlg(nullptr, [this] { CloseLinkSilently(); }).exec();
}

void CDiagnosisDlg::OnAddress() {
    CAddressDlg(nullptr).exec();
}

void CDiagnosisDlg::OnChooseLanguage() {
    if (!ChooseSystemLanguage(nullptr))
        return;
    // After a new language the menu texts are redone and the window is refitted, because the
    // prompts may have grown longer.
    if (g_DeviceFamily != kFamilyKelm && !LocalizeMenu())
        ShowText(kTextMenuTextsFailed);
    if (m_menuDef != nullptr)
        FitPrompts(*m_menuDef);
    update();
}

void CDiagnosisDlg::OnChoosePrinter() {
    Ui().PrinterSetup();
}

void CDiagnosisDlg::OnSaveLanguage() {
    CSaveLanguageDlg(nullptr).exec();
}

void CDiagnosisDlg::OnEditStrings() {
    CModifyLanguageDlg(nullptr).exec();
}

void CDiagnosisDlg::OnAbout() {
    CAboutDlg().exec();
}

void CDiagnosisDlg::OnLogFailure(WPARAM) {
    std::vector<LogFailure> failures;
    {
        std::lock_guard lock(m_logFailureMutex);
        // The queue is swapped out under the lock and shown afterwards, so the log can keep
        // queueing failures while a box is open.
        failures.swap(m_logFailures);
    }
    for (const LogFailure& failure : failures)
        Ui().MessageBox(g_pTextServer->LoadText(failure.textId) + failure.cause);
}

void CDiagnosisDlg::closeEvent(QCloseEvent* event) {
    // The window never closes at once: the request goes through the stop request, and the later
    // EndDialog ends the run.
    event->ignore();
    if (!m_bClosing)
        OnSysClose();
}

// Left empty so that Escape or reject() never end the dialog without the stop request.
void CDiagnosisDlg::reject() {}

void CDiagnosisDlg::keyPressEvent(QKeyEvent* event) {
    if (!IgnoreEscapeAndEnter(event))
        QDialog::keyPressEvent(event);
}

bool CDiagnosisDlg::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (!m_bAcceleratorsInstalled || (type != QEvent::ShortcutOverride && type != QEvent::KeyPress))
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys aimed at other top-level windows, such as open dialogs, are left to them.
    if (widget == nullptr || widget->window() != this)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const UINT command = TranslateAccelerator(key->key(), key->modifiers());
    if (command == 0)
        return false;
    // ShortcutOverride is accepted so no widget consumes the key as a shortcut; the command itself
    // runs only once, on the KeyPress.
    event->accept();
    if (type == QEvent::KeyPress)
        OnCommand(command);
    return true;
}
