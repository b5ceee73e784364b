#pragma once
// "Transfer settings": write all parameters or only the changed ones, include the angle
// initialisation values or not, and who last wrote the controller's parameters.
#include "DialogBase.h"
#include "WinTypes.h"

#include <ctime>
#include <string>

class QCheckBox;
class QLabel;

// "%H:%M:%S   %d.%m.%Y" in local time.
std::string FormatModificationTime(std::time_t time);
// Hours and minutes of an operating time in seconds, "%lu:%lu" (7384 gives "2:3").
std::string FormatOperatingHour(unsigned long seconds);

class CTransferSettingsDlg : public CDialogBase {
    Q_OBJECT
  public:
    explicit CTransferSettingsDlg(QWidget* parent);

    // OK: takes the settings over for the run and writes the configuration file.
    void accept() override;

  protected:
    bool OnInitDialog() override;

  private:
    void OnOnlyChangedClicked();
    void OnTransferAllClicked();
    // The member flags from the boxes (TRUE) or the boxes from the members (FALSE).
    void UpdateData(BOOL fromControls);

    BOOL m_transferAll = FALSE;
    BOOL m_onlyChanged = FALSE;
    BOOL m_includeInitValues = FALSE;
    std::string m_user;
    std::string m_time;
    std::string m_operatingHour;
    QCheckBox* m_transferAllBox;
    QCheckBox* m_onlyChangedBox;
    QCheckBox* m_includeInitBox;
    QLabel* m_userText;
    QLabel* m_timeText;
    QLabel* m_hourText;
};
