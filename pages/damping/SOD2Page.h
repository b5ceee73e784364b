#pragma once
// The "Damping II" tab: the damping components of the bending angle and of the angle velocity,
// each switched forward and backward by bits of the damping flag word and described by a base
// function (six points for the angle velocity) and a speed curve.
#include "ParamPage.h"

class CSOD2Page : public CParamPage {
  public:
    CSOD2Page();

    BOOL CheckBendingBaseX1() { return CheckField(1481); }
    BOOL CheckBendingBaseX2() { return CheckField(1482); }
    BOOL CheckBendingBaseY1() { return CheckField(1483); }
    BOOL CheckBendingBaseY2() { return CheckField(1484); }
    BOOL CheckBendingSpeedX1() { return CheckField(1486); }
    BOOL CheckBendingSpeedX2() { return CheckField(1487); }
    BOOL CheckBendingSpeedY1() { return CheckField(1488); }
    BOOL CheckBendingSpeedY2() { return CheckField(1489); }
    BOOL CheckVelocityBaseX1() { return CheckField(1494); }
    BOOL CheckVelocityBaseX2() { return CheckField(1495); }
    BOOL CheckVelocityBaseX3() { return CheckField(1504); }
    BOOL CheckVelocityBaseX4() { return CheckField(1506); }
    BOOL CheckVelocityBaseX5() { return CheckField(1507); }
    BOOL CheckVelocityBaseX6() { return CheckField(1510); }
    BOOL CheckVelocityBaseY1() { return CheckField(1496); }
    BOOL CheckVelocityBaseY2() { return CheckField(1497); }
    BOOL CheckVelocityBaseY3() { return CheckField(1505); }
    BOOL CheckVelocityBaseY4() { return CheckField(1508); }
    BOOL CheckVelocityBaseY5() { return CheckField(1509); }
    BOOL CheckVelocityBaseY6() { return CheckField(1511); }
    BOOL CheckVelocitySpeedX1() { return CheckField(1499); }
    BOOL CheckVelocitySpeedX2() { return CheckField(1500); }
    BOOL CheckVelocitySpeedY1() { return CheckField(1501); }
    BOOL CheckVelocitySpeedY2() { return CheckField(1502); }

  protected:
    BOOL BoxStatesNeedLoad() const override { return TRUE; }
};
