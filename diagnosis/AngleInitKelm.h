#pragma once
// "Initialising angles" of the KELM family: the calibration is kept as parameters 3 to 8 of the
// parameter image, in raw digits, and a store writes the whole image.
#include "AngleInitDlg.h"

#include <utility>
#include <vector>

// Keys of a stored calibration: straight (centre), minimum (left), maximum (right).
struct CalibrationKeys {
    int centre;
    int minimum;
    int maximum;
};

class CAngleInitKelmDlg : public CAngleInitDlgBase {
    Q_OBJECT
  public:
    explicit CAngleInitKelmDlg(QWidget* parent);

    void OnStore() override;
    void done(int result) override;

  protected:
    bool OnInitDialog() override;
    void RequestAngles() override;
    std::optional<AngleReading> TakeAngleAnswer() override;
    int BendingValue(const AngleReading& reading) const override;
    QString BendingText(const AngleReading& reading) const override;
    std::optional<double> BendingLevel(const AngleReading& reading) const override;
    QString SteeringText(int raw) const override;
    double SteeringLevel(int raw) const override;
    int StraightBendingValue() const override { return m_straightBending; }
    void OnFamilyMessage(UINT msg, WPARAM wParam) override;

  private:
    void OnReadParameters();
    void OnParametersRead(TransferResult result);
    void ShowStoredCalibration();
    BOOL ShowKeys(const CalibrationKeys& keys, const AngleFieldIds& fields);
    // Puts the new calibration into the parameter set and packs the image with the angle values;
    // the text of what failed, or nothing.
    const char* PackCalibration(BYTE* image, int* length);
    // Stores the values of the angle just initialised into its three parameters.
    BOOL SetCalibrationParameters();
    // Puts back the values the parameters had before the store.
    void RestoreCalibration();
    void OnParametersWritten(TransferResult result);
    void OnAngleTransferDone();
    void EndWaitCursor();

    bool m_waitCursor = false;
    std::vector<std::pair<int, double>> m_replaced; // key and value before the store
};
