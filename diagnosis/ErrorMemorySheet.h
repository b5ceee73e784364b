#pragma once
// "Error memory": reads the controller's error memory into one page per error (MOR) or per error
// kind (KELM), clears it, writes the error file, prints it and opens the documentation.
#include "DialogBase.h"
#include "DocumentHeader.h"
#include "ErrorMemoryPayloads.h"
#include "WinTypes.h"

#include <array>
#include <initializer_list>
#include <map>
#include <string>

class CEDTPage;
class CEMDataPage;
class CEMDataPage_KELM;
class QHBoxLayout;
class QPushButton;
class QTabWidget;

// Commands of the sheet's button row.
inline constexpr int kCmdPrintErrors = 22987;
inline constexpr int kCmdExportErrors = 22990;
inline constexpr int kCmdDeleteErrors = 22993;
inline constexpr int kCmdRereadErrors = 22994;
inline constexpr int kCmdOverviewDocument = 11782;
inline constexpr int kCmdErrorDocument = 11716;

inline constexpr UINT kTextErrorMemory = 10641;
inline constexpr char kErrorFetchFailed[] = "Error while fetching error logs!";
inline constexpr char kDocumentLaunchFailed[] = "Execute Acrobat Reader failed!";

// The tooltip text id of a control of the button row; 0 for none.
UINT ErrorSheetToolTipId(int controlId);

class CESPSheet : public CDialogBase {
    Q_OBJECT
  public:
    // The main window passes the caption text 10641, itself and page 0.
    CESPSheet(const QString& caption, QWidget* parent, int selectPage);
    ~CESPSheet() override;

    HWND Handle() const { return m_hwnd; }
    // Closing ends the wait before a read.
    void done(int result) override;

  protected:
    bool OnInitDialog() override;

  private:
    void OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnFetchErrorMemory();
    void EndFetchWait();
    void RequestErrorMemory();
    void OnErrorMemoryReceived();
    void ShowMorLog();
    bool ShowKelmBlock();
    void OnLinkError();
    void OnDeleteErrorMemory();
    void OnErrorMemoryCleared();
    void OnRereadErrorMemory();
    void OnShowDetailView();
    void OnExportErrors();
    void OnPrintErrors();
    void OnShowOverviewDocument();
    void OnShowErrorDocument();

    bool IsKelm() const;
    QPushButton* CreateButton(int id);
    void EnableButtons(std::initializer_list<int> ids, bool enable);
    void SetOperatingTimeCaption(const QString& caption);
    void AddPage(QWidget* page, const QString& title);
    void RemovePage(QWidget* page);
    void EnsureTransferPage(bool big);
    void RemoveErrorPages();
    void EnlargeOnce();
    bool LinkReady();
    bool StartRequest(UINT doneMsg);
    void EndWait();
    void EndSheet(const std::string& message);
    std::string ErrorText(bool makerLine) const;
    void ShowDocument(const std::string& path);

    HWND m_hwnd;
    QString m_caption;
    int m_selectPage;
    QTabWidget* m_tabs;
    QHBoxLayout* m_buttonRow;
    std::map<int, QPushButton*> m_buttons;
    bool m_extendedView = false;
    bool m_enlargePending = true;
    bool m_waiting = false;
    bool m_fetchPending = false; // the wait before a read is running
    bool m_transferOutstanding = false;
    DocumentHeader m_header;
    MorErrorLog m_log;
    int m_count = 0;
    std::array<CEMDataPage*, kMaxErrorEntries> m_morPages{};
    std::array<CEMDataPage_KELM*, kKelmErrorKinds> m_kelmPages{};
    CEDTPage* m_transferPage = nullptr;
    KelmErrorTable m_kelmRecords{};
};
