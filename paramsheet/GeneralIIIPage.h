#pragma once
// The "General III" tab: for the joint type chosen on the General page, its pressure-sensor curve,
// its proportional-valve curve and its damping linearisation. The page keeps the curves of all six
// joint types, switches the shown set on every activation and stores every curve the user changed.
#include "ParamPage.h"

#include <array>
#include <string>

class CGeneralIIIPage : public CParamPage {
  public:
    CGeneralIIIPage();

    BOOL ReloadValues() override;
    BOOL StoreValues() override;
    BOOL AppendReport(std::string& text) override;
    // Read-only state of the edits for the shown set.
    void ApplyCurveEditability();
    // The joint type whose curves the edits hold; -1 before the first.
    signed char ShownJointType() const { return m_shownJointType; }

    static constexpr int kJointTypes = 6;
    static constexpr int kCurvesPerType = 3;

  protected:
    BOOL OnSetActive() override;
    BOOL ReadOwnValues() override;

  private:
    struct PointLists {
        std::string x;
        std::string y;
    };
    // The lists of the curve by index (joint type * 3 + kind).
    PointLists& Lists(int curve);
    std::string ListOfEdits(int kind, int axis) const;
    void TakeEdits();
    void ShowSet(int jointType);

    std::array<PointLists, kJointTypes * kCurvesPerType> m_lists;
    std::array<BOOL, kJointTypes * kCurvesPerType> m_modified{};
    signed char m_shownJointType = -1;
};
