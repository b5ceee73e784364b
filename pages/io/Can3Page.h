#pragma once
// The "CAN Messages III" tab: how the controller receives the reverse signal over CAN.
#include "ParamPage.h"

class CCan3Page : public CParamPage {
  public:
    CCan3Page();

    BOOL CheckReverseSignalIdentifier() { return CheckField(1749); }
    BOOL CheckReverseSignalBitmask() { return CheckField(1406); }
    BOOL CheckReverseSignalBlockLength() { return CheckField(1764); }
    BOOL CheckReverseSignalOffset() { return CheckField(1402); }
    BOOL CheckReverseSignalReceiveRaster() { return CheckField(1750); }
};
