#pragma once
// The "Initialisation" tab: the characteristic curves of the bending-angle and steering-angle
// sensors, the zero point of the bending-angle curve, the factor between the two angles and the
// throttle reduction while the angles are being initialised.
#include "ParamPage.h"

class CInitPage : public CParamPage {
  public:
    CInitPage();

    BOOL CheckAngleFactor() { return CheckField(1379); }
    BOOL CheckZeroPoint() { return CheckField(1380); }
    BOOL CheckInitThrottleReduction() { return CheckField(1402); }
    BOOL CheckBendingX1() { return CheckField(1719); }
    BOOL CheckBendingX2() { return CheckField(1720); }
    BOOL CheckBendingX3() { return CheckField(1721); }
    BOOL CheckBendingY1() { return CheckField(1722); }
    BOOL CheckBendingY2() { return CheckField(1723); }
    BOOL CheckBendingY3() { return CheckField(1724); }
    BOOL CheckSteeringX1() { return CheckField(1498); }
    BOOL CheckSteeringX2() { return CheckField(1499); }
    BOOL CheckSteeringX3() { return CheckField(1506); }
    BOOL CheckSteeringY1() { return CheckField(1500); }
    BOOL CheckSteeringY2() { return CheckField(1501); }
    BOOL CheckSteeringY3() { return CheckField(1507); }
};
