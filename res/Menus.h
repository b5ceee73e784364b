#pragma once
// The menus and the accelerator table of the main window as data.
#include <span>

// When an item is part of the menu as the user first sees it.
enum class MenuShow {
    Always,
    LanguageEditOnly, // removed outside the language-generation mode by the menu localisation
};

struct MenuItemDef {
    unsigned command; // 0: a separator
    const char* text; // text of the menu resource; nullptr for a separator
    unsigned textId;  // language text that replaces it; 0: kept as it is
    MenuShow show;
};

struct MenuPopupDef {
    const char* text;
    unsigned textId;
    std::span<const MenuItemDef> items;
};

struct MenuDef {
    unsigned id;
    std::span<const MenuPopupDef> popups;
};

// Menu 129 (MOR) and menu 220 (KELM).
const MenuDef& MorMenu();
const MenuDef& KelmMenu();
// The menu of id, or nullptr.
const MenuDef* FindMenu(unsigned id);

// Key codes of the accelerator table (the Windows virtual-key numbers).
enum VirtualKey : unsigned {
    VK_ESCAPE = 0x1B,
    VK_F1 = 0x70,
    VK_F2 = 0x71,
    VK_F3 = 0x72,
    VK_F4 = 0x73,
    VK_F5 = 0x74,
    VK_F6 = 0x75,
    VK_F7 = 0x76,
    VK_F12 = 0x7B,
    VK_KEY_F = 'F',
    VK_KEY_S = 'S',
};

enum KeyModifier : unsigned {
    KEY_NONE = 0,
    KEY_CONTROL = 1,
    KEY_ALT = 2,
};

struct AcceleratorDef {
    unsigned key;       // VirtualKey
    unsigned modifiers; // KeyModifier bits
    unsigned command;
};

// Accelerator table 163.
std::span<const AcceleratorDef> MainAccelerators();
