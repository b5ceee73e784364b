#pragma once
// The accelerator table as Qt keys.
#include "WinTypes.h"

#include <Qt>

// The command of the accelerator for a key with its modifiers; 0 when none.
UINT TranslateAccelerator(int key, Qt::KeyboardModifiers modifiers);
