#pragma once
// The arrays that the build generates from strings.tsv.
#include "StringTable.h"

#include <cstddef>

extern const StringTableEntry kStringTableEntries[];
extern const std::size_t kStringTableSize;
// Slot id - 10000; nullptr where the table has no text.
extern const char* const kLanguageTexts[kLanguageSlots];
