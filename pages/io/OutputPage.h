#pragma once
// The "Outputs" tab: when the interlock / park-brake output is switched: the speed limits to
// activate and deactivate it, the termination impulse and the collision angle over speed.
#include "ParamPage.h"

class COutputPage : public CParamPage {
  public:
    COutputPage();

    BOOL CheckActivationSpeed() { return CheckField(1448); }
    BOOL CheckDeactivationSpeed() { return CheckField(1450); }
    BOOL CheckCollisionSpeed1() { return CheckField(1452); }
    BOOL CheckCollisionSpeed2() { return CheckField(1454); }
    BOOL CheckCollisionAngle1() { return CheckField(1453); }
    BOOL CheckCollisionAngle2() { return CheckField(1455); }

  protected:
    BOOL BoxesNeedLoad() const override { return TRUE; }
};
