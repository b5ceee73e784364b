#pragma once
// The "Lamps and buzzer" tab: the times of the warning buzzer, the warning lamp and the stop lamp,
// and three bits of parameter 1000. The switch-off speed can be edited only while the service
// brake test is on.
#include "ParamPage.h"

class CLABPage : public CParamPage {
  public:
    CLABPage();
};
