#pragma once
// "Programm flash": programs a MOR controller's flash from an Intel HEX file (mode 0x21), after
// saving its angle-initialisation blocks, or reads the flash back into an Intel HEX file (mode 0x42).
#include "ControllerTransfer.h"
#include "DialogBase.h"
#include "FlashReadBack.h"
#include "IntelHex.h"
#include "WinTypes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CLabelEditor;
class QGroupBox;
class QLabel;
class QProgressBar;

inline constexpr int kFlashModeWrite = 0x21;
inline constexpr int kFlashModeRead = 0x42;
// What the main window waits before it reconnects to the programmed controller.
inline constexpr WPARAM kReconnectDelayMs = 3000;

class CFlashDlg : public CDialogBase {
    Q_OBJECT
  public:
    // parentWindow: the main window's handle, asked to reconnect after programming.
    CFlashDlg(QWidget* parent, HWND parentWindow, int mode);
    ~CFlashDlg() override;

    // TRUE once a download has completed in this dialog.
    BOOL WasProgrammed() const { return m_bProgrammed; }

  protected:
    bool OnInitDialog() override;
    // Esc and the close box ask as the OK button does.
    void reject() override;

  private:
    void OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnOK();
    bool ChooseFile();
    void ApplyTexts();
    void SetWaitCursor(bool on);
    int ClosingResult() const;
    void EndDialog(int result);
    bool Start(UINT doneMsg);
    std::vector<BYTE> TakeAnswer(std::size_t capacity);

    void CheckFileAndReadAreas();
    bool TakeFile();
    bool LoadFile(std::vector<BYTE>& text);
    std::string_view HexText() const;
    void ShowRefusedFile(const std::vector<HexProblem>& problems);
    void CheckFileAreas(const FlashMemoryMap& map);
    void SaveBlocksOrDownload();
    void OnReadNextBlock();
    void OnBlockReceived(TransferResult result);
    void OnFlashStart();
    void ForgetApplicationAfterDownload();
    void OnDownloadDone();
    void OnExitDone();
    void OnSelectFile();
    void OnProgress(WPARAM percent);
    void OnLinkTerminated();
    void OnRequestRefused();
    void OnTransferFailed(UINT textId);
    void OnReadStart();
    void OnMemoryMapReceived();
    void ReadMemory();
    void OnMemoryReceived();
    void SaveReadBack();

    const int m_nMode;
    const HWND m_hParent;
    HWND m_hWnd = 0;
    std::string m_FilePath;
    std::vector<BYTE> m_HexText;     // the chosen file, as checked
    IntelHexRead m_HexFile;          // m_HexText as read
    bool m_bBlocksSaved = false;     // the angle blocks of the running application are saved
    bool m_bReadingAreas = false;    // the areas are asked for a download's file check
    bool m_bDownloadStarted = false; // the controller's program has been erased
    BOOL m_bProgrammed = FALSE;
    std::size_t m_nSavedBlock = 0; // index of the angle block being saved
    ControllerTransfer m_transfer;
    bool m_bReadProgress = false;
    int m_nProgress = 0;
    std::optional<CFlashReadBack> m_ReadBack;
    bool m_bWaitCursor = false;
    bool m_bEnding = false; // the dialog is closing: posted messages are not acted on
    QProgressBar* m_progress;
    QLabel* m_fileName;
    QGroupBox* m_fileGroup;
    QGroupBox* m_actionGroup;
    CLabelEditor* m_labelEditor;
};
