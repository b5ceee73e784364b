#pragma once
// The "Angles" tab: the supervision of the articulation angle before the end stop of the joint, per
// angle range forward and backward (supervision, angle, buzzer, damping and throttle shares), and
// two switches of the angle measurement.
#include "ParamPage.h"

class CAngles1Page : public CParamPage {
  public:
    CAngles1Page();

    // In the language-generation mode only the open label edit is committed.
    BOOL ValidateAll() override;

    BOOL CheckWarningAngleForward() { return CheckField(1680); }
    BOOL CheckAlarmAngleForward() { return CheckField(1684); }
    BOOL CheckWarningAngleBackward() { return CheckField(1692); }
    BOOL CheckAlarmAngleBackward() { return CheckField(1696); }
    BOOL CheckStopAngleBackward() { return CheckField(1700); }
    BOOL CheckThrottleWarningForward() { return CheckField(1344); }
    BOOL CheckThrottleAlarmForward() { return CheckField(1345); }
    BOOL CheckThrottleWarningBackward() { return CheckField(1347); }
    BOOL CheckThrottleAlarmBackward() { return CheckField(1348); }
    BOOL CheckThrottleStopBackward() { return CheckField(1349); }
    BOOL CheckThrottleCollisionBackward() { return CheckField(1350); }
    BOOL CheckDampingWarningForward() { return CheckField(1683); }
    BOOL CheckDampingAlarmForward() { return CheckField(1687); }
    BOOL CheckDampingWarningBackward() { return CheckField(1695); }
    BOOL CheckDampingAlarmBackward() { return CheckField(1699); }
    BOOL CheckDampingStopBackward() { return CheckField(1703); }
    BOOL CheckDampingCollisionBackward() { return CheckField(1707); }
    BOOL CheckDampingCollisionForward() { return CheckField(1691); }
    BOOL CheckThrottleCollisionForward() { return CheckField(1346); }
};
