#include "DampingPages.h"

#include "PressureDiagnosisPage.h"
#include "PulsePage.h"
#include "SheetPages.h"
#include "ThrottleRed1Page.h"
#include "ThrottleRed2Page.h"

void RegisterDampingPages() {
    RegisterPageFactory(SheetPage::ThrottleReduction1, []() -> CParamPage* { return new CThrottleRed1Page; });
    RegisterPageFactory(SheetPage::ThrottleReduction2, []() -> CParamPage* { return new CThrottleRed2Page; });
    RegisterPageFactory(SheetPage::PressureDiagnosis,
                        []() -> CParamPage* { return new CPressureDiagnosisPage; });
    RegisterPageFactory(SheetPage::Pulse, []() -> CParamPage* { return new CPulsePage; });
}
