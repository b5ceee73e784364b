#pragma once
// The "Pulse function" tab: the conditions, the pressure pulse and the hold test of the pressure
// pulse function (parameters 144 to 153), switched on and off as a whole by bit 0x08 of 1020.
#include "ParamPage.h"

class CPulsePage : public CParamPage {
  public:
    CPulsePage();

    BOOL CheckActivatingTime() { return CheckField(1845); }
    BOOL CheckPause() { return CheckField(1839); }
    BOOL CheckHoldCheckTime() { return CheckField(1854); }
    BOOL CheckHoldFactor() { return CheckField(1857); }
    BOOL CheckMinSpeed() { return CheckField(1833); }
    BOOL CheckDamping() { return CheckField(1848); }
    BOOL CheckMinTargetPressure() { return CheckField(1836); }
    BOOL CheckMinPressureAfterPulse() { return CheckField(1861); }
    BOOL CheckTimeBetweenPulses() { return CheckField(1852); }
    BOOL CheckMinGradient() { return CheckField(1842); }
};
