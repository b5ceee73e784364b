// Saving the parameter set to a parameter file and loading it back.
#include "ParamFile.h"

#include "Codepage.h"
#include "CommLog.h"
#include "CurveForms.h"
#include "FileIo.h"
#include "Globals.h"
#include "ParamConversion.h"
#include "ParamDatabase.h"
#include "PendingValues.h"
#include "StringTable.h"
#include "TextServer.h"
#include "ValueRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

constexpr char kUserClass[] = "Admin";
constexpr char kDataLabel[] = "    Data: ";
constexpr char kEnabled[] = "{Enabled}";
// Files shorter than kMinFileBytes are refused as a format error on load, and kMaxFileBytes bounds
// both the read and the encoded image a save may write, so the writer never produces a file larger
// than the reader accepts.
constexpr std::size_t kMinFileBytes = 1000;
constexpr std::size_t kMaxFileBytes = 300000;
// The header written by FormatParameterFileHeader has seven line ends before "Hardware= ", so
// skipping seven brings the reader to the start of the hardware line; the family name is looked
// for only in the kHardwareWindow characters from there.
constexpr int kHeaderLineEnds = 7;
constexpr std::size_t kHardwareWindow = 32;
// The same limit is checked by HasOverlongLine when saving and by ParseParameterLine when loading,
// which keeps a saved file readable.
constexpr std::size_t kMaxLineLength = 1024;
constexpr std::size_t kValueSearchStart = 15; // values are looked for from this column on
constexpr std::size_t kMaxNumberBraces = 32;
constexpr int kFirstOldKeyCorrected = 2460; // keys above, and below 4000, of files without hardware line
constexpr int kLastOldKeyCorrected = 4000;
constexpr int kFlagWordBits = 63; // bits of a flag word the reader sets or clears
constexpr char kFileTooLongText[] = "The file or one of its lines would be longer than a parameter file may be.";

// Unit labels by text id.
constexpr UINT kUnitLabelBase = 12499;

// Uses the text server when one is set, otherwise the built-in text, and kDefaultText when there
// is no built-in text for id.
std::string ProgramText(UINT id) {
    if (g_pTextServer) {
        return g_pTextServer->LoadText(id);
    }
    const char* text = BuiltInText(id);
    return text ? text : kDefaultText;
}

// The position after the line break at pos (CR LF, LF or CR).
std::size_t SkipLineBreak(std::string_view text, std::size_t pos) {
    // Exactly one line end is consumed: for "\r\n\r\n" at pos 0 the result is 2, so an empty line
    // that follows is left for the next search.
    if (pos < text.size() && text[pos] == '\r') {
        ++pos;
    }
    if (pos < text.size() && text[pos] == '\n') {
        ++pos;
    }
    return pos;
}

// A name in round brackets where it has braces: the reader looks for the value in the first braces.
std::string NameWithoutBraces(std::string name) {
    std::replace(name.begin(), name.end(), '{', '(');
    std::replace(name.begin(), name.end(), '}', ')');
    return name;
}

// TRUE when a line of text is longer than the reader takes.
bool HasOverlongLine(std::string_view text) {
    // Each CR and LF ends a line, so "ab\r\ncd" is measured as "ab", an empty line between CR and
    // LF, then "cd"; the empty piece has length 0 and never trips the limit.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        if (end - start > kMaxLineLength) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Only blanks and tabs are stripped; a view holding nothing else becomes empty.
std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view{}
                                           : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A flag word's value as its bits; nothing when it is no whole number that 64 bits hold.
std::optional<long long> FlagBits(double value) {
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    // NaN, infinities and fractions are refused, as is 2^63, one above the largest long long,
    // while -2^63 is exact and accepted; this keeps the cast below defined.
    if (!std::isfinite(value) || value != std::trunc(value) || value >= kLimit || value < -kLimit) {
        return std::nullopt;
    }
    return static_cast<long long>(value);
}

// A number whose bits are parameters of their own.
bool IsFlagWord(const CDescriptionRS& descriptions, int key) {
    // True when any member that CollectMembers gives for key is a bit description; ParseNumberLine
    // then also requires the value to pass FlagBits.
    std::vector<int> members;
    descriptions.CollectMembers(key, &members);
    return std::any_of(members.begin(), members.end(), [&](int member) {
        const DescriptionRec* d = descriptions.Find(member);
        return d && d->P_DataType == kTypeBit;
    });
}

// The first field the packer takes of a point list (count at most) that is no number or that it
// cannot write, or the whole list when it is too long to pack. *outside: set when a taken field lies
// outside the limits.
std::optional<std::string_view> BadPoint(std::string_view list, int count, const ValueLimits& limits,
                                         bool* outside) {
    // When PackedFields gives nothing, the whole list is returned as the refused value.
    const auto fields = PackedFields(list, count);
    if (!fields) {
        return list;
    }
    for (std::string_view field : *fields) {
        if (!PointFitsWire(field, limits)) {
            return field;
        }
        *outside = *outside || !WithinLimits(*ReadPointText(field), limits.minimum, limits.maximum);
    }
    return std::nullopt;
}

} // namespace

std::string ParameterFileMessageText(const ParameterFileMessage& message) {
    // A textId of 0 marks the summary of a load whose values lie outside the limits.
    std::string text = message.textId != 0 ? ProgramText(message.textId) : kOutsideLimitsText;
    if (!message.reason.empty()) {
        text += "\r\n" + message.reason;
    }
    const std::size_t listed = std::min(message.lines.size(), kListedFileLines);
    for (std::size_t i = 0; i < listed; ++i) {
        text = ParameterFileRefusalText(text, message.lines[i]);
    }
    // Lines beyond kListedFileLines are only counted: 15 lines list 12, then "... and 3 more".
    if (listed < message.lines.size()) {
        text += "\r\n... and " + std::to_string(message.lines.size() - listed) + " more";
    }
    return text;
}

// Traces only when the key really changes and a comm log exists, for example 2474 => 2485.
int CParamDatabase::CorrectOldKey(int key) {
    const int corrected = CorrectedOldKey(key);
    if (corrected != key && g_pCommLog) {
        char line[80];
        std::snprintf(line, sizeof line, "PK correction while importing (FSP) %i => %i", key, corrected);
        g_pCommLog->Trace(line);
    }
    return corrected;
}

// Builds "{key}  ", an optional error group name, the parameter name, then a value part chosen by
// type; returns FALSE when a value or its unit cannot be fetched, and leaves the line break to the
// caller.
BOOL CParamDatabase::AppendParameterLine(const DescriptionRec& d, std::size_t position, bool mor,
                                         std::string* text) const {
    // The reader finds each parameter by this opening brace and reads the key straight after it.
    std::string line = "{" + std::to_string(d.P_Key) + "}  ";
    if (const UINT group = ErrorGroupTextId(d.P_Key); group != 0) {
        line += NameWithoutBraces(ProgramText(group)) + " ";
    }
    line += NameWithoutBraces(ProgramText(ParameterNameTextId(d.P_Key, d.P_Text, position, mor)));
    BYTE unit = 0;
    std::string unitText;
    switch (d.P_DataType) {
    case kTypeFixedString: {
        BYTE maxLength = 0;
        if (!strings_->GetText(d.P_DataRef, &unitText, &maxLength)) {
            return FALSE;
        }
        // The reader takes everything after kDataLabel to the end of the line as the string.
        line += kDataLabel + unitText;
        break;
    }
    case kTypeMap:
    case kTypeCurve: {
        CurveRec curve;
        std::string head, x, y, z;
        if (!curves_->GetEntry(d.P_DataRef, &curve) ||
            !curves_->GetCurveText(d.P_DataRef, &head, &x, &y, &z)) {
            return FALSE;
        }
        line += kDataLabel + head;
        // Each axis list is followed by the label of its own unit; a curve writes x and y, a map
        // also z.
        const std::pair<const std::string*, int> axes[] = {
            {&x, curve.Val_Format_Dim1}, {&y, curve.Val_Format_Dim2}, {&z, curve.Val_Format_Dim3}};
        for (int axis = 0; axis < (d.P_DataType == kTypeMap ? 3 : 2); ++axis) {
            if (!GetUnitId(axes[axis].second, &unit)) {
                return FALSE;
            }
            // The label's text id is kUnitLabelBase plus the unit id: unit 3 gives text 12502.
            line += *axes[axis].first + ProgramText(kUnitLabelBase + unit) + "  ";
        }
        break;
    }
    case kTypeBit: {
        NumValueRec parent;
        // A bit has no value of its own; it is read from the number of the parent description
        // named by P_Subkey.
        if (!GetNumValue(d.P_Subkey, &parent, nullptr)) {
            return FALSE;
        }
        // A parent value that FlagBits refuses counts as all bits clear, so every bit of it is
        // written as {Disabled}.
        const long long bits = FlagBits(std::trunc(parent.Val_Data)).value_or(0);
        // Parent value 5 with P_Bit 2 gives (5 >> 2) & 1 = 1 and so {Enabled}, the only marker
        // ParseBitLine looks for.
        line += (bits >> d.P_Bit) & 1 ? "    {Enabled} " : "    {Disabled} ";
        break;
    }
    case kTypeUnsigned8:
    case kTypeSigned8:
    case kTypeSigned16:
    case kTypeUnsigned16:
    case kTypeSigned32:
    case kTypeUnsigned32: {
        NumValueRec number;
        if (!numbers_->GetEntry(d.P_DataRef, &number) || !GetUnitId(number.Val_Format, &unit)) {
            return FALSE;
        }
        // MOR files take the unit label from the program texts; other families use GetUnitText,
        // whose failure stops the save.
        if (mor) {
            unitText = ProgramText(kUnitLabelBase + unit);
        } else if (!GetUnitText(unit, &unitText)) {
            return FALSE;
        }
        // The value is written with six decimals in braces, 12.5 as "{12.500000}", which
        // ParseNumberLine reads as the first braces from column kValueSearchStart on.
        line += std::string(kDataLabel) + "  {" + FormatSixDecimals(number.Val_Data) + "}  " + unitText;
        break;
    }
    default:
        break; // 7, 8, 9 and 11: key and name only
    }
    *text += OneLine(line);
    return TRUE;
}

// Writes the header, then one line per description in list order, and stops at the first line that
// fails with kTextRecordsetError.
BOOL CParamDatabase::BuildParameterFileText(const ParameterFileOptions& options, std::string* text, int* errorText,
                                            const FileProgress& progress) const {
    if (!descriptions_) {
        *errorText = kTextRecordsetError;
        return FALSE;
    }
    std::tm now{};
    // A set fileClock_ takes the place of the local time as the creation date.
    if (fileClock_) {
        now = fileClock_();
    } else {
        const std::time_t seconds = std::time(nullptr);
        localtime_r(&seconds, &now);
    }
    // Every family other than kFamilyKelm is written as MOR, which also selects how names and
    // units are found.
    const bool mor = options.family != kFamilyKelm;
    *text = FormatParameterFileHeader(
        {now, options.user, options.lastModifiedBy, options.lastModifiedTime, mor});
    const std::vector<DescriptionRec>& list = descriptions_->GetList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Blocks and the types from kTypeBlock on are left out; ParseParameterLine would refuse
        // them.
        if (list[i].P_DataType >= kTypeBlock) {
            continue;
        }
        if (!AppendParameterLine(list[i], i, mor, text)) {
            *errorText = kTextRecordsetError;
            return FALSE;
        }
        if (progress) {
            progress(static_cast<int>(i * 100 / list.size()));
        }
        *text += "\r\n";
    }
    return TRUE;
}

BOOL CParamDatabase::SaveParameterFile(const std::string& path, BOOL scramble, const ParameterFileOptions& options,
                                       std::optional<ParameterFileMessage>* message, const FileProgress& progress) {
    // Cleared first, so a successful save leaves no message.
    message->reset();
    std::string text;
    int errorText = 0;
    if (!BuildParameterFileText(options, &text, &errorText, progress)) {
        *message = ParameterFileMessage{static_cast<UINT>(errorText), {}, {}};
        return FALSE;
    }
    // A file the reader would refuse is not written.
    const std::vector<BYTE> bytes = EncodeParameterFile(text, scramble);
    // The size limit applies to the encoded image, which includes the closing zero byte and whose
    // length can differ from the UTF-8 text.
    if (bytes.size() > kMaxFileBytes || HasOverlongLine(text)) {
        *message = ParameterFileMessage{kTextCreateFileError, kFileTooLongText, {}};
        return FALSE;
    }
    // A nonzero result of ReplaceFile is taken as a failed write.
    if (ReplaceFile(path, bytes)) {
        *message = ParameterFileMessage{kTextCreateFileError, {}, {}};
        return FALSE;
    }
    return TRUE;
}

BOOL CParamDatabase::ParseNumberLine(const DescriptionRec& d, std::string_view rest, bool kelm,
                                     PendingValues* pending, ParameterFileRefusal* refusal) const {
    // The value is taken from the first braces of rest; refusal->value is set before any check so
    // that a refused line shows its text.
    const auto piece = FindPiece(rest, 0, kMaxNumberBraces);
    if (!piece) {
        return FALSE;
    }
    const std::string_view text = piece->inner;
    refusal->value = text;
    ValueLimits limits;
    if (!GetValueLimits(d.P_Key, kelm, &limits)) {
        // Only a missing limit changes the message; every other refusal here keeps the default
        // format error.
        refusal->textId = kTextRecordsetError;
        return FALSE;
    }
    const auto value = ReadNumberText(text);
    // An unreadable value, one that does not pack within the limits, or a flag word value that is
    // no whole 64-bit number refuses the whole file.
    if (!value || !ValuePacks(*value, limits) || (IsFlagWord(*descriptions_, d.P_Key) && !FlagBits(*value))) {
        return FALSE;
    }
    // A value outside the minimum or maximum is still staged as saved and only recorded for the
    // message.
    pending->numbers[d.P_DataRef] = *value;
    if (!WithinLimits(*value, limits.minimum, limits.maximum)) {
        pending->outsideLimits.push_back(*refusal);
    }
    return TRUE;
}

// The lists are taken as the packer takes them: the points it writes must be numbers it can write,
// and the curve must pack as a whole (a short-form curve needs all of its points).
BOOL CParamDatabase::ParseCurveLine(const DescriptionRec& d, std::string_view rest, PendingValues* pending,
                                    ParameterFileRefusal* refusal) const {
    const bool isMap = d.P_DataType == kTypeMap;
    const std::size_t open = rest.find('{');
    CurveRec curve;
    if (open == std::string_view::npos || !curves_->GetEntry(d.P_DataRef, &curve)) {
        return FALSE;
    }
    // Until a single point is blamed, the refusal shows everything from the first brace on.
    refusal->value = Trim(rest.substr(open));
    ValueLimits limits[3];
    for (int axis = 0; axis < (isMap ? 3 : 2); ++axis) {
        if (!GetPointLimits(d.P_Key, axis, &limits[axis])) {
            refusal->textId = kTextRecordsetError;
            return FALSE;
        }
    }
    const auto lists = ParseCurveText(rest.substr(open), isMap);
    if (!lists) {
        return FALSE;
    }
    const std::string_view axes[] = {lists->x, lists->y, lists->z};
    bool outside = false;
    for (int axis = 0; axis < (isMap ? 3 : 2); ++axis) {
        const int count = PackedPointCount(curve.Val_Entries, isMap, lists->y, axis);
        if (const auto bad = BadPoint(axes[axis], count, limits[axis], &outside)) {
            refusal->value = *bad;
            return FALSE;
        }
    }
    // The new lists go into a local copy of the curve record, so CurvePacks checks them without
    // touching the stored curve.
    curve.Val_Data_Dim1 = lists->x;
    curve.Val_Data_Dim2 = lists->y;
    curve.Val_Data_Dim3 = lists->z;
    if (!CurvePacks(d, curve)) {
        return FALSE;
    }
    pending->curves[d.P_DataRef] = {lists->x, lists->y, lists->z};
    // A curve is recorded once, however many of its axes lie outside.
    if (outside) {
        pending->outsideLimits.push_back(*refusal);
    }
    return TRUE;
}

BOOL CParamDatabase::ParseBitLine(const DescriptionRec& d, std::string_view line, PendingValues* pending,
                                  ParameterFileRefusal* refusal) const {
    const DescriptionRec* parent = descriptions_->Find(d.P_Subkey);
    NumValueRec value;
    if (!parent || !numbers_->GetEntry(parent->P_DataRef, &value)) {
        refusal->textId = kTextRecordsetError;
        return FALSE;
    }
    // A value staged by an earlier line of this file, the parent's number line or another bit,
    // takes the place of the stored one, so staged 4 with bit 0 {Enabled} becomes 5; a number line
    // read later overwrites these bit changes.
    const auto staged = pending->numbers.find(parent->P_DataRef);
    const auto bits = FlagBits(staged != pending->numbers.end() ? staged->second : value.Val_Data);
    // Only bits 0 to 62 can be set or cleared.
    if (!bits || d.P_Bit >= kFlagWordBits) {
        return FALSE;
    }
    const long long mask = 1LL << d.P_Bit;
    // "{Enabled}" anywhere in the line sets the bit; any other text clears it.
    const long long changed = line.find(kEnabled) != std::string_view::npos ? *bits | mask : *bits & ~mask;
    pending->numbers[parent->P_DataRef] = static_cast<double>(changed);
    return TRUE;
}

BOOL CParamDatabase::ParseParameterLine(std::string_view line, BOOL oldKeys, bool kelm, PendingValues* pending,
                                        ParameterFileRefusal* refusal) const {
    int key = 0;
    // The key is read from just after the opening brace; without digits it stays 0.
    std::from_chars(line.data() + 1, line.data() + line.size(), key);
    refusal->key = key;
    const std::size_t keyEnd = line.find('}');
    refusal->value = Trim(keyEnd == std::string_view::npos ? line : line.substr(keyEnd + 1));
    // Checked after the key and value are recorded, so the refusal still names them.
    if (line.size() > kMaxLineLength) {
        return FALSE;
    }
    // Only files without a hardware line have their keys 2461 to 3999 corrected.
    if (oldKeys && key > kFirstOldKeyCorrected && key < kLastOldKeyCorrected) {
        key = CorrectOldKey(key);
    }
    const DescriptionRec* d = descriptions_->Find(key);
    // A key with no description, or with an empty alias, refuses the file.
    if (!d || d->P_Alias[0] == '\0') {
        return FALSE;
    }
    // Lines shorter than kValueSearchStart give an empty rest.
    const std::string_view rest = line.substr(std::min(kValueSearchStart, line.size()));
    switch (d->P_DataType) {
    case kTypeNoValue7:
    case kTypeNoValue8:
    case kTypeNoValue9:
    case kTypeZeroString:
        return TRUE; // written without a value
    case kTypeFixedString: {
        const std::size_t label = rest.find(kDataLabel);
        // A string belongs to the description named by P_Subkey, or to its own key when that is 0.
        const int owner = d->P_Subkey != 0 ? d->P_Subkey : key;
        BYTE maxLength = 0;
        if (label == std::string_view::npos || !descriptions_->Find(owner) ||
            !strings_->GetMaxLength(d->P_DataRef, &maxLength)) {
            return FALSE;
        }
        // Everything after the label, trailing blanks included, is the string.
        const std::string text(rest.substr(label + std::string_view(kDataLabel).size()));
        refusal->value = text;
        // Cut to the field, as the packer writes it.
        pending->strings[d->P_DataRef] = Cp1252ToUtf8(Utf8ToCp1252(text).substr(0, maxLength));
        pending->clearedOwners.insert(owner);
        return TRUE;
    }
    case kTypeMap:
    case kTypeCurve:
        return ParseCurveLine(*d, rest, pending, refusal);
    case kTypeBit:
        return ParseBitLine(*d, line, pending, refusal);
    case kTypeUnsigned8:
    case kTypeSigned8:
    case kTypeSigned16:
    case kTypeUnsigned16:
    case kTypeSigned32:
    case kTypeUnsigned32:
        return ParseNumberLine(*d, rest, kelm, pending, refusal);
    default:
        return FALSE; // blocks and the types 16 to 18 are never written
    }
}

BOOL CParamDatabase::ParseParameterFile(const std::string& text, std::size_t fileLength, bool kelm,
                                        PendingValues* pending, ParameterFileRefusal* refusal,
                                        const FileProgress& progress) const {
    std::size_t pos = 0;
    for (int i = 0; i < kHeaderLineEnds; ++i) {
        pos = text.find_first_of("\r\n", pos);
        if (pos == std::string::npos) {
            return FALSE;
        }
        pos = SkipLineBreak(text, pos);
    }
    const std::string window = text.substr(pos, kHardwareWindow);
    const bool hasHardwareLine = window.find("Hardware") != std::string::npos;
    // With a hardware line, the window must name the family being loaded; without one, the file is
    // taken as MOR and a KELM load refuses it.
    if (hasHardwareLine ? window.find(kelm ? "KELM" : "MOR") == std::string::npos : kelm) {
        refusal->textId = kTextWrongHardware;
        return FALSE;
    }
    // A file with no parameter line at all is refused.
    std::size_t start = text.find('{', pos);
    if (start == std::string::npos) {
        return FALSE;
    }
    while (start != std::string::npos) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        // The count before the line lets the line number be set on exactly the entry this line
        // adds.
        const std::size_t outside = pending->outsideLimits.size();
        if (!ParseParameterLine(std::string_view(text).substr(start, end - start), !hasHardwareLine, kelm,
                                pending, refusal)) {
            refusal->line = LineNumberAt(text, start);
            return FALSE;
        }
        if (pending->outsideLimits.size() > outside) {
            pending->outsideLimits.back().line = LineNumberAt(text, start);
        }
        // The next parameter starts at the first brace after the line break, so blank lines in
        // between are skipped.
        start = end < text.size() ? text.find('{', SkipLineBreak(text, end)) : std::string::npos;
        if (start != std::string::npos && progress) {
            // Measured against the file's byte length and held at 99 while lines remain: a brace
            // at 500 of 1000 bytes reports 50.
            progress(static_cast<int>(std::min<std::size_t>(start * 100 / fileLength, 99)));
        }
    }
    return TRUE;
}

BOOL CParamDatabase::LoadParameterFile(const std::string& path, BYTE family,
                                       std::optional<ParameterFileMessage>* message, const FileProgress& progress) {
    message->reset();
    std::vector<BYTE> bytes;
    // The read is bounded by kMaxFileBytes, the same limit a save keeps to.
    const std::error_code error = ReadRegularFile(path, kMaxFileBytes, bytes);
    // Anything but a regular file of the right size is refused before it is read.
    const bool wrongFile = error == std::errc::file_too_large || error == std::errc::invalid_argument;
    // Any other read error fails without a message.
    if (error && !wrongFile) {
        return FALSE;
    }
    if (!descriptions_) {
        *message = ParameterFileMessage{kTextRecordsetError, {}, {}};
        return FALSE;
    }
    // A file of the wrong kind, shorter than kMinFileBytes, or without the maker's name gives no
    // text; the default refusal then reports a format error without a line.
    const auto text = !wrongFile && bytes.size() >= kMinFileBytes ? DecodeParameterFile(bytes) : std::nullopt;
    PendingValues pending;
    ParameterFileRefusal refusal;
    if (!text ||
        !ParseParameterFile(*text, bytes.size(), family == kFamilyKelm, &pending, &refusal, progress)) {
        *message = ParameterFileMessage{refusal.textId, {}, {refusal}};
        return FALSE;
    }
    // Values are stored only after every line has parsed, so a refused file changes nothing in the
    // database.
    StorePending(pending);
    SetParametersRead(TRUE);
    // Values outside the limits were loaded anyway; they are only reported, with their line
    // numbers.
    if (!pending.outsideLimits.empty()) {
        *message = ParameterFileMessage{0, {}, pending.outsideLimits};
    }
    return TRUE;
}
