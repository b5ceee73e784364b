#pragma once
// The "Limits && error tolerances" tab: the thresholds of the sensor supervision, the
// potentiometer mechanical error and the speed signal error.
#include "ParamPage.h"

class CLimitTolPage : public CParamPage {
  public:
    CLimitTolPage();

    BOOL CheckSpeedPulseLoss() { return CheckField(1412); }
    BOOL CheckMaxAngleTolerance() { return CheckField(1405); }
    BOOL CheckPressureSensorTolerance() { return CheckField(1406); }
    BOOL CheckMinActivationAngle() { return CheckField(1409); }
    BOOL CheckMinAngleDifference() { return CheckField(1334); }
    BOOL CheckActivationTestTime() { return CheckField(1410); }
    BOOL CheckMinSpeedForAngleDifference() { return CheckField(1411); }
    BOOL CheckAngleVelocityThreshold() { return CheckField(1365); }
    BOOL CheckMinDetections() { return CheckField(1366); }
    BOOL CheckBrakeCheckAcceleration() { return CheckField(1407); }
    BOOL CheckReverseErrorSpeedLimit() { return CheckField(1408); }
};
