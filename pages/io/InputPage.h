#pragma once
// The "Inputs" tab: the reverse-gear input (active level, highest speed), the speed limit for
// increasing the throttle reduction and the emergency release (speed, release times, interlock
// delay, nominal pressure).
#include "ParamPage.h"

class CInputPage : public CParamPage {
  public:
    CInputPage();

    BOOL CheckMaxReverseSpeed() { return CheckField(1547); }
    BOOL CheckEmergencyReleaseSpeed() { return CheckField(1380); }
    BOOL CheckReleaseForward() { return CheckField(1381); }
    BOOL CheckReleaseBackward() { return CheckField(1382); }
    BOOL CheckThrottleReductionSpeed() { return CheckField(1383); }
    BOOL CheckNominalPressure() { return CheckField(1384); }
    BOOL CheckInterlockDelay() { return CheckField(1530); }
};
