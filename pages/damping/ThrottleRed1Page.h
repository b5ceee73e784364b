#pragma once
// The "Throttle reduction I" tab: the forward throttle reduction by angle velocity (speed limit 37,
// curve 65) and by angle difference (speed limit 32, curve 66), each switched by a bit of 1000.
#include "ParamPage.h"

class CThrottleRed1Page : public CParamPage {
  public:
    CThrottleRed1Page();

    BOOL CheckGradientX1() { return CheckField(1358); }
    BOOL CheckGradientX2() { return CheckField(1359); }
    BOOL CheckGradientX3() { return CheckField(1422); }
    BOOL CheckGradientX4() { return CheckField(1360); }
    BOOL CheckGradientX5() { return CheckField(1361); }
    BOOL CheckGradientX6() { return CheckField(1426); }
    BOOL CheckGradientY1() { return CheckField(1423); }
    BOOL CheckGradientY2() { return CheckField(1424); }
    BOOL CheckGradientY3() { return CheckField(1345); }
    BOOL CheckGradientY4() { return CheckField(1427); }
    BOOL CheckGradientY5() { return CheckField(1428); }
    BOOL CheckGradientY6() { return CheckField(1346); }
    BOOL CheckDifferenceX1() { return CheckField(1362); }
    BOOL CheckDifferenceX2() { return CheckField(1363); }
    BOOL CheckDifferenceY1() { return CheckField(1364); }
    BOOL CheckDifferenceY2() { return CheckField(1425); }
    BOOL CheckNoReductionOver() { return CheckField(1400); }
    BOOL CheckNoReductionBelow() { return CheckField(1648); }

  protected:
    BOOL BoxesNeedLoad() const override { return TRUE; }
};
