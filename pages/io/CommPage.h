#pragma once
// The "Communication" tab: the CAN baud rate, identifier and time cycle of the controller's CAN
// message and of the TSC1 message, the throttle reduction over CAN and the KWP 2000 address.
#include "ParamPage.h"

class CCommPage : public CParamPage {
  public:
    CCommPage();

    BOOL CheckCan1Identifier() { return CheckField(1340); }
    BOOL CheckCan1Timing() { return CheckField(1341); }
    BOOL CheckCan2Identifier() { return CheckField(1344); }
    BOOL CheckCan2Timing() { return CheckField(1345); }
    BOOL CheckDeviceAddress() { return CheckField(1415); }
    BOOL CheckInternalReduction1() { return CheckField(1878); }
    BOOL CheckInternalReduction2() { return CheckField(1879); }
    BOOL CheckCanReduction1() { return CheckField(1880); }
    BOOL CheckCanReduction2() { return CheckField(1881); }
};
