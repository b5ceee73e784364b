#include "DampingPages.h"

#include "SheetPages.h"

void RegisterDampingPages() {
}
