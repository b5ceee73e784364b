#pragma once
// "Set outputs" of a MOR controller: switches one output at a time, digital with cycle and duty or
// analog with a level; the controller confirms each command, the active output's state is asked
// for 3 s after each reply, and the pressures are shown from the current values every 100 ms.
// The output that is on stays on when the window closes and is shown again at the next opening.
#include "OutputPayloads.h"
#include "OutputsDialog.h"

#include <QTimer>

class CSetOutputsMorDlg : public COutputsDialog {
    Q_OBJECT
  public:
    // value is not evaluated.
    CSetOutputsMorDlg(QWidget* parent, HWND parentWindow, BYTE value);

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
    void OnQueryOutputState();
    void OnCurrentValuesReceived();
    void OnLinkTerminated();
    void OnRequestRefused();
    void OnStateQueryRefused();
    void DisarmStateQuery();
    void ArmStateQuery();

    CUpDownControl* m_cycle;
    CUpDownControl* m_duty;
    CUpDownControl* m_level;
    QTimer m_pollTimer;
    QTimer m_stateQueryTimer;
    enum class Awaiting { Nothing, Command, StateQuery };
    Awaiting m_waitingForReply = Awaiting::Nothing;
    bool m_stateQueryArmed = false;
    bool m_stateRefusalShown = false; // in the current run of refused state queries
};
