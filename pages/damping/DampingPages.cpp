#include "DampingPages.h"

#include "SOD1Page.h"
#include "SOD2Page.h"
#include "SOD3Page.h"
#include "SheetPages.h"

void RegisterDampingPages() {
    RegisterPageFactory(SheetPage::Damping1, []() -> CParamPage* { return new CSOD1Page; });
    RegisterPageFactory(SheetPage::Damping2, []() -> CParamPage* { return new CSOD2Page; });
    RegisterPageFactory(SheetPage::Damping3, []() -> CParamPage* { return new CSOD3Page; });
}
