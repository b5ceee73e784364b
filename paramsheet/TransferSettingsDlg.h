#pragma once
// "Transfer settings": write all parameters or only the changed ones, with or without the angle
// initialisation values, and who last wrote the controller's parameters.
#include "DialogBase.h"
#include "WinTypes.h"

#include <ctime>
#include <string>

class QCheckBox;
class QLabel;

// "%H:%M:%S   %d.%m.%Y" of the local time.
std::string FormatModificationTime(std::time_t time);
// Hours and minutes of an operating time in seconds: 7384 gives "2:3".
std::string FormatOperatingHour(unsigned long seconds);

class CTransferSettingsDlg : public CDialogBase {
    Q_OBJECT
  public:
    explicit CTransferSettingsDlg(QWidget* parent);

  protected:
    bool OnInitDialog() override;
    void accept() override;

  private:
    // The two transfer boxes act as a pair of radio buttons.
    void OnTransferBoxClicked(QCheckBox* clicked, QCheckBox* other);

    QCheckBox* m_transferAll;
    QCheckBox* m_onlyChanged;
    QCheckBox* m_includeAngles;
    QLabel* m_user;
    QLabel* m_time;
    QLabel* m_hour;
};
