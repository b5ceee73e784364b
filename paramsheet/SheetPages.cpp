/*
 * Holds the parameter sheet's page tables and its registry of page factories. kSheetPages lists
 * each page with its class name, template number and title text in tab order, which is also the
 * enum's order; kValidationOrder and kPrintOrder list the same pages in other orders, the print
 * order without Errors. The registry is filled on first use with the four page classes of this
 * folder and holds null for the rest until RegisterPageFactory sets them.
 */
#include "SheetPages.h"

#include "ExpertPage.h"
#include "GeneralIIIPage.h"
#include "GeneralIIPage.h"
#include "GeneralPage.h"

namespace {

using enum SheetPage;

// Each page class gives a plain function that fits the PageFactory pointer type.
template <class Page> CParamPage* NewPage() {
    return new Page;
}

std::array<PageFactory, kSheetPageCount> BuiltInFactories() {
    std::array<PageFactory, kSheetPageCount> factories{};
    factories[Index(General)] = &NewPage<CGeneralPage>;
    factories[Index(GeneralII)] = &NewPage<CGeneralIIPage>;
    factories[Index(GeneralIII)] = &NewPage<CGeneralIIIPage>;
    factories[Index(Expert)] = &NewPage<CExpertPage>;
    return factories;
}

// A function-local static is set up on its first call, so a registration made during another
// file's static initialisation still finds the built-in entries.
std::array<PageFactory, kSheetPageCount>& Factories() {
    static std::array<PageFactory, kSheetPageCount> factories = BuiltInFactories();
    return factories;
}

} // namespace

// Entry i must describe the page whose Index is i, since the tables are looked up by Index.
const std::array<SheetPageInfo, kSheetPageCount> kSheetPages{{
    {General, "CGeneralPage", 181, 10300},
    {GeneralII, "CGeneralIIPage", 195, 10301},
    {GeneralIII, "CGeneralIIIPage", 198, 10332},
    {Angles, "CAngles1Page", 188, 10324},
    {Inputs, "CInputPage", 186, 10276},
    {Outputs, "COutputPage", 190, 10295},
    {Damping1, "CSOD1Page", 191, 10315},
    {Damping2, "CSOD2Page", 192, 10318},
    {Damping3, "CSOD3Page", 193, 10321},
    {Communication, "CCommPage", 182, 10285},
    {Can1, "CCan1Page", 201, 10341},
    {Can2, "CCan2Page", 202, 10342},
    {Can3, "CCan3Page", 203, 10346},
    {Expert, "CExpertPage", 194, 10291},
    {Errors, "CErrorPage", 196, 10303},
    {LampsAndBuzzer, "CLABPage", 184, 10288},
    {LimitsAndTolerances, "CLimitTolPage", 183, 10281},
    {Initialisation, "CInitPage", 185, 10284},
    {ThrottleReduction1, "CThrottleRed1Page", 187, 10304},
    {ThrottleReduction2, "CThrottleRed2Page", 189, 10309},
    {PressureDiagnosis, "CPressureDiagnosisPage", 213, 10716},
    {Pulse, "CPulsePage", 214, 10717},
}};

// Each of the 22 pages appears exactly once.
const std::array<SheetPage, kSheetPageCount> kValidationOrder{
    Inputs,
    Damping1,
    Initialisation,
    Communication,
    LimitsAndTolerances,
    Damping2,
    Damping3,
    LampsAndBuzzer,
    Outputs,
    General,
    Expert,
    Angles,
    ThrottleReduction1,
    ThrottleReduction2,
    GeneralII,
    Errors,
    GeneralIII,
    Can1,
    Can2,
    Can3,
    PressureDiagnosis,
    Pulse,
};

// All pages but Errors, 21 in all; the Errors report is added after them only on request.
const std::array<SheetPage, kSheetPageCount - 1> kPrintOrder{
    General,
    GeneralII,
    GeneralIII,
    LimitsAndTolerances,
    Inputs,
    Outputs,
    Communication,
    LampsAndBuzzer,
    Initialisation,
    ThrottleReduction1,
    ThrottleReduction2,
    Damping1,
    Damping2,
    Damping3,
    Expert,
    Angles,
    Can1,
    Can2,
    Can3,
    PressureDiagnosis,
    Pulse,
};

// Gives null for a page that no factory has been registered for.
PageFactory GetPageFactory(SheetPage page) {
    return Factories()[Index(page)];
}

// A later registration replaces an earlier one, built-in entries included.
void RegisterPageFactory(SheetPage page, PageFactory factory) {
    Factories()[Index(page)] = factory;
}
