#pragma once
// The "Pressure diagnosis" tab: the diagnosis of pressure build-up (up to five levels of pressure,
// bending-angle gradient and delay, the number of levels set with an up-down control) and the
// minimal-pressure supervision, switched by bit 0x10 of 1020.
#include "ParamPage.h"

class CUpDownControl;

class CPressureDiagnosisPage : public CParamPage {
  public:
    CPressureDiagnosisPage();

    BOOL ValidateAll() override;
    // Column c of the grid is enabled when c <= levels.
    void EnablePressureLevelControls(BYTE levels);
    // EN_CHANGE of the number of levels: the columns in use follow it once the page is loaded.
    void OnChangePressureLevels();

    BOOL CheckMinSpeed() { return CheckField(1814); }
    BOOL CheckObservingTime() { return CheckField(1817); }
    BOOL CheckTargetPressure() { return CheckField(1821); }
    BOOL CheckExceedPressure() { return CheckField(1822); }
    BOOL CheckPressureDifference() { return CheckField(1380); }
    BOOL CheckLevelPressure(int level);
    BOOL CheckLevelGradient(int level);
    BOOL CheckLevelDelay(int level);

  protected:
    void CreateControls() override;
    void OnFieldRead(const PageField& field) override;
    void OnLoaded() override;
    BOOL OwnReportLine(const ReportLine& line, std::string* out) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowReadLevels();

    CUpDownControl* m_upDown = nullptr;
};
