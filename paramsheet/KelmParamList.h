#pragma once
// What the KELM parameter list shows and prints, from the parameter database and the text server:
// the rows of the list with their group headings, the checksum texts and the printout.
#include "DocumentHeader.h"
#include "WinTypes.h"

#include <optional>
#include <string>
#include <vector>

// The name of KELM parameter key is text kKelmNameBase + key.
inline constexpr UINT kKelmNameBase = 13049;

// Parameters 1 to N of the list for a controller version.
int KelmListCount(WORD version);

// The text id of the group heading that stands before key, or 0.
UINT KelmGroupHeading(int key);

// One row of the list. Headings and the empty rows before them have key 0.
struct KelmListRow {
    int key = 0;
    std::string name;
    std::string value;
    std::string unit;
    std::string range;
};

struct KelmListRows {
    std::vector<KelmListRow> rows;
    // FALSE when a parameter had no display information; the rows before it are there.
    BOOL complete = FALSE;
};

// The rows of parameters 1 to N with their headings (an empty row, then the heading's text).
KelmListRows BuildKelmListRows(WORD version);

// A checksum as the list shows it: lower-case hexadecimal without leading zeros.
std::string FormatChecksum(WORD sum);

// The key whose name is exactly name among the parameters the list offers for editing: those
// the controller version takes back with a write (for versions below 240 the list shows one more).
// 0 for none.
int KelmKeyOfName(const std::string& name, WORD version);

enum class KelmEditKind { Value, Choice, Bits };
// Which edit dialog changes key.
KelmEditKind KelmEditKindOf(int key);

// The printout of the list: the header block, the two checksums and a line per parameter (name,
// value, unit). Nothing when a parameter has no display information.
std::optional<std::string> BuildKelmPrintout(const DocumentHeader& header, WORD version);
