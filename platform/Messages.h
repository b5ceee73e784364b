/*
 * Gives each private window message a fixed UINT number, in one group for the link, main window
 * and flash dialog, and one for pages, sheets and dialogs. Senders and handlers match messages
 * only by these values, so each number must stay unique across both groups; two names with one
 * value would reach each other's handlers.
 */
#pragma once
// Private window messages and their fixed numbers. Menu command ids are a separate set.
#include "WinTypes.h"

// Link, main window and flash dialog
inline constexpr UINT WM_COMM_FATAL_ERROR = 1125;
// The numbers in each group are not contiguous; for example, 1126 is not assigned here.
inline constexpr UINT WM_FLASH_START = 1127;
inline constexpr UINT WM_COMM_PROGRESS = 1128;
inline constexpr UINT WM_FLASH_DOWNLOAD_DONE = 1129;
inline constexpr UINT WM_COMM_NO_RESPONSE = 1130;
inline constexpr UINT WM_FLASH_SELECT_FILE = 1131;
inline constexpr UINT WM_FLASH_EXIT_DONE = 1132;
inline constexpr UINT WM_RECONNECT_LATER = 1133;
inline constexpr UINT WM_FLASH_CLOSE = 1134;
inline constexpr UINT WM_OUTPUT_REPLY = 1135;
inline constexpr UINT WM_OUTPUT_STATE_QUERY = 1136;
inline constexpr UINT WM_ERRMEM_CLEARED = 1137;
inline constexpr UINT WM_LINK_TERMINATED = 1138;
inline constexpr UINT WM_LINK_ERROR = 1139;
inline constexpr UINT WM_CYCLIC_REQUEST = 1140;
inline constexpr UINT WM_REPLY_RECEIVED = 1141;

// Pages, sheets and dialogs
inline constexpr UINT WM_PAGE_LOAD = 1232;
inline constexpr UINT WM_ANGLE_POLL = 1233;
// The order of the values does not follow the order of sending: the begin and end messages of a
// parameter write are 1252 and 1253, after the per-step 1236 and 1237.
inline constexpr UINT WM_PARAM_READ_NEXT = 1236;
inline constexpr UINT WM_PARAM_WRITE_NEXT = 1237;
inline constexpr UINT WM_PARAM_BLOCK_RECEIVED = 1238;
inline constexpr UINT WM_VERSION_REQUEST = 1243;
inline constexpr UINT WM_VERSION_REPLY = 1244;
inline constexpr UINT WM_FETCH_DATA = 1245;
inline constexpr UINT WM_ERRMEM_RECEIVED = 1246;
inline constexpr UINT WM_PARAM_WRITTEN = 1247;
inline constexpr UINT WM_PARAM_WRITE_OPENED = 1248;
inline constexpr UINT WM_PROGRESS_UPDATE = 1250;
inline constexpr UINT WM_PARAM_WRITE_BEGIN = 1252;
inline constexpr UINT WM_PARAM_WRITE_END = 1253;
inline constexpr UINT WM_FLASH_READ_START = 1254;
inline constexpr UINT WM_FLASH_MEMMAP_RECEIVED = 1255;
inline constexpr UINT WM_FLASH_MEMORY_RECEIVED = 1256;
inline constexpr UINT WM_MISUSE1_RECEIVED = 1258;
inline constexpr UINT WM_MISUSE2_RECEIVED = 1259;
inline constexpr UINT WM_MISUSE_CLEARED = 1260;
inline constexpr UINT WM_STOP_COMM_DONE = 1261;
inline constexpr UINT WM_HARDWARE_REPLY = 1263;
// The request's number is higher than its reply's, and WM_OUTPUT_SEND (1267) is in a different
// group from WM_OUTPUT_REPLY (1135), so pairs cannot be found by adjacent numbers.
inline constexpr UINT WM_HARDWARE_REQUEST = 1264;
inline constexpr UINT WM_OPEN_ERROR_MEMORY = 1265;
inline constexpr UINT WM_ERRMEM_SHOW_DETAIL = 1266;
inline constexpr UINT WM_OUTPUT_SEND = 1267;
inline constexpr UINT WM_KELM_PARAMS_READ = 1268;
inline constexpr UINT WM_SERVICE_NOT_SUPPORTED = 1270;
