#pragma once
// The About box: logo, product line, program version and driver-kit version. It closes itself
// after five seconds, so it also serves as the splash while the main window starts.
#include "WinTypes.h"

#include <QDialog>
#include <QTimer>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
  public:
    CAboutDlg();

    int exec() override;

  private:
    void OnInitDialog();
    void OnTimer();

    QLabel* m_logo;
    QLabel* m_product;
    QLabel* m_driverVersion;
    QTimer m_timer;
};
