#pragma once
// The MOR parameter sheet: the 22 parameter pages as tabs, reading the parameter set from the
// controller block by block, writing the changed or all blocks back, parameter files and the
// printout. Every transfer runs under the modal progress dialog; the link's completion messages
// drive it from block to block.
#include "ControllerTransfer.h"
#include "DocumentHeader.h"
#include "SheetPages.h"
#include "WinTypes.h"

#include <QDialog>

#include <array>
#include <optional>
#include <vector>

class QPushButton;
class QStackedWidget;
class CMultiRowTabBar;

// Edit mode that adds the buttons to write to the controller and to load a parameter file.
inline constexpr char kEditModeChange = ',';

// Buttons of the sheet.
inline constexpr int kIdReadFromController = 22992;
inline constexpr int kIdWriteToController = 22991;
inline constexpr int kIdLoadFile = 22989;
inline constexpr int kIdSaveFile = 22990;
inline constexpr int kIdPrint = 22987;
inline constexpr int kIdTransferSettings = 8;

class CParamSheet : public QDialog {
    Q_OBJECT
  public:
    // parentWindow: the handle told when the controller stops answering.
    CParamSheet(const QString& caption, QWidget* parent, UINT selectPage, char editMode,
                HWND parentWindow = 0);
    ~CParamSheet() override;

    // Builds the button row and starts the first read before the sheet shows.
    int exec() override;

    // Commands.
    void OnOK();
    void OnReadFromController();
    void OnWriteToController();
    void OnSaveParameterFile();
    void OnLoadParameterFile();
    void OnPrint();
    void OnTransferSettings();

    // Validates and stores every page in the fixed order; the refusing page becomes active.
    BOOL ValidateAndStorePages();

    // The page object, or nullptr when the sheet has none for it.
    CParamPage* Page(SheetPage page) const { return m_pages[Index(page)]; }
    CParamPage* ActivePage() const;
    void SetActivePage(SheetPage page);
    HWND Handle() const { return m_hwnd; }
    BOOL IsWriting() const { return m_writing; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void CreatePages();
    void CreateButtons();
    BOOL OnInitDialog();
    void OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnTabChanged(int index);

    // Transfer steps.
    void OnRequestNextBlock(WPARAM, LPARAM);
    void OnBlockRead(TransferResult result);
    void OnBlockWritten(int block);
    void OnWriteFinished(TransferResult result);
    void OnLinkTerminated(WPARAM, LPARAM);
    void OnTransferRejected(WPARAM, LPARAM);
    BOOL CollectBlocksToWrite();
    // Transfer all: leaves out the blocks that still hold the database's own values.
    void SkipBlocksWithoutValues();
    // Stops the transfer (a read's too) and gives the buttons back.
    void EndWrite();
    // Runs the modal progress dialog of a transfer; the transfer buttons are off meanwhile.
    void RunTransferDisplay(UINT textId);
    void EndTransferDisplay();
    // Ends a failed read or write with its message.
    void FailTransfer(const std::string& message);
    void EnableTransferButtons(bool enable);
    void ReloadAllPages();
    void PostPageLoad();
    void EndWaitCursor();
    void EndSheet(int result);

    // The printout block of a page; empty when it fails or the sheet has no such page.
    std::string PageReport(SheetPage page) const;

    std::array<CParamPage*, kSheetPageCount> m_pages{};
    char m_editMode;
    UINT m_selectPage;
    BOOL m_writing = FALSE;
    bool m_reading = false; // from the first block's request to the read's end
    std::vector<int> m_transferList;
    std::size_t m_blocksWritten = 0;
    ControllerTransfer m_transfer;
    DocumentHeader m_header;
    HWND m_hwnd = 0;
    HWND m_parentWindow;
    bool m_waitCursor = false;
    bool m_ended = false;
    int m_currentTab = -1;
    bool m_switchingTab = false;
    std::vector<SheetPage> m_tabs;
    std::vector<QPushButton*> m_transferButtons;
    CMultiRowTabBar* m_tabBar;
    QStackedWidget* m_stack;
};

// The Show Parameters and Change Parameters commands: the sheet with caption text 10631 on its
// first page in edit mode ','; its result.
int RunParamSheet(QWidget* parent, HWND parentWindow);
