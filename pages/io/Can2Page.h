#pragma once
// The "CAN Messages II" tab: how the controller receives the brake and the emergency-release
// signals over CAN.
#include "ParamPage.h"

class CCan2Page : public CParamPage {
  public:
    CCan2Page();

    BOOL CheckBrakeIdentifier() { return CheckField(1749); }
    BOOL CheckBrakeBitmask() { return CheckField(1406); }
    BOOL CheckBrakeBlockLength() { return CheckField(1764); }
    BOOL CheckBrakeOffset() { return CheckField(1402); }
    BOOL CheckBrakeReceiveRaster() { return CheckField(1750); }
    BOOL CheckEmergencyReleaseIdentifier() { return CheckField(1751); }
    BOOL CheckEmergencyReleaseBitmask() { return CheckField(1414); }
    BOOL CheckEmergencyReleaseBlockLength() { return CheckField(1765); }
    BOOL CheckEmergencyReleaseOffset() { return CheckField(1410); }
    BOOL CheckEmergencyReleaseReceiveRaster() { return CheckField(1752); }
};
