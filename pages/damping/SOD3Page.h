#pragma once
// The "Damping III" tab: the damping component of the speed (switched forward and backward by bits
// of the damping flag word, with its base function), the angle velocities of the release ramp and
// the minimum speed for the hold-on valve.
#include "ParamPage.h"

class CSOD3Page : public CParamPage {
  public:
    CSOD3Page();

    BOOL CheckBaseFunctionX0() { return CheckField(1506); }
    BOOL CheckBaseFunctionX1() { return CheckField(1507); }
    BOOL CheckBaseFunctionY0() { return CheckField(1508); }
    BOOL CheckBaseFunctionY1() { return CheckField(1509); }
    BOOL CheckAngleVelocityForward() { return CheckField(1773); }
    BOOL CheckAngleVelocityBackward() { return CheckField(1774); }
    BOOL CheckHoldOnValveVelocity() { return CheckField(1775); }

  protected:
    BOOL BoxStatesNeedLoad() const override { return TRUE; }
};
