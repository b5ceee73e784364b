#pragma once
// Command numbers of the menus, accelerators and toolbar, and the numbers of the main window's
// resources and controls. Window message numbers are a separate set (platform/Messages.h); a
// number may appear in both.

enum CommandId : unsigned {
    // Menu items
    ID_EXIT = 12701,
    ID_CONNECT = 12702,
    ID_DISCONNECT = 12703,
    ID_CHANGE_PARAMETERS = 12704,
    ID_INIT_ANGLES = 12705,
    ID_SHOW_PARAMETERS = 12706,
    ID_CURRENT_VALUES = 12707,
    ID_SET_OUTPUTS = 12710,
    ID_SERIAL_INTERFACE = 12713,
    ID_CHOOSE_LANGUAGE = 12714,
    ID_READ_FLASH = 12717,
    ID_WRITE_FLASH = 12718,
    ID_ABOUT = 12719,
    ID_ERROR_MEMORY = 12727,
    ID_CHOOSE_PRINTER = 12741,
    ID_EDIT_STRINGS = 12751,
    ID_SAVE_LANGUAGE = 40050,
    ID_MISUSE = 40053,
    ID_ADDRESS = 40054,

    // Accelerators
    ID_ACCEL_WRITE_FLASH = 40028,
    ID_ACCEL_CONNECT = 40029,
    ID_ACCEL_DISCONNECT = 40030,
    ID_ACCEL_CURRENT_VALUES = 40031,
    ID_ACCEL_ESCAPE = 40032,
    ID_ACCEL_SET_OUTPUTS_ALT = 40040,
    ID_ACCEL_HELP = 40045,
    ID_ACCEL_ERROR_MEMORY = 40046,
    ID_ACCEL_SET_OUTPUTS = 40047,
    ID_ACCEL_HIDDEN = 40048,
    ID_ACCEL_INIT_ANGLES = 40055,

    // Toolbar buttons (with ID_INIT_ANGLES and ID_ERROR_MEMORY)
    ID_TOOL_CONNECT = 1124,
    ID_TOOL_DISCONNECT = 1125,
    ID_TOOL_CURRENT_VALUES = 40043,
    ID_TOOL_SET_OUTPUTS = 40044,

    // Help commands of the class library
    ID_HELP_INDEX = 57669,
    ID_HELP_USING = 57670,
    ID_HELP_CONTEXT = 57671,

    // System menu item "Info about MOR_COM"
    IDM_ABOUTBOX = 0x10,
};

// Menu prompt shown when a menu closes; the string table has no text for it.
inline constexpr unsigned AFX_IDS_IDLEMESSAGE = 0xE001;

// Resources and controls of the main window, the About box and their pictures.
inline constexpr unsigned IDD_ABOUTBOX = 100;
inline constexpr unsigned IDD_MAIN_WINDOW = 102;
inline constexpr unsigned IDR_MENU_MOR = 129;
inline constexpr unsigned IDR_MENU_KELM = 220;
inline constexpr unsigned IDR_ACCELERATORS = 163;
inline constexpr unsigned IDR_MAINFRAME_ICON = 158;
inline constexpr unsigned IDC_TOOLBAR = 138;
inline constexpr unsigned IDC_STATUSBAR = 20345;
inline constexpr unsigned IDC_MAIN_LOGO = 1923;
inline constexpr unsigned IDC_ABOUT_LOGO = 1924;
inline constexpr unsigned IDC_ABOUT_PRODUCT = 1955;
inline constexpr unsigned IDC_ABOUT_VERSION = 1163;
inline constexpr unsigned IDC_ABOUT_DRIVER_VERSION = 1956;

// Pictures (bitmap numbers; menus and bitmaps are separate sets).
inline constexpr unsigned IDB_LED_GREEN = 165;
inline constexpr unsigned IDB_LED_RED = 167;
inline constexpr unsigned IDB_TOOL_SET_OUTPUTS = 218;
inline constexpr unsigned IDB_TOOL_CURRENT_VALUES = 219;
inline constexpr unsigned IDB_TOOL_CONNECT = 220;
inline constexpr unsigned IDB_TOOL_DISCONNECT = 221;
inline constexpr unsigned IDB_TOOL_ERROR_LOG = 222;
inline constexpr unsigned IDB_TOOL_INITIALISATION = 227;
inline constexpr unsigned IDB_LOGO_MAIN_CLASSIC = 214;
inline constexpr unsigned IDB_LOGO_MAIN = 230;
inline constexpr unsigned IDB_LOGO_ABOUT_CLASSIC = 213;
inline constexpr unsigned IDB_LOGO_ABOUT = 232;
