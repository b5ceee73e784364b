#pragma once
// The progress window: a text and a bar from 0 to 100 %. Whoever moves or
// closes it calls CProgressDlg::PostPosition; position 100 ends it. The user
// cannot close it.
#include "WinTypes.h"

#include <QDialog>

class QLabel;
class QProgressBar;

class CProgressDlg : public QDialog {
    Q_OBJECT
  public:
    // With autoAdvance the bar moves by itself, one step every duration / 10 ms.
    CProgressDlg(QWidget* parent, UINT textId, int duration, BOOL autoAdvance);
    ~CProgressDlg() override;

    // Moves the published dialog, if any; 100 ends it. Safe from any thread.
    static void PostPosition(int percent);

    int Position() const { return m_position; }
    HWND Handle() const { return m_hwnd; }

    // Esc and the close command are ignored.
    void reject() override {}

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    void OnInitDialog();
    // Puts the window in the middle of its owner's window, on the screen.
    void CentreOnOwner();
    void OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnProgressUpdate(WPARAM wParam, LPARAM lParam);
    void ApplyPosition(int percent);
    void SetPosition(int percent);
    void EndProgress();
    void Withdraw();

    UINT m_textId;
    int m_duration;
    BOOL m_autoAdvance;
    int m_position = 0;
    int m_timerId = 0;
    bool m_initialised = false;
    bool m_waitCursor = false;
    HWND m_hwnd = 0;
    QLabel* m_text;
    QProgressBar* m_bar;
};

// The progress window of work that blocks the user-interface thread (saving or
// loading a file).
class CProgressThread {
  public:
    // Shows the dialog for the text and returns once it is published; FALSE (the
    // work then runs without a progress window) when called off the
    // user-interface thread.
    static BOOL Start(UINT textId);
};
