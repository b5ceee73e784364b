#pragma once
// The wait cursor for a scope: it ends however the scope is left.
#include "UiServices.h"

class WaitCursor {
  public:
    WaitCursor() { Ui().BeginWaitCursor(); }
    ~WaitCursor() { Ui().EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
