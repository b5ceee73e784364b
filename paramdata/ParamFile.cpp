// Saving the parameter set to a parameter file and loading it back.
#include "ParamFile.h"

#include "Codepage.h"
#include "CommLog.h"
#include "CurveForms.h"
#include "FileIo.h"
#include "Globals.h"
#include "ParamDatabase.h"
#include "PendingValues.h"
#include "StringTable.h"
#include "TextServer.h"
#include "UiServices.h"

#include <charconv>
#include <cstdio>

namespace {

constexpr char kUserClass[] = "Admin";
constexpr char kDataLabel[] = "    Data: ";
constexpr char kEnabled[] = "{Enabled}";
constexpr std::size_t kMinFileBytes = 1000;
constexpr std::size_t kMaxFileBytes = 300000;
constexpr int kHeaderLineEnds = 7;
constexpr std::size_t kHardwareWindow = 32;
constexpr std::size_t kMaxLineLength = 1024;
constexpr std::size_t kValueSearchStart = 15; // values are looked for from this column on
constexpr std::size_t kMaxNumberBraces = 32;
constexpr int kFirstOldKeyCorrected = 2460; // keys above, and below 4000, of files without hardware line
constexpr int kLastOldKeyCorrected = 4000;

// Unit labels by text id.
constexpr UINT kUnitLabelBase = 12499;

std::string ProgramText(UINT id) {
    if (g_pTextServer) {
        return g_pTextServer->LoadText(id);
    }
    const char* text = BuiltInText(id);
    return text ? text : kDefaultText;
}

void ShowText(UINT id, const FileProgress& progress) {
    if (progress) {
        progress(100);
    }
    Ui().MessageBox(ProgramText(id), MsgButtons::Ok, MsgIcon::Error);
}

// The position after the line break at pos (CR LF, LF or CR).
std::size_t SkipLineBreak(std::string_view text, std::size_t pos) {
    if (pos < text.size() && text[pos] == '\r') {
        ++pos;
    }
    if (pos < text.size() && text[pos] == '\n') {
        ++pos;
    }
    return pos;
}

// The fields of a point list, each a number within [min, max]; nothing when one is not.
std::optional<int> CheckedPoints(std::string_view list, double min, double max) {
    int count = 0;
    for (std::size_t start = 0, end; (end = list.find(';', start)) != std::string_view::npos; start = end + 1) {
        const auto value = ParseWholeNumber(list.substr(start, end - start));
        if (!value || *value < min || *value > max) {
            return std::nullopt;
        }
        ++count;
    }
    return count;
}

} // namespace

int CParamDatabase::CorrectOldKey(int key) {
    const int corrected = CorrectedOldKey(key);
    if (corrected != key && g_pCommLog) {
        char line[80];
        std::snprintf(line, sizeof line, "PK correction while importing (FSP) %i => %i", key, corrected);
        g_pCommLog->Trace(line);
    }
    return corrected;
}

BOOL CParamDatabase::AppendParameterLine(const DescriptionRec& d, std::size_t position, std::string* text) const {
    const bool mor = g_DeviceFamily != kFamilyKelm;
    std::string line = "{" + std::to_string(d.P_Key) + "}  ";
    if (const UINT group = ErrorGroupTextId(d.P_Key); group != 0) {
        line += ProgramText(group) + " ";
    }
    line += ProgramText(ParameterNameTextId(d.P_Key, d.P_Text, position, mor));
    BYTE unit = 0;
    std::string unitText;
    switch (d.P_DataType) {
    case kTypeFixedString: {
        BYTE maxLength = 0;
        if (!strings_->GetText(d.P_DataRef, &unitText, &maxLength)) {
            return FALSE;
        }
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
        const std::pair<const std::string*, int> axes[] = {
            {&x, curve.Val_Format_Dim1}, {&y, curve.Val_Format_Dim2}, {&z, curve.Val_Format_Dim3}};
        for (int axis = 0; axis < (d.P_DataType == kTypeMap ? 3 : 2); ++axis) {
            if (!GetUnitId(axes[axis].second, &unit)) {
                return FALSE;
            }
            line += *axes[axis].first + ProgramText(kUnitLabelBase + unit) + "  ";
        }
        break;
    }
    case kTypeBit: {
        NumValueRec parent;
        if (!GetNumValue(d.P_Subkey, &parent, nullptr)) {
            return FALSE;
        }
        const auto bits = static_cast<long long>(parent.Val_Data);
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
        if (mor) {
            unitText = ProgramText(kUnitLabelBase + unit);
        } else if (!GetUnitText(unit, &unitText)) {
            return FALSE;
        }
        line += std::string(kDataLabel) + "  {" + FormatSixDecimals(number.Val_Data) + "}  " + unitText;
        break;
    }
    default:
        break; // 7, 8, 9 and 11: key and name only
    }
    *text += OneLine(line);
    return TRUE;
}

BOOL CParamDatabase::BuildParameterFileText(std::string* text, int* errorText, const FileProgress& progress) const {
    if (!descriptions_) {
        *errorText = kTextRecordsetError;
        return FALSE;
    }
    std::tm now{};
    if (fileClock_) {
        now = fileClock_();
    } else {
        const std::time_t seconds = std::time(nullptr);
        localtime_r(&seconds, &now);
    }
    *text = FormatParameterFileHeader(
        {now, g_UserId, g_LastModifiedBy, g_LastModifiedTime, g_DeviceFamily != kFamilyKelm});
    const std::vector<DescriptionRec>& list = descriptions_->GetList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].P_DataType >= kTypeBlock) {
            continue;
        }
        if (!AppendParameterLine(list[i], i, text)) {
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

BOOL CParamDatabase::SaveParameterFile(const std::string& path, BOOL scramble, const FileProgress& progress) {
    std::string text;
    int errorText = 0;
    if (!BuildParameterFileText(&text, &errorText, progress)) {
        ShowText(errorText, progress);
        return FALSE;
    }
    if (ReplaceFile(path, EncodeParameterFile(text, scramble))) {
        ShowText(kTextCreateFileError, progress);
        return FALSE;
    }
    return TRUE;
}

BOOL CParamDatabase::ParseParameterLine(std::string_view line, BOOL oldKeys, PendingValues* pending,
                                        int* errorText) const {
    *errorText = kTextFileFormatError;
    int key = 0;
    std::from_chars(line.data() + 1, line.data() + line.size(), key);
    if (oldKeys && key > kFirstOldKeyCorrected && key < kLastOldKeyCorrected) {
        key = CorrectOldKey(key);
    }
    const DescriptionRec* d = descriptions_->Find(key);
    if (!d || d->P_Alias[0] == '\0') {
        return FALSE;
    }
    const std::string_view rest = line.substr(std::min(kValueSearchStart, line.size()));
    switch (d->P_DataType) {
    case kTypeNoValue7:
    case kTypeNoValue8:
    case kTypeNoValue9:
    case kTypeZeroString:
        return TRUE; // written without a value
    case kTypeFixedString: {
        const std::size_t label = rest.find(kDataLabel);
        const int owner = d->P_Subkey != 0 ? d->P_Subkey : key;
        BYTE maxLength = 0;
        if (label == std::string_view::npos || !descriptions_->Find(owner) ||
            !strings_->GetMaxLength(d->P_DataRef, &maxLength)) {
            return FALSE;
        }
        const std::string text(rest.substr(label + std::string_view(kDataLabel).size()));
        if (Utf8ToCp1252(text).size() > maxLength) {
            return FALSE;
        }
        pending->strings[d->P_DataRef] = text;
        pending->clearedOwners.insert(owner);
        return TRUE;
    }
    case kTypeMap:
    case kTypeCurve: {
        const bool isMap = d->P_DataType == kTypeMap;
        const std::size_t open = rest.find('{');
        CurveRec curve;
        if (open == std::string_view::npos || !curves_->GetEntry(d->P_DataRef, &curve)) {
            return FALSE;
        }
        const auto lists = ParseCurveText(rest.substr(open), isMap);
        if (!lists) {
            return FALSE;
        }
        const auto x = CheckedPoints(lists->x, curve.Val_Min_X, curve.Val_Max_X);
        const auto y = CheckedPoints(lists->y, curve.Val_Min_Y, curve.Val_Max_Y);
        const auto z = isMap ? CheckedPoints(lists->z, curve.Val_Min_Z, curve.Val_Max_Z) : std::optional<int>(0);
        if (!x || !y || !z || *x != curve.Val_Entries || (isMap ? *z != *x * *y : *y != *x)) {
            return FALSE;
        }
        pending->curves[d->P_DataRef] = {lists->x, lists->y, lists->z};
        return TRUE;
    }
    case kTypeBit: {
        const DescriptionRec* parent = descriptions_->Find(d->P_Subkey);
        NumValueRec value;
        if (!parent || !numbers_->GetEntry(parent->P_DataRef, &value)) {
            *errorText = kTextRecordsetError;
            return FALSE;
        }
        const auto staged = pending->numbers.find(parent->P_DataRef);
        auto bits = static_cast<long long>(staged != pending->numbers.end() ? staged->second : value.Val_Data);
        const long long mask = 1LL << d->P_Bit;
        bits = line.find(kEnabled) != std::string_view::npos ? bits | mask : bits & ~mask;
        pending->numbers[parent->P_DataRef] = static_cast<double>(bits);
        return TRUE;
    }
    case kTypeUnsigned8:
    case kTypeSigned8:
    case kTypeSigned16:
    case kTypeUnsigned16:
    case kTypeSigned32:
    case kTypeUnsigned32: {
        const std::size_t open = rest.find('{');
        const std::size_t close = open == std::string_view::npos ? open : rest.find('}', open);
        if (close == std::string_view::npos || close - open > kMaxNumberBraces) {
            return FALSE;
        }
        const auto value = ParseWholeNumber(rest.substr(open + 1, close - open - 1));
        NumValueRec number;
        if (!numbers_->GetEntry(d->P_DataRef, &number)) {
            *errorText = kTextRecordsetError;
            return FALSE;
        }
        if (!value || *value < number.Val_Min || *value > number.Val_Max) {
            return FALSE;
        }
        pending->numbers[d->P_DataRef] = *value;
        return TRUE;
    }
    default:
        return FALSE; // blocks and the types 16 to 18 are never written
    }
}

BOOL CParamDatabase::ParseParameterFile(const std::string& text, std::size_t fileLength, PendingValues* pending,
                                        int* errorText, const FileProgress& progress) const {
    *errorText = kTextFileFormatError;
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
    const bool kelm = g_DeviceFamily == kFamilyKelm;
    if (hasHardwareLine ? window.find(kelm ? "KELM" : "MOR") == std::string::npos : kelm) {
        *errorText = kTextWrongHardware;
        return FALSE;
    }
    std::size_t start = text.find('{', pos);
    if (start == std::string::npos) {
        return FALSE;
    }
    while (start != std::string::npos) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        if (end - start > kMaxLineLength ||
            !ParseParameterLine(std::string_view(text).substr(start, end - start), !hasHardwareLine, pending,
                                errorText)) {
            return FALSE;
        }
        start = end < text.size() ? text.find('{', SkipLineBreak(text, end)) : std::string::npos;
        if (start != std::string::npos && progress) {
            progress(static_cast<int>(std::min<std::size_t>(start * 100 / fileLength, 99)));
        }
    }
    return TRUE;
}

BOOL CParamDatabase::LoadParameterFile(const std::string& path, const FileProgress& progress) {
    std::vector<BYTE> bytes;
    if (ReadWholeFile(path, bytes)) {
        return FALSE;
    }
    if (!descriptions_) {
        ShowText(kTextRecordsetError, progress);
        return FALSE;
    }
    const auto text = bytes.size() >= kMinFileBytes && bytes.size() <= kMaxFileBytes
                          ? DecodeParameterFile(bytes)
                          : std::nullopt;
    PendingValues pending;
    int errorText = kTextFileFormatError;
    if (!text || !ParseParameterFile(*text, bytes.size(), &pending, &errorText, progress)) {
        ShowText(errorText, progress);
        return FALSE;
    }
    StorePending(pending);
    SetParametersRead(TRUE);
    return TRUE;
}
