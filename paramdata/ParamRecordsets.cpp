/*
 * Implements the lookups and updates on the in-memory parameter tables, plus the data-type
 * classification. Each table object keeps its rows in a KeyedList, so every getter and setter
 * works on the first row of a key and returns FALSE when the key is absent, leaving its outputs as
 * they were. The description table also keeps a map from parent key to child keys; Append builds
 * it and CollectMembers reads it. Rows with P_Subkey 0 are the blocks that CollectBlocks picks.
 * Curve rows go to and from parameter-file text and MOR block buffers through helpers that this
 * file calls.
 */
#include "ParamRecordsets.h"

#include "CurveForms.h"
#include "Globals.h"
#include "ParamConversion.h"

#include <algorithm>

namespace {

// Description keys that CollectBlocks leaves out whenever g_IncludeAngleInit is false.
constexpr int kAngleInitBlocks[] = {20, 60, 61};

bool IsAngleInitBlock(int key) {
    return std::find(std::begin(kAngleInitBlocks), std::end(kAngleInitBlocks), key) !=
           std::end(kAngleInitBlocks);
}

} // namespace

// Types 1 to 6 and 16 to 18 are numeric; the no-value types 7 to 9, strings, map, bit, curve and
// block are not.
bool IsNumericType(BYTE t) {
    return (t >= kTypeUnsigned8 && t <= kTypeUnsigned32) ||
           (t >= kTypeUnsigned8Alt && t <= kTypeUnsigned32Alt);
}
bool IsStringType(BYTE t) {
    return t == kTypeFixedString || t == kTypeZeroString;
}
bool IsCurveType(BYTE t) {
    return t == kTypeMap || t == kTypeCurve;
}

// Only the first row of a key is registered under its parent. A later row with the same key still
// goes into the list, but Find keeps returning the first row. Example: key 5 with subkey 2, then
// key 5 with subkey 3, gives members_[2] = {5} and leaves members_[3] untouched. Top-level rows
// are registered under parent 0.
void CDescriptionRS::Append(const DescriptionRec& rec) {
    if (!list_.Find(rec.P_Key)) {
        std::vector<int>& siblings = members_[rec.P_Subkey];
        if (std::find(siblings.begin(), siblings.end(), rec.P_Key) == siblings.end()) {
            siblings.push_back(rec.P_Key);
        }
    }
    list_.Append(rec, rec.P_Key);
}

BOOL CDescriptionRS::FindByKey(DescriptionRec* out, int key) const {
    const DescriptionRec* rec = list_.Find(key);
    if (!rec) {
        return FALSE;
    }
    *out = *rec;
    return TRUE;
}

// Only the first row of the key changes; the BOOL is stored as given, so TRUE stores 1, which
// CollectBlocks tests for.
BOOL CDescriptionRS::SetChanged(int key, BOOL changed) {
    DescriptionRec* rec = list_.Find(key);
    if (!rec) {
        return FALSE;
    }
    rec->P_Dirty = changed;
    return TRUE;
}

// Reaches every row, including later rows that share a key, which SetChanged cannot reach.
BOOL CDescriptionRS::SetAllChanged(BOOL changed) {
    for (DescriptionRec& rec : list_.Rows()) {
        rec.P_Dirty = changed;
    }
    return TRUE;
}

// Appends to *keys rather than replacing it, so repeated calls accumulate; an unknown parent adds
// nothing and still returns TRUE.
BOOL CDescriptionRS::CollectMembers(int parentKey, std::vector<int>* keys) const {
    const auto it = members_.find(parentKey);
    if (it != members_.end()) {
        keys->insert(keys->end(), it->second.begin(), it->second.end());
    }
    return TRUE;
}

BOOL CDescriptionRS::CollectBlocks(std::vector<int>* keys, bool changedOnly) const {
    for (const DescriptionRec& rec : list_.Rows()) {
        // A row is skipped when it is a member, when only changed rows are wanted and P_Dirty is
        // not exactly 1, or when it is an angle-init key while g_IncludeAngleInit is false. Keys
        // are appended in list order.
        if (rec.P_Subkey != 0 || (changedOnly && rec.P_Dirty != 1) ||
            (!g_IncludeAngleInit && IsAngleInitBlock(rec.P_Key))) {
            continue;
        }
        keys->push_back(rec.P_Key);
    }
    return TRUE;
}

BOOL CDescriptionRS::CollectAllBlocks(std::vector<int>* keys) const {
    return CollectBlocks(keys, false);
}

BOOL CDescriptionRS::CollectChangedBlocks(std::vector<int>* keys) const {
    return CollectBlocks(keys, true);
}

// A list without members is all blocks: each top-level row counts, so a full read reads them all.
BOOL CDescriptionRS::CountLeadingBlocks(int* count) const {
    const auto& rows = list_.Rows();
    // The count is the index of the first member row. Example: subkeys 0, 0, 3, 0 give 2; with no
    // member row, find_if returns end and the count is the row total.
    const auto member =
        std::find_if(rows.begin(), rows.end(), [](const DescriptionRec& r) { return r.P_Subkey != 0; });
    *count = static_cast<int>(member - rows.begin());
    return TRUE;
}

// io->P_Description is the lookup key; the whole row, coefficients and unit included, then
// overwrites *io.
BOOL CDescRS::GetFactors(FactorRec* io) const {
    const FactorRec* rec = list_.Find(io->P_Description);
    if (!rec) {
        return FALSE;
    }
    *io = *rec;
    return TRUE;
}

BOOL CDescRS::GetUnit(int factorKey, BYTE* unit) const {
    const FactorRec* rec = list_.Find(factorKey);
    if (!rec) {
        return FALSE;
    }
    *unit = rec->P_Unit;
    return TRUE;
}

BOOL CUnitsRS::GetUnitText(int code, std::string* text) const {
    const UnitRec* rec = list_.Find(code);
    if (!rec) {
        return FALSE;
    }
    *text = rec->P_unit_Text;
    return TRUE;
}

BOOL CNumDataRS::GetFormatAndPrecision(int valueRef, int* format, int* decimals) const {
    const NumValueRec* rec = list_.Find(valueRef);
    if (!rec) {
        return FALSE;
    }
    *format = rec->Val_Format;
    // decimals may be null when only the format is wanted; format must always point somewhere.
    if (decimals) {
        *decimals = rec->Val_Prec;
    }
    return TRUE;
}

BOOL CNumDataRS::GetEntry(int valueRef, NumValueRec* out) const {
    const NumValueRec* rec = list_.Find(valueRef);
    if (!rec) {
        return FALSE;
    }
    *out = *rec;
    return TRUE;
}

BOOL CNumDataRS::SetValue(int valueRef, double value) {
    NumValueRec* rec = list_.Find(valueRef);
    if (!rec) {
        return FALSE;
    }
    rec->Val_Data = value;
    rec->Assigned = 1;
    return TRUE;
}

BOOL CNumDataRS::SetValueFromRaw(int valueRef, double raw, const FactorRec& factors) {
    NumValueRec* rec = list_.Find(valueRef);
    if (!rec) {
        return FALSE;
    }
    // FactorRawToPhysical turns the raw controller number into the physical value using the row's
    // coefficients.
    rec->Val_Data = FactorRawToPhysical(factors, raw);
    return TRUE;
}

BOOL CStringDataRS::GetText(int valueRef, std::string* text, BYTE* maxLength) const {
    const StringValueRec* rec = list_.Find(valueRef);
    if (!rec) {
        return FALSE;
    }
    *text = rec->Val_Data;
    *maxLength = rec->Val_Len_Max;
    return TRUE;
}

BOOL CStringDataRS::GetMaxLength(int valueRef, BYTE* maxLength) const {
    const StringValueRec* rec = list_.Find(valueRef);
    if (!rec) {
        return FALSE;
    }
    *maxLength = rec->Val_Len_Max;
    return TRUE;
}

BOOL CStringDataRS::SetText(int valueRef, std::string_view text) {
    StringValueRec* rec = list_.Find(valueRef);
    if (!rec) {
        return FALSE;
    }
    rec->Val_Data = text;
    return TRUE;
}

BOOL CFGRS::GetEntry(int valueRef, CurveRec* out) const {
    const CurveRec* rec = list_.Find(valueRef);
    if (!rec) {
        return FALSE;
    }
    *out = *rec;
    return TRUE;
}

BOOL CFGRS::GetFormat(int valueRef, BYTE axis, int* format) const {
    const CurveRec* rec = list_.Find(valueRef);
    if (!rec) {
        return FALSE;
    }
    const std::int32_t formats[] = {rec->Val_Format_Dim1, rec->Val_Format_Dim2, rec->Val_Format_Dim3};
    // An axis above 2 still returns TRUE, so the return value does not tell a bad axis from a hit.
    if (axis <= kAxisZ) {
        *format = formats[axis];
    }
    return TRUE;
}

BOOL CFGRS::SetList(int valueRef, BYTE axis, std::string_view list) {
    CurveRec* rec = list_.Find(valueRef);
    if (!rec) {
        return FALSE;
    }
    std::string* lists[] = {&rec->Val_Data_Dim1, &rec->Val_Data_Dim2, &rec->Val_Data_Dim3};
    if (axis <= kAxisZ) {
        *lists[axis] = list;
    }
    return TRUE;
}

// Leaves the Z list as it is; SetMapLists replaces all three.
BOOL CFGRS::SetCurveLists(int valueRef, std::string_view x, std::string_view y) {
    CurveRec* rec = list_.Find(valueRef);
    if (!rec) {
        return FALSE;
    }
    rec->Val_Data_Dim1 = x;
    rec->Val_Data_Dim2 = y;
    return TRUE;
}

BOOL CFGRS::SetMapLists(int valueRef, std::string_view x, std::string_view y, std::string_view z) {
    CurveRec* rec = list_.Find(valueRef);
    if (!rec) {
        return FALSE;
    }
    rec->Val_Data_Dim1 = x;
    rec->Val_Data_Dim2 = y;
    rec->Val_Data_Dim3 = z;
    return TRUE;
}

BOOL CFGRS::GetCurveText(int valueRef, std::string* head, std::string* x, std::string* y,
                         std::string* z) const {
    const CurveRec* rec = list_.Find(valueRef);
    if (!rec) {
        return FALSE;
    }
    *head = CurveTextHead(*rec);
    *x = "{" + rec->Val_Data_Dim1 + "}";
    *y = "{" + rec->Val_Data_Dim2 + "}";
    // Val_Dimensions 3 marks a map; for a curve *z is not written. Example: an X list "1;2;"
    // becomes "{1;2;}".
    if (rec->Val_Dimensions == 3) {
        *z = "{" + rec->Val_Data_Dim3 + "}";
    }
    return TRUE;
}

BOOL CFGRS::SetFromCurveText(int valueRef, std::string_view text) {
    CurveRec* rec = list_.Find(valueRef);
    if (!rec) {
        return FALSE;
    }
    // The parser is told whether to expect a Z list; the lists are only stored after it succeeds,
    // so a malformed text changes nothing.
    const auto lists = ParseCurveText(text, rec->Val_Dimensions == 3);
    if (!lists) {
        return FALSE;
    }
    // All three lists take the parsed values, the Z list included, even for a curve.
    rec->Val_Data_Dim1 = lists->x;
    rec->Val_Data_Dim2 = lists->y;
    rec->Val_Data_Dim3 = lists->z;
    return TRUE;
}

BOOL CFGRS::PackCurve(int valueRef, const FactorRec factors[3], BYTE* buffer, int bufferSize,
                      int* pos) const {
    const CurveRec* rec = list_.Find(valueRef);
    // A missing row gives FALSE before the packer runs, because && stops there, so *pos does not
    // move.
    return rec && PackCurveValues(*rec, factors, buffer, bufferSize, pos);
}

BOOL CFGRS::UnpackCurve(int valueRef, const FactorRec factors[3], BOOL shortForm, const BYTE* data,
                        int length, int* pos) {
    CurveRec* rec = list_.Find(valueRef);
    // As in PackCurve, an unknown value reference leaves *pos and the row untouched.
    return rec && UnpackCurveValues(rec, factors, shortForm, data, length, pos);
}
