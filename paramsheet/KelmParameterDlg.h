#pragma once
// "KELM Parameter": the KELM parameter set in one list, with the two checksums of the image and
// the buttons to read and write the image, load and save parameter files, print, and choose the
// transfer settings. A double click opens the edit dialog of a parameter.
#include "ControllerTransfer.h"
#include "DialogBase.h"
#include "DocumentHeader.h"
#include "LabelEditor.h"
#include "WinTypes.h"

class QLabel;
class QPushButton;
class QTreeWidget;

class CKelmParameterDlg : public CDialogBase {
    Q_OBJECT
  public:
    explicit CKelmParameterDlg(QWidget* parent);

    // The four columns; FALSE when the list control is missing.
    BOOL InitColumns();
    // Refills the list and the checksums from the parameter database; FALSE when a parameter has no
    // display information (the rows before it stay, the checksums keep their texts).
    BOOL FillList();

    void OnReadFromController();
    void OnWriteToController();
    void OnLoadParameterFile();
    void OnSaveParameterFile();
    void OnPrint();
    void OnTransferSettings();
    void OnListDoubleClick();

    HWND Handle() const { return m_hWnd; }
    CLabelEditor& LabelEditor() { return *m_labelEditor; }

    // Closing cancels a transfer that still runs, so the link is free for the next window.
    void done(int result) override;

  protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnTransferEnded(TransferResult result, UINT failureText);
    void OnLinkFailure();
    void BeginTransfer();
    // The transfer runs from now on, or no longer: the buttons that transfer are off meanwhile.
    void SetTransferRunning(bool running);
    void ApplyTexts();

    HWND m_hWnd;
    QTreeWidget* m_list;
    QLabel* m_sum;
    QLabel* m_sumWithoutAngles;
    std::vector<LabelText> m_labels;
    CLabelEditor* m_labelEditor;
    DocumentHeader m_header;
    // The loss of the link has been told.
    bool m_linkLossTold = false;
    std::vector<QPushButton*> m_transferButtons;
    ControllerTransfer m_transfer;
};

// Runs the KELM parameter list modally; the main window calls it once the image has been read
// and unpacked. Its result is the dialog's.
int RunKelmParameterList(QWidget* parent);
