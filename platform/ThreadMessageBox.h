#pragma once
// A message box asked for by a worker thread: shown on the user-interface thread, never blocking
// the thread that asked. Without a running application the text is dropped.
#include <string>

void ShowMessageBoxLater(const std::string& text);
