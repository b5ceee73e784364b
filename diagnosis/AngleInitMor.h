#pragma once
// "Initialising angles" of the MOR family: calibrates the bending-angle or the steering-angle
// potentiometer and writes the curve 60 and the offset 20, or the curve 61, to the controller.
#include "AngleInitDlg.h"

class CAngleInitMorDlg : public CAngleInitDlgBase {
    Q_OBJECT
  public:
    explicit CAngleInitMorDlg(QWidget* parent);

    void OnStore() override;

  protected:
    bool OnInitDialog() override;
    void RequestAngles() override;
    std::optional<AngleReading> TakeAngleAnswer() override;
    int BendingValue(const AngleReading& reading) const override;
    QString BendingText(const AngleReading& reading) const override;
    std::optional<double> BendingLevel(const AngleReading& reading) const override;
    QString SteeringText(int raw) const override;
    double SteeringLevel(int raw) const override;
    void OnStraightReading(const AngleReading& reading) override;
    void OnBendingStraight(const AngleReading& reading) override;
    int StraightBendingValue() const override { return kBendingCentre; }
    void OnFamilyMessage(UINT msg, WPARAM wParam) override;
    void OnLinkFailure(UINT textId) override;

  private:
    void OnReadNextBlock();
    void OnParameterBlockReceived(TransferResult result, const std::vector<BYTE>& answer);
    // Shows the part of the stored calibration that the block holds; FALSE when a parameter is missing.
    BOOL ShowStoredBlock(const std::vector<BYTE>& answer);
    BOOL StoreBending();
    BOOL StoreSteering();
    void FailCheck(UINT textId);
    void OnWriteBegin();
    // The write has ended, the write mode is closed; the stored calibration is read again.
    void OnAngleTransferDone(TransferResult result);
    void OnServiceNotSupported();

    int m_nextBlock = 1;
    BYTE m_displayMode = 0;
    short m_offset = 0;
    double m_storedOffsetVolts = 0;
    double m_k = 0;
};
