#pragma once
// What the three KELM edit dialogs decide without a window: the value typed into the number
// dialog, the bit flags of key 42 and the entries of the choice lists.
#include "ParamRecords.h"
#include "ValueRules.h"
#include "WinTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The value of a record as the bit and choice dialogs use it: a whole number, cut toward zero.
int WholeValue(double value);

// The record's value as the number dialog shows it, with the record's decimals.
std::string EditValueText(const NumValueRec& record);
// The value the number dialog shows, as a number.
double ShownValue(const NumValueRec& record);

// The typed text read as pages read it, with the record's decimals and a '-' only where its range
// reaches below 0; nothing when the text is no such number.
std::optional<double> ParseEditValue(std::string_view text, const NumValueRec& record);

// "[min ... max]" of the limits that apply to the record's value, with its decimals.
std::string RangeText(const NumValueRec& record, const ValueLimits& limits);

// The check boxes of the eight bit flags, bit 0 first.
struct BitFlag {
    BYTE value;
    int controlId;
    UINT textId;
};
extern const BitFlag kKelmBitFlags[8];

// The low byte of value as the eight boxes show it, and back.
std::vector<bool> BitsOf(int value);
BYTE ValueOfBits(const std::vector<bool>& checked);

// An entry of a choice list: its text and the value it stands for.
struct ChoiceEntry {
    UINT textId;
    int value;
};

// The lists of the choice dialog for one key. In nibble mode the first list chooses the high
// nibble and the second the low nibble, each by its position.
struct ChoiceLayout {
    UINT label = 0;
    std::vector<ChoiceEntry> entries;
    BOOL nibbleMode = FALSE;
    UINT lowLabel = 0;
    std::vector<ChoiceEntry> lowEntries;
};

// The lists for key on a controller of that version; empty lists for a key without a choice.
ChoiceLayout ChoiceLayoutOf(int key, WORD version);

// The positions preselected for a value: the entry that has the value (single list), or the
// positions of the high and low nibble (nibble mode). Nothing where no entry stands there.
struct ChoiceSelection {
    std::optional<int> high;
    std::optional<int> low;
};
ChoiceSelection PreselectChoice(const ChoiceLayout& layout, int value);

// The value of the chosen positions, reduced to 16 bits; nothing when a list has no selection.
std::optional<WORD> ChosenValue(const ChoiceLayout& layout, const ChoiceSelection& chosen);
