#pragma once
// What the main window reads out of the controller's version and hardware-description answers.
// Answers are as the link collects them: a MOR answer from its format byte, a KELM frame from its
// first byte. Texts stay in the controller's code page (Windows-1252).
#include "WinTypes.h"

#include <optional>
#include <span>
#include <string>

// The main window reads at most this many bytes of either answer.
inline constexpr std::size_t kControllerAnswerBuffer = 32;

// The version text: the answer from byte 4 up to its last byte (the checksum), ended early by a zero
// byte and cut at the buffer's end; empty when the answer is too short to hold any text.
std::string VersionTextOf(std::span<const BYTE> answer);

// The number a KELM version text carries from its fourth character on (leading blanks skipped,
// digits up to the first other character), kept as 16 bits; 0 when there are no digits.
WORD KelmVersionNumber(const std::string& versionText);

// TRUE when the text names a MOR controller that runs only its boot block.
BOOL IsBootBlockVersion(const std::string& versionText);

// The 11-byte hardware description of bytes 3 to 13, up to its first zero byte; nothing when byte 3
// says the controller has no description to show (0xFF or 0x01).
std::optional<std::string> HardwareDescriptionOf(std::span<const BYTE> answer);
