#pragma once
// The configuration file MOR_COM.CFG in the working directory: a scrambled binary image of a header
// (tag 4, write time, version text) and eight tagged records holding the stored settings.
#include "WinTypes.h"

#include <cstdint>
#include <functional>
#include <vector>

inline constexpr const char* kConfigFileName = "/MOR_COM.CFG";

// Reserved byte of record 2: kept as read and written back unchanged.
extern BYTE g_ConfigReserved;

// Captures g_BaseDir from the working directory and reads the file; a missing or empty file is
// replaced by one of defaults. FALSE after a message when the file cannot be read or is malformed.
// madeNew tells whether the file was missing or empty and a new one was written.
BOOL ReadConfigFile(bool* madeNew = nullptr);
// Writes all stored settings; FALSE after a message when the file cannot be written.
BOOL WriteConfigFile();
// Takes the settings from an unscrambled image; FALSE after a message on a format error.
BOOL ParseConfigFile(const BYTE* image, unsigned length);
void SetConfigDefaults();

// The unscrambled image WriteConfigFile stores, stamped with writeTime (seconds since 1970).
std::vector<BYTE> BuildConfigImage(std::uint32_t writeTime);

// Clock of the header's write time (seconds since 1970); an empty function restores the system clock.
void SetConfigClock(std::function<std::int64_t()> clock);
