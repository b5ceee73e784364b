#include "ParamFileCalls.h"

#include "Globals.h"
#include "UiServices.h"

ParameterFileOptions CurrentParameterFileOptions() {
    return {g_DeviceFamily, g_UserId, g_LastModifiedBy, g_LastModifiedTime};
}

void ShowParameterFileMessage(const std::optional<ParameterFileMessage>& message) {
    if (message) {
        // Without a text id it is the notice of a load that succeeded.
        const MsgIcon icon = message->textId == 0 ? MsgIcon::Information : MsgIcon::Error;
        Ui().MessageBox(ParameterFileMessageText(*message), MsgButtons::Ok, icon);
    }
}
