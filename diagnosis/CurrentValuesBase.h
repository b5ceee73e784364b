#pragma once
// What both current-values windows share: the poll and blink timers, the "Error state" group with
// its blinking indicator, the click into that group, and the ending on a lost link.
#include "LinkDialog.h"

#include <QTimer>

#include <vector>

class QGroupBox;

class CCurrentValuesBase : public CLinkDialog {
    Q_OBJECT
  public:
    using CLinkDialog::CLinkDialog;

    // A left click outside language-generation mode: strictly inside the "Error state" group while
    // an error is active, it ends the window and asks the main window to open the error memory.
    void OnLButtonDown(QPoint point);

  protected:
    QGroupBox* NewErrorGroup();
    void mousePressEvent(QMouseEvent* event) override;
    // Shows, or hides, the indicator and its bitmap once a second while an error is active.
    void OnBlink();
    void HideIndicator();
    // After a refused poll: the values of the rows are cleared, the state buttons released and the
    // error indicator hidden, so that nothing stale looks live.
    void ClearShownValues(const std::vector<ValueRow>& rows, const std::vector<int>& states);
    // WM_LINK_TERMINATED and WM_LINK_ERROR: kills both timers, shows what failed, cancels the
    // transfer, forwards WM_LINK_TERMINATED, ends. Other messages are ignored.
    void OnLinkMessage(UINT msg);
    void StopTimers();
    // What else ends with the window (the offline reader).
    virtual void OnEnding() {}

    QTimer m_pollTimer;
    QTimer m_blinkTimer;
    bool m_errorActive = false;

  private:
    void OnLinkFailure(UINT textId);

    bool m_indicatorVisible = false;
};
