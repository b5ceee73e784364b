/*
 * Declares the speed and steering-angle CAN page, whose Check methods validate single edits by
 * control id.
 */
#pragma once
// The "CAN Messages I" tab: how the controller receives the speed and the steering angle over CAN.
#include "ParamPage.h"

class CCan1Page : public CParamPage {
  public:
    CCan1Page();

    // The speed methods use the upper-group edit ids from kCanFields; the steering-angle methods
    // use the lower-group ids of the same fields.
    BOOL CheckSpeedIdentifier() { return CheckField(1749); }
    BOOL CheckSpeedBitmask() { return CheckField(1406); }
    BOOL CheckSpeedScaling() { return CheckField(1408); }
    BOOL CheckSpeedBlockLength() { return CheckField(1764); }
    BOOL CheckSpeedOffset() { return CheckField(1402); }
    BOOL CheckSpeedReceiveRaster() { return CheckField(1750); }
    BOOL CheckSpeedMessageLength() { return CheckField(1404); }
    BOOL CheckSteeringAngleIdentifier() { return CheckField(1751); }
    BOOL CheckSteeringAngleBitmask() { return CheckField(1414); }
    BOOL CheckSteeringAngleScaling() { return CheckField(1416); }
    BOOL CheckSteeringAngleBlockLength() { return CheckField(1765); }
    BOOL CheckSteeringAngleOffset() { return CheckField(1410); }
    BOOL CheckSteeringAngleReceiveRaster() { return CheckField(1752); }
    BOOL CheckSteeringAngleMessageLength() { return CheckField(1412); }
};
