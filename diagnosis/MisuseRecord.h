#pragma once
// The two misuse records of a MOR controller (maximum angle, emergency release button) as their
// answers carry them, and as the misuse pages show them.
#include "WinTypes.h"

#include <string>
#include <vector>

inline constexpr std::size_t kMisuseAnswerSize = 13;
inline constexpr int kMisuseConditionCount = 7;

struct MisuseRecord {
    float firstHours = 0;
    float lastHours = 0;
    WORD count = 0;
    BYTE conditions = 0;        // bit 0 service brake .. bit 6 throttle reduction
    short lastBendingAngle = 0; // record 2 only, degrees
};

// Decodes a misuse answer (header of three bytes, first and last occurrence in 1/12 hour, count,
// conditions and, withAngle, the last bending angle). Bytes beyond the answer count as zero.
MisuseRecord DecodeMisuseAnswer(const std::vector<BYTE>& answer, bool withAngle);

// The record as shown: a record without occurrences shows zeros, whatever its other bytes hold.
MisuseRecord ShownMisuse(const MisuseRecord& record);

// Hours written with six decimals and cut after the second, without rounding (21.333 is "21.33").
std::string MisuseHoursText(float hours);
