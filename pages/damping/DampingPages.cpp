/*
 * Binds each of seven sheet page ids to a factory that makes a new page of the matching class on
 * every call. Between them the pages cover share of damping, throttle reduction, pressure
 * diagnosis and pulse.
 */
#include "DampingPages.h"

#include "PressureDiagnosisPage.h"
#include "PulsePage.h"
#include "SOD1Page.h"
#include "SOD2Page.h"
#include "SOD3Page.h"
#include "SheetPages.h"
#include "ThrottleRed1Page.h"
#include "ThrottleRed2Page.h"

void RegisterDampingPages() {
    // The explicit return type makes each lambda give back the CParamPage pointer that the
    // registry takes.
    RegisterPageFactory(SheetPage::Damping1, []() -> CParamPage* { return new CSOD1Page; });
    RegisterPageFactory(SheetPage::Damping2, []() -> CParamPage* { return new CSOD2Page; });
    RegisterPageFactory(SheetPage::Damping3, []() -> CParamPage* { return new CSOD3Page; });
    RegisterPageFactory(SheetPage::ThrottleReduction1, []() -> CParamPage* { return new CThrottleRed1Page; });
    RegisterPageFactory(SheetPage::ThrottleReduction2, []() -> CParamPage* { return new CThrottleRed2Page; });
    RegisterPageFactory(SheetPage::PressureDiagnosis,
                        []() -> CParamPage* { return new CPressureDiagnosisPage; });
    RegisterPageFactory(SheetPage::Pulse, []() -> CParamPage* { return new CPulsePage; });
}
