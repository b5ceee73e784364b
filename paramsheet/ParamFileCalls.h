#pragma once
// What the sheet and the KELM list pass to the parameter file calls, and how they show the answer.
#include "ParamFile.h"

#include <optional>

// The family of the program and the user stamps it holds.
ParameterFileOptions CurrentParameterFileOptions();

// The message of a save or load, if any: a refusal in an error box, the notice of a load that
// succeeded in an information box.
void ShowParameterFileMessage(const std::optional<ParameterFileMessage>& message);
