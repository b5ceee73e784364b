#pragma once
// The "Expert" tab: output-test speed limit, substitute angles, the software version text, the
// angle hysteresis curve, the forced synchronisation time and three switches.
#include "ParamPage.h"

class CExpertPage : public CParamPage {
  public:
    CExpertPage();
};
