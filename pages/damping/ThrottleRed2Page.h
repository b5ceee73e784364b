#pragma once
// The "Throttle reduction II" tab: the throttle reduction by angle and speed, forward (start speed
// 33, map 63, switched by bit 0x08 of 1000) and backward (start speed 34, map 64). The maps are
// printed as grids.
#include "ParamPage.h"

class CThrottleRed2Page : public CParamPage {
  public:
    CThrottleRed2Page();

    BOOL CheckForwardAngle1() { return CheckField(1430); }
    BOOL CheckForwardAngle2() { return CheckField(1431); }
    BOOL CheckForwardAngle3() { return CheckField(1434); }
    BOOL CheckForwardSpeed1() { return CheckField(1429); }
    BOOL CheckForwardSpeed2() { return CheckField(1432); }
    BOOL CheckForwardReduction1() { return CheckField(1433); }
    BOOL CheckForwardReduction2() { return CheckField(1651); }
    BOOL CheckForwardReduction3() { return CheckField(1652); }
    BOOL CheckForwardReduction4() { return CheckField(1344); }
    BOOL CheckForwardReduction5() { return CheckField(1360); }
    BOOL CheckForwardReduction6() { return CheckField(1361); }
    BOOL CheckBackwardAngle1() { return CheckField(1442); }
    BOOL CheckBackwardAngle2() { return CheckField(1443); }
    BOOL CheckBackwardSpeed1() { return CheckField(1441); }
    BOOL CheckBackwardSpeed2() { return CheckField(1444); }
    BOOL CheckBackwardReduction1() { return CheckField(1445); }
    BOOL CheckBackwardReduction2() { return CheckField(1655); }
    BOOL CheckBackwardReduction3() { return CheckField(1345); }
    BOOL CheckBackwardReduction4() { return CheckField(1362); }
    BOOL CheckForwardStartSpeed() { return CheckField(1427); }
    BOOL CheckBackwardStartSpeed() { return CheckField(1439); }

  protected:
    BOOL BoxesNeedLoad() const override { return TRUE; }
    // The grid of the map line.key: its angle row, one row of cells per speed point, the captions.
    BOOL OwnReportLine(const ReportLine& line, std::string* out) const override;
};
