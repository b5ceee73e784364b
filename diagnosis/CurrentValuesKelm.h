#pragma once
// "Current values KELM". Online it asks the controller for one value at a time every 100 ms and
// shows the angles, their difference, the speed and six inputs; offline it shows the controller's
// own stream of value lines every 200 ms, with a blinking error indicator whose group opens the
// error memory.
#include "CurrentValuesBase.h"
#include "OfflineReader.h"

#include <memory>

class CCurrentValuesKelmDlg : public CCurrentValuesBase {
    Q_OBJECT
  public:
    CCurrentValuesKelmDlg(QWidget* parent, HWND parentWindow);

    bool IsOffline() const { return m_offline; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnEnding() override { StopReader(); }

  private:
    void OnTimer();
    void OnCyclicRequest();
    void OnCurrentValuesReceived();
    void ShowInvalidTransactionId();
    void OnOfflineValues();
    void ShowErrorCode(short code);
    void FinishOK();
    void StopReader();

    bool m_offline = false;
    BYTE m_transactionId = 0;
    std::unique_ptr<COfflineReader> m_reader;
    bool m_closing = false;
    bool m_boxShown = false;
    bool m_invalidRun = false; // the last answer was refused or invalid
};
