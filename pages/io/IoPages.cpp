/*
 * Binds each parameter-sheet page of this library to a factory that creates its page object, so
 * the sheet builds pages by SheetPage value without naming the classes.
 */
#include "IoPages.h"

#include "Angles1Page.h"
#include "Can1Page.h"
#include "Can2Page.h"
#include "Can3Page.h"
#include "CommPage.h"
#include "ErrorPage.h"
#include "InitPage.h"
#include "InputPage.h"
#include "LABPage.h"
#include "LimitTolPage.h"
#include "OutputPage.h"
#include "SheetPages.h"

// Each factory returns a newly allocated page on every call, and the lambdas capture nothing.
// Eleven sheet pages are registered here.
void RegisterIoPages() {
    RegisterPageFactory(SheetPage::LampsAndBuzzer, []() -> CParamPage* { return new CLABPage; });
    RegisterPageFactory(SheetPage::LimitsAndTolerances, []() -> CParamPage* { return new CLimitTolPage; });
    RegisterPageFactory(SheetPage::Can1, []() -> CParamPage* { return new CCan1Page; });
    RegisterPageFactory(SheetPage::Can2, []() -> CParamPage* { return new CCan2Page; });
    RegisterPageFactory(SheetPage::Can3, []() -> CParamPage* { return new CCan3Page; });
    RegisterPageFactory(SheetPage::Angles, []() -> CParamPage* { return new CAngles1Page; });
    RegisterPageFactory(SheetPage::Communication, []() -> CParamPage* { return new CCommPage; });
    RegisterPageFactory(SheetPage::Initialisation, []() -> CParamPage* { return new CInitPage; });
    RegisterPageFactory(SheetPage::Inputs, []() -> CParamPage* { return new CInputPage; });
    RegisterPageFactory(SheetPage::Outputs, []() -> CParamPage* { return new COutputPage; });
    RegisterPageFactory(SheetPage::Errors, []() -> CParamPage* { return new CErrorPage; });
}
