#include "ParamFileCalls.h"

#include "Globals.h"
#include "UiServices.h"

ParameterFileOptions CurrentParameterFileOptions() {
    return {g_DeviceFamily, g_UserId, g_LastModifiedBy, g_LastModifiedTime};
}

void ShowParameterFileMessage(const std::optional<ParameterFileMessage>& message) {
    if (message) {
        Ui().MessageBox(ParameterFileMessageText(*message), MsgButtons::Ok, MsgIcon::Error);
    }
}
