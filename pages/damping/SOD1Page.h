#pragma once
// The "Damping I" tab: the damping components of the service brake and of the angle difference,
// each switched forward and backward by bits of the damping flag word and described by a base
// function and a speed curve.
#include "ParamPage.h"

class CSOD1Page : public CParamPage {
  public:
    CSOD1Page();

    BOOL CheckBrakeBaseX1() { return CheckField(1459); }
    BOOL CheckBrakeBaseX2() { return CheckField(1460); }
    BOOL CheckBrakeBaseY1() { return CheckField(1461); }
    BOOL CheckBrakeBaseY2() { return CheckField(1462); }
    BOOL CheckBrakeSpeedX1() { return CheckField(1472); }
    BOOL CheckBrakeSpeedX2() { return CheckField(1473); }
    BOOL CheckBrakeSpeedY1() { return CheckField(1474); }
    BOOL CheckBrakeSpeedY2() { return CheckField(1475); }
    BOOL CheckAngleDiffBaseX1() { return CheckField(1466); }
    BOOL CheckAngleDiffBaseX2() { return CheckField(1467); }
    BOOL CheckAngleDiffBaseY1() { return CheckField(1470); }
    BOOL CheckAngleDiffBaseY2() { return CheckField(1471); }
    BOOL CheckAngleDiffSpeedX1() { return CheckField(1360); }
    BOOL CheckAngleDiffSpeedX2() { return CheckField(1361); }
    BOOL CheckAngleDiffSpeedY1() { return CheckField(1476); }
    BOOL CheckAngleDiffSpeedY2() { return CheckField(1477); }

  protected:
    BOOL BoxStatesNeedLoad() const override { return TRUE; }
};
