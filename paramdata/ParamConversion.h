#pragma once
// The program's value conversions with the coefficients of a factor row, and the number forms of
// the controller's wire types.
#include "Conversion.h"
#include "ParamRecords.h"

#include <cstdint>
#include <optional>

// The physical value of a raw controller value.
double FactorRawToPhysical(const FactorRec& factors, double raw);

// The raw value of a physical value, rounded half away from zero; nothing when it has none.
std::optional<std::int64_t> FactorPhysicalToRaw(const FactorRec& factors, double physical);

// A number's width and sign on the controller's line.
struct WireType {
    int bytes = 0; // 0: the data type is no number on this line
    bool isSigned = false;
};

// MOR blocks: 1, 16 u8; 2 s8; 3 s16; 4, 17 u16; 5 s32; 6, 18 u32.
WireType MorWireType(BYTE dataType);
// KELM image: 1, 16 u8; 2 s8; 3 s16; 4, 17 u16.
WireType KelmWireType(BYTE dataType);

// TRUE when raw fits the width and sign of type.
bool FitsWireType(std::int64_t raw, WireType type);

// The physical value of a raw controller value as text with decimals. When that text would not
// pack back to raw itself, the fewest further decimals that do; the text with decimals when none do.
// A value read is kept so: a write of it sends the raw value that was read.
std::string ReadBackText(const FactorRec& factors, std::int64_t raw, int decimals);

// The integer of type in bytes, low byte first or high byte first.
std::int64_t ReadWireNumber(const BYTE* bytes, WireType type, bool bigEndian);
// Writes the low type.bytes bytes of raw.
void WriteWireNumber(BYTE* bytes, std::int64_t raw, WireType type, bool bigEndian);
