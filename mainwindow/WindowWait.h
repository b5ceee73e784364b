#pragma once
// A wait of the user-interface thread: the window paints and the link reports, user input waits.
#include <chrono>

void WaitWithoutUserInput(std::chrono::milliseconds nominal);
