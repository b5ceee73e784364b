#pragma once
// The 22 pages of the parameter sheet: their tab order, the order in which the sheet validates and
// stores them, the order of the printout, and the factory of each page class. The pages of this
// folder come with their factories; the page libraries register theirs (RegisterPageFactory) once
// at start-up. A page without a factory is left out of the sheet.
#include "WinTypes.h"

#include <array>
#include <cstddef>

class CParamPage;

// The pages in tab order.
enum class SheetPage {
    General,
    GeneralII,
    GeneralIII,
    Angles,
    Inputs,
    Outputs,
    Damping1,
    Damping2,
    Damping3,
    Communication,
    Can1,
    Can2,
    Can3,
    Expert,
    Errors,
    LampsAndBuzzer,
    LimitsAndTolerances,
    Initialisation,
    ThrottleReduction1,
    ThrottleReduction2,
    PressureDiagnosis,
    Pulse,
};
inline constexpr std::size_t kSheetPageCount = 22;

struct SheetPageInfo {
    SheetPage page;
    const char* className;
    int templateId;
    UINT titleText;
};

// Tab order.
extern const std::array<SheetPageInfo, kSheetPageCount> kSheetPages;
// The order of ValidateAll and StoreValues.
extern const std::array<SheetPage, kSheetPageCount> kValidationOrder;
// The order of the printout; the Errors page follows last when the user asks for it.
extern const std::array<SheetPage, kSheetPageCount - 1> kPrintOrder;

// A new page object (no controls yet).
using PageFactory = CParamPage* (*)();

// The factory of a page; nullptr while none is there.
PageFactory GetPageFactory(SheetPage page);
// Sets the factory of a page (nullptr removes it).
void RegisterPageFactory(SheetPage page, PageFactory factory);

inline constexpr std::size_t Index(SheetPage page) {
    return static_cast<std::size_t>(page);
}
