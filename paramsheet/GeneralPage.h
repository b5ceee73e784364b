#pragma once
// The "General I" tab: joint type, throttle reduction, pressure values and the pressure inputs.
// It loads only once a parameter set is there, sets g_JointType, and keeps the pressure sensor and
// the pressure switches from being chosen together.
#include "ParamPage.h"

class CGeneralPage : public CParamPage {
  public:
    CGeneralPage();

    void OnJointTypeChanged();
    void OnPressureSwitch1Clicked();
    void OnPressureSwitch2Clicked();
    void OnPressureSensorClicked();

  protected:
    BOOL CanLoad() override;
    void OnFieldRead(const PageField& field) override;
    void OnLoaded() override;
    void OnReloadUnloaded() override;
    void OnBoxClicked(int box) override;
    void OnComboSelected(int combo) override;
    BOOL BoxesNeedLoad() const override { return TRUE; }
    BOOL ReportFromControls() const override { return TRUE; }
};
