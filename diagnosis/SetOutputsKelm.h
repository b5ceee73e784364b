#pragma once
// "Set outputs KELM": switches one output of a KELM controller at a time, digital on or off, the
// two analog outputs and the damping with a level; each change goes out at once as one IO-control
// frame whose answer is not evaluated. The output that is on stays on when the window closes and
// is shown again at the next opening.
#include "OutputPayloads.h"
#include "OutputsDialog.h"

class CSetOutputsKelmDlg : public COutputsDialog {
    Q_OBJECT
  public:
    // value is not evaluated.
    CSetOutputsKelmDlg(QWidget* parent, HWND parentWindow, BYTE value);

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnOutputClicked() override;
    void ShowKeptLevels() override;

  private:
    void SetGroups(OutputGroup group);
    void OnSendOutput();
    void OnOutputReply();

    CUpDownControl* m_analog;
    CUpDownControl* m_damping;
};
