#pragma once
// "Current values" of a MOR controller: polls the current values every 100 ms and shows angles,
// pressures, speed, counter, battery, throttle reduction, damping, five inputs, seven outputs and
// a blinking error indicator whose group opens the error memory.
#include "LinkDialog.h"

#include <QTimer>

class CCurrentValuesMorDlg : public CLinkDialog {
    Q_OBJECT
  public:
    CCurrentValuesMorDlg(QWidget* parent, HWND parentWindow);

    void OnLButtonDown(QPoint point);

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void ApplyTexts() override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void ApplySteeringSensorSetting(bool configOnly);
    void StartPolling();
    void OnParameterBlockReceived();
    void OnCyclicRequest();
    void OnCurrentValuesReceived();
    void OnBlink();
    void OnLinkFailure(UINT textId);
    void StopTimers();

    QTimer m_pollTimer;
    QTimer m_blinkTimer;
    bool m_steeringSensorFitted = true;
    bool m_errorActive = false;
    bool m_indicatorVisible = false;
};
