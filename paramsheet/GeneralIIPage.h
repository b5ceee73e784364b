#pragma once
// The "General II" tab: the straight-up function, the speed pulses, the driving-cycle speed limit
// and the speed-signal phase.
#include "ParamPage.h"

class CGeneralIIPage : public CParamPage {
  public:
    CGeneralIIPage();
};
