#pragma once
// Byte scrambler of the configuration file and the parameter files: every byte plus one constant,
// modulo 256.
#include "WinTypes.h"

inline constexpr BYTE kDefaultScrambleConstant = 0x5A;

// The constant the writers use; readers of the configuration file take theirs from the file itself.
extern BYTE g_ScrambleConstant;

// Both work in place and return length; nothing happens for a length of 0 or less.
int ScrambleBuffer(BYTE* buffer, int length);
int UnscrambleBuffer(BYTE* buffer, int length);
int UnscrambleBuffer(BYTE* buffer, int length, BYTE constant);
