#pragma once
// The "Errors" tab: for each of the 30 error types the controller supervises, its filters, its
// back count start value and the reactions of its replace and protection functions and of its
// handling. One type is shown at a time, chosen in a list; the page keeps the settings of all types
// and writes back every type that was changed.
#include "ParamPage.h"

#include <array>

class CErrorPage : public CParamPage {
  public:
    static constexpr int kErrorTypes = 30;
    // Keys B(t) + 0 to B(t) + 6 of error type t hold its settings.
    static constexpr int kSettingKeys = 7;

    CErrorPage();

    BOOL StoreValues() override;
    BOOL ReloadValues() override;
    BOOL AppendReport(std::string& text) override;

    BOOL CheckForwardFilter() { return CheckField(1628); }
    BOOL CheckBackwardFilter() { return CheckField(1344); }
    BOOL CheckProtectionFilter() { return CheckField(1633); }
    BOOL CheckBackCountStart() { return CheckField(1345); }

    // The selected type's settings into the controls.
    void ShowErrorType();
    // The controls into the selected type's settings; a value that differs is marked changed.
    BOOL TakeShownValues();
    // The selected type's settings as the controls show them.
    std::array<double, kSettingKeys> ShownValues() const;
    int SelectedType() const { return m_selected; }

  protected:
    BOOL OnInitDialog() override;
    BOOL ReadOwnValues() override;
    void OnLoaded() override;
    void OnComboSelected(int combo) override;
    int BoxKey(int box) const override;

  private:
    // Settings of one error type by key offset; masks as whole numbers.
    struct ErrorTypeSettings {
        std::array<double, kSettingKeys> value{};
        std::array<BOOL, kSettingKeys> changed{};
    };

    // The first type's records (their limits, decimals and units serve every type) and the
    // settings of all types. FALSE when a record of the first type cannot be read.
    BOOL ReadErrorTypes();

    std::array<NumValueRec, kSettingKeys> m_reference{};
    std::array<ErrorTypeSettings, kErrorTypes> m_settings{};
    BYTE m_selected = 0;
};
