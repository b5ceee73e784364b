/*
 * Resolves a built-in text by id. Ids in the language range index the slot array directly, so id
 * 10005 reads slot 5. Other ids are binary-searched in the entry table, and a miss gives nullptr.
 */
#include "StringTable.h"

#include "StringTableData.h"

#include <algorithm>

const char* BuiltInText(unsigned id) {
    if (IsLanguageId(id)) {
        return kLanguageTexts[id - kFirstLanguageId];
    }
    auto entries = StringTableEntries();
    // lower_bound relies on the entries being in ascending id order.
    auto it = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const StringTableEntry& e, unsigned key) { return e.id < key; });
    return it != entries.end() && it->id == id ? it->text : nullptr;
}

std::span<const StringTableEntry> StringTableEntries() {
    return {kStringTableEntries, kStringTableSize};
}
