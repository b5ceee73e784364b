#include "IoPages.h"

#include "SheetPages.h"

void RegisterIoPages() {
}
