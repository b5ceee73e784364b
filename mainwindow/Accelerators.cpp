/*
 * Maps the main accelerator table, written with virtual-key codes and modifier flags, onto Qt key
 * codes and modifiers and finds the command for a pressed key. TranslateAccelerator converts each
 * table entry and compares it with the event's key and masked modifiers.
 */
#include "Accelerators.h"

#include "Menus.h"

namespace {

// Shift is kept in the mask although QtModifiers never sets it, so any key pressed with Shift
// matches no entry.
constexpr Qt::KeyboardModifiers kAcceleratorModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;

int QtKey(unsigned virtualKey) {
    // Function keys are counted from F1: F5 is four past F1 and gives Qt::Key_F1 + 4, which is
    // Qt::Key_F5.
    if (virtualKey >= VK_F1 && virtualKey <= VK_F12)
        return Qt::Key_F1 + static_cast<int>(virtualKey - VK_F1);
    if (virtualKey == VK_ESCAPE)
        return Qt::Key_Escape;
    return static_cast<int>(virtualKey); // letters: Qt uses the upper-case code
}

Qt::KeyboardModifiers QtModifiers(unsigned modifiers) {
    Qt::KeyboardModifiers result;
    if (modifiers & KEY_CONTROL)
        result |= Qt::ControlModifier;
    if (modifiers & KEY_ALT)
        result |= Qt::AltModifier;
    return result;
}

} // namespace

UINT TranslateAccelerator(int key, Qt::KeyboardModifiers modifiers) {
    // The first matching entry in table order wins; the table is scanned anew on every call.
    for (const AcceleratorDef& accelerator : MainAccelerators()) {
        if (QtKey(accelerator.key) == key &&
            QtModifiers(accelerator.modifiers) == (modifiers & kAcceleratorModifiers))
            return accelerator.command;
    }
    return 0;
}
