#include "IoPages.h"

#include "ErrorPage.h"
#include "InputPage.h"
#include "OutputPage.h"
#include "SheetPages.h"

void RegisterIoPages() {
    RegisterPageFactory(SheetPage::Inputs, []() -> CParamPage* { return new CInputPage; });
    RegisterPageFactory(SheetPage::Outputs, []() -> CParamPage* { return new COutputPage; });
    RegisterPageFactory(SheetPage::Errors, []() -> CParamPage* { return new CErrorPage; });
}
