#pragma once
// "Current values" of a MOR controller: polls the current values every 100 ms and shows angles,
// pressures, speed, counter, battery, throttle reduction, damping, five inputs, seven outputs and
// a blinking error indicator whose group opens the error memory.
#include "ControllerTransfer.h"
#include "CurrentValuesBase.h"

class CCurrentValuesMorDlg : public CCurrentValuesBase {
    Q_OBJECT
  public:
    CCurrentValuesMorDlg(QWidget* parent, HWND parentWindow);

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void ApplyTexts() override;

  private:
    void ApplySteeringSensorSetting(bool configOnly);
    void StartPolling();
    void OnParameterBlockReceived(TransferResult result);
    void OnCurrentValuesReceived();
    void OnRequestRefused();

    bool m_steeringSensorFitted = true;
    ControllerTransfer m_transfer; // block 1 is read before the polling starts
};
