#include "IoPages.h"

#include "Angles1Page.h"
#include "CommPage.h"
#include "InitPage.h"
#include "SheetPages.h"

void RegisterIoPages() {
    RegisterPageFactory(SheetPage::Angles, []() -> CParamPage* { return new CAngles1Page; });
    RegisterPageFactory(SheetPage::Communication, []() -> CParamPage* { return new CCommPage; });
    RegisterPageFactory(SheetPage::Initialisation, []() -> CParamPage* { return new CInitPage; });
}
