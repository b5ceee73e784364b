/*
 * Holds the main window's two menus and its accelerator table as static constant data, so the
 * returned references and spans stay valid for the whole run. In the MOR menu (129), most items
 * carry a language text id that replaces the resource text. In the KELM menu (220), every textId
 * is 0, so its texts stay as written. FindMenu selects one of the two by resource id, and MorMenu
 * and KelmMenu return the same objects.
 */
#include "Menus.h"

#include "Commands.h"

#include <array>

namespace {

// Command 0 and a nullptr text mark a separator, and it shows in every mode.
constexpr MenuItemDef kSeparator{0, nullptr, 0, MenuShow::Always};

// Menu 129
constexpr std::array kMorProgram{
    MenuItemDef{ID_EXIT, "&Exit", 10625, MenuShow::Always},
};
constexpr std::array kMorParameter{
    MenuItemDef{ID_CONNECT, "&Connect MOR", 10605, MenuShow::Always},
    MenuItemDef{ID_DISCONNECT, "&Disconnect MOR", 10606, MenuShow::Always},
    kSeparator,
    MenuItemDef{ID_SHOW_PARAMETERS, "&Show Parameters", 10607, MenuShow::Always},
    MenuItemDef{ID_CHANGE_PARAMETERS, "&Change Parameters", 10600, MenuShow::Always},
    MenuItemDef{ID_INIT_ANGLES, "&Initialize Potentiometers", 10601, MenuShow::Always},
};
// ID_MISUSE has textId 0, so its English text is kept even when the other texts are replaced.
constexpr std::array kMorTest{
    MenuItemDef{ID_CURRENT_VALUES, "&Current Values", 10609, MenuShow::Always},
    MenuItemDef{ID_SET_OUTPUTS, "&Set outputs", 10602, MenuShow::Always},
    kSeparator,
    MenuItemDef{ID_ERROR_MEMORY, "&Error memory", 10610, MenuShow::Always},
    MenuItemDef{ID_MISUSE, "&Misuse functions", 0, MenuShow::Always},
};
// The separator here is LanguageEditOnly, like the two items after it. Outside the
// language-generation mode all three are removed, and no separator is left dangling at the end of
// the popup.
constexpr std::array kMorSettings{
    MenuItemDef{ID_SERIAL_INTERFACE, "&Serial interface", 10614, MenuShow::Always},
    MenuItemDef{ID_ADDRESS, "MO&R Adress", 10682, MenuShow::Always},
    MenuItemDef{ID_CHOOSE_LANGUAGE, "&Choose systemlanguage", 10615, MenuShow::Always},
    MenuItemDef{ID_CHOOSE_PRINTER, "C&hoose Printer", 10632, MenuShow::Always},
    MenuItemDef{0, nullptr, 0, MenuShow::LanguageEditOnly},
    MenuItemDef{ID_SAVE_LANGUAGE, "Sa&ve language modifications", 10620, MenuShow::LanguageEditOnly},
    MenuItemDef{ID_EDIT_STRINGS, "E&dit strings", 10619, MenuShow::LanguageEditOnly},
};
constexpr std::array kMorFlash{
    MenuItemDef{ID_READ_FLASH, "&Read Flash Eprom ", 10628, MenuShow::Always},
    MenuItemDef{ID_WRITE_FLASH, "Write &Flash Eprom", 10629, MenuShow::Always},
};
constexpr std::array kMorHelp{
    MenuItemDef{ID_ABOUT, "&About", 10623, MenuShow::Always},
};
// Array order gives the order on the menu bar. "&&" shows a literal ampersand, while a single "&"
// marks the mnemonic letter.
constexpr std::array kMorPopups{
    MenuPopupDef{"P&rogram", 10603, kMorProgram},        MenuPopupDef{"P&arameter", 10604, kMorParameter},
    MenuPopupDef{"&Test && Diagnosis", 10608, kMorTest}, MenuPopupDef{"S&ettings", 10613, kMorSettings},
    MenuPopupDef{"&Flash Eprom", 10627, kMorFlash},      MenuPopupDef{"&Help", 10622, kMorHelp},
};

// Menu 220: its texts are never replaced.
constexpr std::array kKelmProgram{
    MenuItemDef{ID_EXIT, "&Exit", 0, MenuShow::Always},
};
// ID_INIT_ANGLES appears here as "Preset Parameters"; it is the same command number as MOR's
// "Initialize Potentiometers".
constexpr std::array kKelmParameter{
    MenuItemDef{ID_CONNECT, "&Connect KELM", 0, MenuShow::Always},
    MenuItemDef{ID_DISCONNECT, "&Disconnect KELM", 0, MenuShow::Always},
    kSeparator,
    MenuItemDef{ID_SHOW_PARAMETERS, "&Show Parameters", 0, MenuShow::Always},
    MenuItemDef{ID_CHANGE_PARAMETERS, "&Change Parameters", 0, MenuShow::Always},
    MenuItemDef{ID_INIT_ANGLES, "&Preset Parameters", 0, MenuShow::Always},
};
constexpr std::array kKelmTest{
    MenuItemDef{ID_CURRENT_VALUES, "&Current Values", 0, MenuShow::Always},
    MenuItemDef{ID_SET_OUTPUTS, "&Set outputs", 0, MenuShow::Always},
    kSeparator,
    MenuItemDef{ID_ERROR_MEMORY, "&Error memory", 0, MenuShow::Always},
};
// Unlike MOR, the language items are Always, so KELM shows them in every mode.
constexpr std::array kKelmSettings{
    MenuItemDef{ID_SERIAL_INTERFACE, "&Serial interface", 0, MenuShow::Always},
    MenuItemDef{ID_CHOOSE_LANGUAGE, "&Choose systemlanguage", 0, MenuShow::Always},
    kSeparator,
    MenuItemDef{ID_SAVE_LANGUAGE, "S&ave language modifications", 0, MenuShow::Always},
    MenuItemDef{ID_EDIT_STRINGS, "&Edit strings manually", 0, MenuShow::Always},
};
constexpr std::array kKelmHelp{
    MenuItemDef{ID_ABOUT, "&About", 0, MenuShow::Always},
};
// KELM has five popups and no Flash Eprom popup.
constexpr std::array kKelmPopups{
    MenuPopupDef{"P&rogram", 0, kKelmProgram},
    MenuPopupDef{"P&arameter", 0, kKelmParameter},
    MenuPopupDef{"&Test && Diagnosis", 0, kKelmTest},
    MenuPopupDef{"S&ettings", 0, kKelmSettings},
    MenuPopupDef{"&Help", 0, kKelmHelp},
};

const MenuDef kMorMenu{IDR_MENU_MOR, kMorPopups};
const MenuDef kKelmMenu{IDR_MENU_KELM, kKelmPopups};

// Each entry maps a key plus modifier bits to a command. For example, Ctrl+Alt+F12 has modifiers 1
// | 2 = 3. A letter key uses its upper-case character code, as with 'F' here.
constexpr std::array kAccelerators{
    AcceleratorDef{VK_F2, KEY_NONE, ID_ACCEL_CONNECT},
    AcceleratorDef{VK_F3, KEY_NONE, ID_ACCEL_DISCONNECT},
    AcceleratorDef{VK_F4, KEY_NONE, ID_ACCEL_ERROR_MEMORY},
    AcceleratorDef{VK_F5, KEY_NONE, ID_ACCEL_CURRENT_VALUES},
    AcceleratorDef{VK_F6, KEY_NONE, ID_ACCEL_SET_OUTPUTS},
    AcceleratorDef{VK_F7, KEY_NONE, ID_ACCEL_INIT_ANGLES},
    AcceleratorDef{VK_KEY_F, KEY_ALT, ID_ACCEL_WRITE_FLASH},
    AcceleratorDef{VK_KEY_S, KEY_ALT, ID_ACCEL_SET_OUTPUTS_ALT},
    AcceleratorDef{VK_ESCAPE, KEY_NONE, ID_ACCEL_ESCAPE},
    AcceleratorDef{VK_F1, KEY_NONE, ID_ACCEL_HELP},
    AcceleratorDef{VK_F12, KEY_CONTROL | KEY_ALT, ID_ACCEL_HIDDEN},
};

} // namespace

const MenuDef& MorMenu() {
    return kMorMenu;
}
const MenuDef& KelmMenu() {
    return kKelmMenu;
}

// Only ids 129 and 220 match; every other id gives nullptr.
const MenuDef* FindMenu(unsigned id) {
    if (id == IDR_MENU_MOR)
        return &kMorMenu;
    if (id == IDR_MENU_KELM)
        return &kKelmMenu;
    return nullptr;
}

std::span<const AcceleratorDef> MainAccelerators() {
    return kAccelerators;
}
