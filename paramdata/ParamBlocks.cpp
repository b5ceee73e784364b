// MOR parameter blocks: the members' values of one block answer into the tables, and the tables'
// values into the bytes of a block write.
#include "Codepage.h"
#include "CurveForms.h"
#include "ParamConversion.h"
#include "ParamDatabase.h"
#include "PendingValues.h"

#include <algorithm>
#include <cstring>

namespace {

// Answer layout: length byte, service id, key high, key low, values; a checksum follows them.
constexpr int kLengthField = 0x3F;
// The key is read high byte first from offsets 2 and 3, while numbers among the values are read
// low byte first.
constexpr int kKeyOffset = 2;
constexpr int kValuesOffset = 4;
// The count in the length byte includes these three bytes, so the values take count - 3 bytes; a
// count below 3 is refused.
constexpr int kServiceAndKeyBytes = 3;

// Curves the controller may send with one value less: the last X value is also the first Y value.
constexpr int kShortFormCurves[] = {198, 216};
// The points count at the head of a packed curve, which the short-form size adds before the point
// values.
constexpr int kCurveCountBytes = 2;
// Room for the largest curve or map the packer writes: counts and 255-character lists of points.
constexpr int kPackedCurveBufferSize = 2048;

// TRUE only for the keys in kShortFormCurves, the only curves whose answers are checked for the
// short form.
bool HasShortForm(int key) {
    return std::find(std::begin(kShortFormCurves), std::end(kShortFormCurves), key) !=
           std::end(kShortFormCurves);
}

// Bytes of a curve of n points in its short form: n, n X values, n - 1 further Y values.
int ShortCurveBytes(int n) {
    // Two bytes per value: for n = 5 this gives 2 + 10 + 8 = 20 bytes, two fewer than the full
    // form's 2 + 10 + 10.
    return kCurveCountBytes + 2 * n + 2 * (n - 1);
}

} // namespace

// The format goes into P_Description as the lookup key, and GetFactors fills the rest of the row;
// FALSE while no factor table is loaded, as before Open or after a failed Open.
BOOL CParamDatabase::FindFactors(int format, FactorRec* factors) const {
    factors->P_Description = format;
    return factors_ && factors_->GetFactors(factors);
}

// Runs only after every member of the input has decoded, so a refused input leaves the tables as
// they were; numbers, strings, curve lists and changed flags are written in that order, then the
// owning blocks are marked.
void CParamDatabase::StorePending(const PendingValues& pending) {
    for (const auto& [ref, value] : pending.numbers) {
        numbers_->SetValue(ref, value);
    }
    for (const auto& [ref, text] : pending.strings) {
        strings_->SetText(ref, text);
    }
    for (const auto& [ref, curve] : pending.curves) {
        // A curve stores its X and Y lists; a third list is written only when the pending curve
        // holds one, as it does for a map.
        curves_->SetList(ref, kAxisX, curve.x);
        curves_->SetList(ref, kAxisY, curve.y);
        if (curve.z) {
            curves_->SetList(ref, kAxisZ, *curve.z);
        }
    }
    for (int owner : pending.clearedOwners) {
        descriptions_->SetChanged(owner, FALSE);
    }
    MarkFilledBlocks(pending);
}

void CParamDatabase::MarkFilledBlocks(const PendingValues& pending) {
    for (const DescriptionRec& d : descriptions_->GetList()) {
        const int ref = d.P_DataRef;
        // Data references are looked up per table, so a reference counts only when the
        // description's data type names the table it was decoded into; the block marked is the
        // parent (P_Subkey), or the description's own key when P_Subkey is 0.
        if ((IsNumericType(d.P_DataType) && pending.numbers.contains(ref)) ||
            (IsStringType(d.P_DataType) && pending.strings.contains(ref)) ||
            (IsCurveType(d.P_DataType) && pending.curves.contains(ref))) {
            filledBlocks_.insert(d.P_Subkey != 0 ? d.P_Subkey : d.P_Key);
        }
    }
}

// Decodes one member at *pos into pending and advances *pos past the bytes it took; end is the
// checksum's offset, which no value may reach. On FALSE pending is partly filled, and the caller
// drops it without storing.
BOOL CParamDatabase::DecodeBlockMember(const DescriptionRec& member, const BYTE* answer, int end,
                                       BOOL shortCurve, int* pos, PendingValues* pending) const {
    const int ref = member.P_DataRef;
    switch (member.P_DataType) {
    case kTypeFixedString:
    case kTypeZeroString: {
        std::string text;
        BYTE maxLength = 0;
        if (!strings_->GetText(ref, &text, &maxLength)) {
            return FALSE;
        }
        const BYTE* start = answer + *pos;
        const BYTE* zero = std::find(start, answer + end, 0);
        const bool fixed = member.P_DataType == kTypeFixedString;
        // A fixed string needs all maxLength bytes before end, e.g. maxLength 8 at pos 10 needs
        // end of at least 18; a zero-terminated one needs its zero before end.
        if (fixed ? *pos + maxLength > end : zero == answer + end) {
            return FALSE;
        }
        // A fixed string ends at its first zero inside its field, or fills the field; the bytes
        // are converted from code page 1252 to UTF-8.
        const BYTE* textEnd = fixed ? std::min(zero, start + maxLength) : zero;
        pending->strings[ref] = Cp1252ToUtf8(std::string(start, textEnd));
        // A zero-terminated text ends at its zero, where the next member begins.
        *pos += fixed ? maxLength : static_cast<int>(textEnd - start);
        return TRUE;
    }
    case kTypeMap:
    case kTypeCurve: {
        CurveRec curve;
        FactorRec factors[3];
        const bool isMap = member.P_DataType == kTypeMap;
        // X and Y factors always, Z only for a map; the short form is passed on only for a curve,
        // never for a map.
        if (!curves_->GetEntry(ref, &curve) || !FindFactors(curve.Val_Format_Dim1, &factors[0]) ||
            !FindFactors(curve.Val_Format_Dim2, &factors[1]) ||
            (isMap && !FindFactors(curve.Val_Format_Dim3, &factors[2])) ||
            !UnpackCurveValues(&curve, factors, shortCurve && !isMap, answer, end, pos)) {
            return FALSE;
        }
        pending->curves[ref] = {curve.Val_Data_Dim1, curve.Val_Data_Dim2,
                                isMap ? std::optional<std::string>(curve.Val_Data_Dim3) : std::nullopt};
        return TRUE;
    }
    // These types and nested blocks take no bytes of the answer, so pos stays where it is.
    case kTypeNoValue7:
    case kTypeNoValue8:
    case kTypeNoValue9:
    case kTypeBlock:
        return TRUE;
    default:
        break;
    }
    // Every other type must be a numeric wire type; bytes 0 (no number) refuses the answer.
    const WireType type = MorWireType(member.P_DataType);
    NumValueRec number;
    FactorRec factors;
    if (type.bytes == 0 || *pos + type.bytes > end || !numbers_->GetEntry(ref, &number) ||
        !FindFactors(number.Val_Format, &factors)) {
        return FALSE;
    }
    // Read low byte first: a u16 member with bytes 34 12 gives raw 0x1234 = 4660.
    const std::int64_t raw = ReadWireNumber(answer + *pos, type, false);
    // Kept as read: the text that packs back to the same raw value.
    pending->numbers[ref] = ParseNumber(ReadBackText(factors, raw, number.Val_Prec));
    *pos += type.bytes;
    return TRUE;
}

BOOL CParamDatabase::UnpackParameterBlock(const BYTE* answer, int length) {
    // Example: length byte 0x47 gives count 7 (the high two bits are masked off), so the values
    // are bytes 4 to 7 and end is 8.
    const int count = length & kLengthField;
    if (!descriptions_ || !answer || count < kServiceAndKeyBytes) {
        return FALSE;
    }
    const int end = 1 + count; // the checksum's offset
    const int key = (answer[kKeyOffset] << 8) | answer[kKeyOffset + 1];
    const DescriptionRec* block = descriptions_->Find(key);
    if (!block) {
        return FALSE;
    }
    // A plain parameter answers as a block of one member, itself; a block answers with its members
    // in CollectMembers order, and a block with no members is refused.
    std::vector<int> members{key};
    if (block->P_DataType == kTypeBlock) {
        members.clear();
        descriptions_->CollectMembers(key, &members);
        if (members.empty()) {
            return FALSE;
        }
    }
    CurveRec curve;
    // The short form is recognised by size alone: for a 5-point curve the values take 20 bytes
    // (count 23) instead of 22.
    const BOOL shortCurve = HasShortForm(key) && block->P_DataType == kTypeCurve &&
                            curves_->GetEntry(block->P_DataRef, &curve) &&
                            count - kServiceAndKeyBytes == ShortCurveBytes(curve.Val_Entries);
    PendingValues pending;
    // The controller's values replace whatever was changed in the block.
    pending.clearedOwners.insert(key);
    int pos = kValuesOffset;
    for (int memberKey : members) {
        const DescriptionRec* member = descriptions_->Find(memberKey);
        if (!member || !DecodeBlockMember(*member, answer, end, shortCurve, &pos, &pending)) {
            return FALSE;
        }
    }
    // Only here, after every member decoded, does anything reach the tables.
    StorePending(pending);
    // The form is remembered per curve so PackCurveRecord writes the curve back in the form the
    // controller last sent.
    if (key == kShortFormCurves[0]) {
        shortCurve198_ = shortCurve;
    } else if (key == kShortFormCurves[1]) {
        shortCurve216_ = shortCurve;
    }
    // Advances the count NextBlockToRead uses to choose the next request, so only a stored block
    // counts.
    CountUnpackedBlock();
    return TRUE;
}

// The stored physical value goes back to its raw integer through the factor row of the number's
// format; it is refused when it has no exact raw value or falls outside the wire type, e.g. 300
// for a u8.
BOOL CParamDatabase::PackNumber(const DescriptionRec& member, BYTE* buffer, int bufferSize, int* pos) const {
    const WireType type = MorWireType(member.P_DataType);
    NumValueRec number;
    FactorRec factors;
    if (type.bytes == 0 || !numbers_->GetEntry(member.P_DataRef, &number) ||
        !FindFactors(number.Val_Format, &factors) || *pos + type.bytes > bufferSize) {
        return FALSE;
    }
    const auto raw = FactorPhysicalToRaw(factors, number.Val_Data);
    if (!raw || !FitsWireType(*raw, type)) {
        return FALSE;
    }
    // Low byte first, the same order DecodeBlockMember reads.
    WriteWireNumber(buffer + *pos, *raw, type, false);
    *pos += type.bytes;
    return TRUE;
}

BOOL CParamDatabase::PackCurveMember(const DescriptionRec& member, BYTE* buffer, int bufferSize,
                                     int* pos) const {
    CurveRec curve;
    return curves_->GetEntry(member.P_DataRef, &curve) &&
           PackCurveRecord(member, curve, buffer, bufferSize, pos);
}

// Packs into a scratch buffer and throws the bytes away, so only the verdict is used.
BOOL CParamDatabase::CurvePacks(const DescriptionRec& member, const CurveRec& curve) const {
    std::vector<BYTE> buffer(kPackedCurveBufferSize, 0);
    int length = 0;
    return PackCurveRecord(member, curve, buffer.data(), kPackedCurveBufferSize, &length);
}

BOOL CParamDatabase::PackCurveRecord(const DescriptionRec& member, const CurveRec& curve, BYTE* buffer,
                                     int bufferSize, int* pos) const {
    FactorRec factors[3];
    const bool isMap = member.P_DataType == kTypeMap;
    const int start = *pos;
    if (!FindFactors(curve.Val_Format_Dim1, &factors[0]) ||
        !FindFactors(curve.Val_Format_Dim2, &factors[1]) ||
        (isMap && !FindFactors(curve.Val_Format_Dim3, &factors[2])) ||
        !PackCurveValues(curve, factors, buffer, bufferSize, pos)) {
        return FALSE;
    }
    // Only keys 198 and 216 can be short, and only when their last unpacked answer was; until an
    // answer arrives both flags are FALSE.
    const BOOL shortForm = member.P_Key == kShortFormCurves[0]   ? shortCurve198_
                           : member.P_Key == kShortFormCurves[1] ? shortCurve216_
                                                                 : FALSE;
    if (!shortForm || isMap) {
        return TRUE;
    }
    // The short form leaves out the first Y value, which the reader takes from the last X value.
    const int n = curve.Val_Entries;
    const int firstY = start + kCurveCountBytes + 2 * n;
    // The full form must have been written, 2 bytes longer than the short one; for n = 5 that is
    // 22 bytes, with firstY at start + 12.
    if (n < 1 || *pos - start != ShortCurveBytes(n) + 2) {
        return FALSE;
    }
    // For n = 5 this moves the 8 bytes after the first Y value two places left, over it, then
    // zeroes the two bytes now past the end.
    std::memmove(buffer + firstY, buffer + firstY + 2, *pos - firstY - 2);
    *pos -= 2;
    buffer[*pos] = 0;
    buffer[*pos + 1] = 0;
    return TRUE;
}

BOOL CParamDatabase::PackMember(const DescriptionRec& member, BYTE* buffer, int bufferSize, int* pos) const {
    switch (member.P_DataType) {
    case kTypeBlock: {
        // Uses the same CollectMembers order as the unpacker, so the bytes line up member by
        // member.
        std::vector<int> keys;
        descriptions_->CollectMembers(member.P_Key, &keys);
        for (int key : keys) {
            const DescriptionRec* inner = descriptions_->Find(key);
            // A block inside a block has no bytes of its own here, as the reader skips it.
            if (!inner || (inner->P_DataType != kTypeBlock && !PackMember(*inner, buffer, bufferSize, pos))) {
                return FALSE;
            }
        }
        return TRUE;
    }
    case kTypeFixedString: {
        std::string text;
        BYTE maxLength = 0;
        if (!strings_->GetText(member.P_DataRef, &text, &maxLength) || *pos + maxLength > bufferSize) {
            return FALSE;
        }
        // Converted to code page 1252 and cut to maxLength bytes; the field is zeroed first, so a
        // shorter text is padded with zeros.
        const std::string bytes = Utf8ToCp1252(text).substr(0, maxLength);
        std::memset(buffer + *pos, 0, maxLength);
        std::memcpy(buffer + *pos, bytes.data(), bytes.size());
        *pos += maxLength;
        return TRUE;
    }
    case kTypeMap:
    case kTypeCurve:
        return PackCurveMember(member, buffer, bufferSize, pos);
    // These types write no bytes.
    case kTypeNoValue7:
    case kTypeNoValue8:
    case kTypeNoValue9:
    case kTypeZeroString:
    case kTypeBit:
        return TRUE;
    default:
        // Every other type packs as a number; a type that is no wire number makes PackNumber fail.
        return PackNumber(member, buffer, bufferSize, pos);
    }
}

BOOL CParamDatabase::PackParameterBlock(const DescriptionRec* block, BYTE* buffer, int bufferSize,
                                        int* pos) const {
    if (!descriptions_ || !block || !buffer || !pos || *pos < 0) {
        return FALSE;
    }
    // Works on a copy of the position and commits it only at the end; bytes a failed pack already
    // wrote stay in the buffer.
    int at = *pos;
    if (!PackMember(*block, buffer, bufferSize, &at)) {
        return FALSE;
    }
    *pos = at;
    return TRUE;
}
