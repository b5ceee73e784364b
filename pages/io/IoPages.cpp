#include "IoPages.h"

#include "LABPage.h"
#include "LimitTolPage.h"
#include "SheetPages.h"

void RegisterIoPages() {
    RegisterPageFactory(SheetPage::LampsAndBuzzer, []() -> CParamPage* { return new CLABPage; });
    RegisterPageFactory(SheetPage::LimitsAndTolerances, []() -> CParamPage* { return new CLimitTolPage; });
}
