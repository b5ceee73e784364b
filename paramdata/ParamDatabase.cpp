/*
 * Holds the parameter tables loaded from an ODBC data source and answers typed reads and writes of
 * numbers, strings, curves and maps by parameter key, resolving each key through its description
 * to a value reference in the matching table. A write with markChanged sets the changed flag of
 * the owning block and notes that block as holding values. A MOR read runs BeginBlockTransfer,
 * then NextBlockToRead until it returns 0, while UnpackParameterBlock counts each stored block;
 * EndPartialRead instead records how many blocks arrived, and IsParameterEditable uses that count
 * to lock the rest. Both ends of a read copy the stored user, time and operating-time stamps into
 * globals.
 */
#include "ParamDatabase.h"

#include "Globals.h"
#include "ParamConversion.h"
#include "ValueRules.h"

#include <QSqlDatabase>
#include <QString>

#include <algorithm>
#include <cstring>
#include <ctime>

CParamDatabase g_ParamDatabase;

namespace {

// Stamp parameters written with every transfer, and the value rows the controller fills.
constexpr int kUserStampKey = 1150;
constexpr int kTimeStampKey = 1151;
constexpr int kOperatingStampKey = 1152;
// The refs read back at the end of a read: the last user's string, then the numbers of the last
// time and the operating seconds; 330 and 331 also receive the time stamps on a write.
constexpr int kLastUserStringRef = 2;
constexpr int kLastTimeRef = 330;
constexpr int kOperatingSecondsRef = 331;

// Owners from this key on stay editable after a broken-off read.
constexpr int kFirstUnblockedOwner = 1000;

// Exact type tests, narrower than IsCurveType, so SetCurve takes only curves and SetMap only maps.
bool IsCurve(BYTE t) {
    return t == kTypeCurve;
}
bool IsMap(BYTE t) {
    return t == kTypeMap;
}

// Copies text into g_LastModifiedBy, cut to its size without splitting a UTF-8 character.
void SetLastModifiedBy(const std::string& text) {
    // Leaves room for the terminating zero, then steps back over UTF-8 continuation bytes
    // (10xxxxxx): a cut falling on A4 of "ä" (C3 A4) moves to before C3.
    std::size_t length = std::min(text.size(), sizeof g_LastModifiedBy - 1);
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    // The whole buffer is zeroed first, so the copy is always terminated and no old text remains.
    std::memset(g_LastModifiedBy, 0, sizeof g_LastModifiedBy);
    std::memcpy(g_LastModifiedBy, text.data(), length);
}

// A stamp value read from the controller: unsigned 32 bits, its fraction cut off.
std::uint32_t StampValue(double value) {
    constexpr double kLargest = 4294967295.0;
    // Catches NaN as well as zero and negatives, which all give 0; 12.9 gives 12, and anything
    // from 4294967295 up gives the largest value.
    if (!(value > 0)) {
        return 0;
    }
    return value >= kLargest ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

} // namespace

CParamDatabase::CParamDatabase() = default;

CParamDatabase::~CParamDatabase() = default;

// Drops the tables and all read and image state; the file clock stays.
void CParamDatabase::CloseTables() {
    descriptions_.reset();
    factors_.reset();
    units_.reset();
    numbers_.reset();
    curves_.reset();
    strings_.reset();
    blocksToRead_ = 0;
    blocksRead_ = 0;
    deliveredBlocks_ = 0;
    deliveredBlocksKnown_ = FALSE;
    parametersRead_ = FALSE;
    shortCurve198_ = FALSE;
    shortCurve216_ = FALSE;
    imageSum_ = 0;
    imageSumWithoutAngles_ = 0;
    lastImage_.clear();
    filledBlocks_.clear();
}

BOOL CParamDatabase::Open(const std::string& connectString) {
    // Closed first, so a failed Open leaves no tables and every lookup fails.
    CloseTables();
    static int connectionNumber = 0;
    // A new connection name on each call, so no earlier connection's name is reused.
    const QString name = QStringLiteral("MOR_2X-%1").arg(++connectionNumber);
    BOOL loaded = FALSE;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(QString::fromStdString(connectString));
        db.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY"));
        if (db.open()) {
            auto descriptions = std::make_unique<CDescriptionRS>();
            auto factors = std::make_unique<CDescRS>();
            auto units = std::make_unique<CUnitsRS>();
            auto numbers = std::make_unique<CNumDataRS>();
            auto curves = std::make_unique<CFGRS>();
            auto strings = std::make_unique<CStringDataRS>();
            // All six are read even when one fails, in this order.
            const BOOL results[] = {descriptions->Load(db), factors->Load(db), units->Load(db),
                                    numbers->Load(db),      curves->Load(db),  strings->Load(db)};
            // All six are installed together or none is, which lets NextBlockToRead use numbers_
            // after checking only strings_.
            loaded = std::all_of(std::begin(results), std::end(results), [](BOOL r) { return r == TRUE; });
            if (loaded) {
                descriptions_ = std::move(descriptions);
                factors_ = std::move(factors);
                units_ = std::move(units);
                numbers_ = std::move(numbers);
                curves_ = std::move(curves);
                strings_ = std::move(strings);
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return loaded;
}

const DescriptionRec* CParamDatabase::FindTyped(int key, bool (*kind)(BYTE)) const {
    const DescriptionRec* description = descriptions_ ? descriptions_->Find(key) : nullptr;
    return description && kind(description->P_DataType) ? description : nullptr;
}

BOOL CParamDatabase::MarkOwner(int key, BOOL changed) {
    const DescriptionRec* description = descriptions_ ? descriptions_->Find(key) : nullptr;
    if (!description) {
        return FALSE;
    }
    const int owner = description->P_Subkey != 0 ? description->P_Subkey : key;
    // Only a change marks the block as holding values; clearing the flag leaves filledBlocks_ as
    // it is.
    if (changed) {
        filledBlocks_.insert(owner);
    }
    return descriptions_->SetChanged(owner, changed);
}

BOOL CParamDatabase::GetNumValue(int key, NumValueRec* value, std::string* text) const {
    const DescriptionRec* description = FindTyped(key, IsNumericType);
    NumValueRec copy;
    if (!description || !numbers_->GetEntry(description->P_DataRef, &copy)) {
        return FALSE;
    }
    if (text) {
        // An unassigned value shows as its minimum; with text requested, *value also receives that
        // minimum as Val_Data.
        if (copy.Assigned == 0) {
            copy.Val_Data = copy.Val_Min;
        }
        *text = ShownNumberText(copy.Val_Data, copy.Val_Prec);
    }
    *value = copy;
    return TRUE;
}

// key only chooses the owner to mark; the value is written at valueRef, which the caller supplies.
BOOL CParamDatabase::SetNumValue(int key, int valueRef, double value, BOOL markChanged) {
    if (!numbers_ || !numbers_->SetValue(valueRef, value)) {
        return FALSE;
    }
    return MarkOwner(key, markChanged);
}

BOOL CParamDatabase::GetNumEntry(int valueRef, NumValueRec* value) const {
    return numbers_ && numbers_->GetEntry(valueRef, value);
}

BOOL CParamDatabase::GetNumFormat(int valueRef, int* format) const {
    return numbers_ && numbers_->GetFormatAndPrecision(valueRef, format, nullptr);
}

BOOL CParamDatabase::SetNumValueFromRaw(int valueRef, double raw, FactorRec factors) {
    return numbers_ && numbers_->SetValueFromRaw(valueRef, raw, factors);
}

BOOL CParamDatabase::GetFactors(FactorRec* io) const {
    return factors_ && factors_->GetFactors(io);
}

BOOL CParamDatabase::GetValueLimits(int key, bool kelm, ValueLimits* limits) const {
    const DescriptionRec* description = FindTyped(key, IsNumericType);
    NumValueRec number;
    if (!description || !numbers_->GetEntry(description->P_DataRef, &number)) {
        return FALSE;
    }
    *limits = NumberLimits(number, description->P_DataType, kelm);
    // The factor row of the number's format goes into limits->factors; FALSE when the format has
    // none, after *limits was already set.
    return FindFactors(number.Val_Format, &limits->factors);
}

BOOL CParamDatabase::GetUnitId(int formatKey, BYTE* unitId) const {
    return factors_ && factors_->GetUnit(formatKey, unitId);
}

BOOL CParamDatabase::GetUnitText(BYTE unitId, std::string* text) const {
    return units_ && units_->GetUnitText(unitId, text);
}

BOOL CParamDatabase::GetDisplayInfo(int key, bool kelm, std::string* value, std::string* unit,
                                    std::string* range) const {
    NumValueRec number;
    std::string valueText;
    std::string unitText;
    BYTE unitId = 0;
    ValueLimits limits;
    if (!GetNumValue(key, &number, &valueText) || !GetUnitId(number.Val_Format, &unitId) ||
        !GetUnitText(unitId, &unitText) || !GetValueLimits(key, kelm, &limits)) {
        return FALSE;
    }
    const ValueLimits shown = EffectiveLimits(limits, number.Val_Prec);
    *value = valueText;
    *unit = unitText;
    *range = "[" + FormatFixed(shown.minimum, number.Val_Prec) + "...." +
             FormatFixed(shown.maximum, number.Val_Prec) + "]";
    return TRUE;
}

BOOL CParamDatabase::GetStringValue(int key, std::string* text) const {
    const DescriptionRec* description = FindTyped(key, IsStringType);
    BYTE maxLength = 0;
    return description && strings_->GetText(description->P_DataRef, text, &maxLength);
}

BOOL CParamDatabase::SetStringValue(int key, const std::string& text, BOOL markChanged) {
    const DescriptionRec* description = FindTyped(key, IsStringType);
    if (!description || !strings_->SetText(description->P_DataRef, text)) {
        return FALSE;
    }
    return MarkOwner(key, markChanged);
}

BOOL CParamDatabase::GetDescription(DescriptionRec* out, int key) const {
    return descriptions_ && descriptions_->FindByKey(out, key);
}

BOOL CParamDatabase::SetAllChanged(BOOL changed) {
    return descriptions_ && descriptions_->SetAllChanged(changed);
}

BOOL CParamDatabase::SetBlockChanged(int block, BOOL changed) {
    return descriptions_ && descriptions_->SetChanged(block, changed);
}

BOOL CParamDatabase::IsParameterEditable(int key) const {
    const DescriptionRec* description = descriptions_ ? descriptions_->Find(key) : nullptr;
    // A member is judged by its parent block, whose key is its block number in the read.
    if (description && description->P_Subkey != 0) {
        description = descriptions_->Find(description->P_Subkey);
    }
    if (!description) {
        return FALSE;
    }
    const int owner = description->P_Key;
    // Locked only after an EndPartialRead, for owners above the delivered count and below 1000; a
    // complete read lifts the lock.
    return !(deliveredBlocksKnown_ && owner > deliveredBlocks_ && owner < kFirstUnblockedOwner);
}

BOOL CParamDatabase::StampAndCollectChanges(std::vector<int>* keys) {
    // The time stamp is taken now and written marked changed, along with the user and operating
    // seconds, so their blocks are always among those collected.
    g_LastModifiedTime = static_cast<std::uint32_t>(std::time(nullptr));
    if (!SetStringValue(kUserStampKey, g_UserId, TRUE) ||
        !SetNumValue(kTimeStampKey, kLastTimeRef, g_LastModifiedTime, TRUE) ||
        !SetNumValue(kOperatingStampKey, kOperatingSecondsRef, g_OperatingSeconds.load(), TRUE)) {
        return FALSE;
    }
    // With g_TransferAll every block is listed, otherwise only blocks with the changed flag set.
    return g_TransferAll ? descriptions_->CollectAllBlocks(keys) : descriptions_->CollectChangedBlocks(keys);
}

BOOL CParamDatabase::BeginBlockTransfer() {
    if (!descriptions_) {
        return FALSE;
    }
    // The number of blocks to request comes from the descriptions; blocksRead_ restarts at 0, so
    // block numbers begin at 1.
    descriptions_->CountLeadingBlocks(&blocksToRead_);
    blocksRead_ = 0;
    return TRUE;
}

BOOL CParamDatabase::StartBlockTransfer() {
    return BeginBlockTransfer();
}

std::int16_t CParamDatabase::NextBlockToRead() {
    if (blocksRead_ < blocksToRead_) {
        // After 3 stored blocks, block 4 is returned; an answer that fails to unpack does not
        // advance blocksRead_, so the same number comes back again.
        return static_cast<std::int16_t>(blocksRead_ + 1);
    }
    parametersRead_ = TRUE;
    // Every block has come from the controller: none stays locked by an earlier broken-off read.
    deliveredBlocksKnown_ = FALSE;
    SetLastModifiedBy("");
    std::string user;
    BYTE maxLength = 0;
    NumValueRec stamp;
    // Each stamp is read only when the one before it was: the time needs the user string, and the
    // operating seconds need the time.
    if (strings_ && strings_->GetText(kLastUserStringRef, &user, &maxLength)) {
        SetLastModifiedBy(user);
        if (numbers_->GetEntry(kLastTimeRef, &stamp)) {
            g_LastModifiedTime = StampValue(stamp.Val_Data);
            if (numbers_->GetEntry(kOperatingSecondsRef, &stamp)) {
                g_OperatingSeconds = StampValue(stamp.Val_Data);
            }
        }
    }
    return 0;
}

BYTE CParamDatabase::GetTransferProgress() const {
    // Whole percent, rounded down: 7 of 20 blocks gives 35.
    return blocksToRead_ > 0 ? static_cast<BYTE>(blocksRead_ * 100 / blocksToRead_) : 0;
}

BOOL CParamDatabase::EndPartialRead() {
    SetLastModifiedBy("");
    std::string user;
    BYTE maxLength = 0;
    NumValueRec stamp;
    // Unlike in NextBlockToRead, each stamp here is refreshed on its own, whatever the others
    // gave.
    if (strings_ && strings_->GetText(kLastUserStringRef, &user, &maxLength)) {
        SetLastModifiedBy(user);
    }
    if (numbers_ && numbers_->GetEntry(kLastTimeRef, &stamp)) {
        g_LastModifiedTime = StampValue(stamp.Val_Data);
    }
    if (numbers_ && numbers_->GetEntry(kOperatingSecondsRef, &stamp)) {
        g_OperatingSeconds = StampValue(stamp.Val_Data);
    }
    // The count of blocks stored so far becomes the limit above which IsParameterEditable locks
    // owners.
    deliveredBlocks_ = blocksRead_;
    deliveredBlocksKnown_ = TRUE;
    return TRUE;
}

BOOL CParamDatabase::GetCurve(int key, CurveRec* curve) const {
    // Reads accept any curve type; SetCurve and SetMap accept only their exact type.
    const DescriptionRec* description = FindTyped(key, IsCurveType);
    return description && curves_->GetEntry(description->P_DataRef, curve);
}

BOOL CParamDatabase::GetPointLimits(int key, int axis, ValueLimits* limits) const {
    CurveRec curve;
    // The axis is checked after the curve lookup, so an unknown key and a bad axis both give
    // FALSE.
    if (!GetCurve(key, &curve) || axis < 0 || axis > 2) {
        return FALSE;
    }
    *limits = PointLimits(curve, axis);
    // The format is taken from factors.P_Description as PointLimits set it, and FindFactors fills
    // that row's coefficients in place.
    return FindFactors(limits->factors.P_Description, &limits->factors);
}

BOOL CParamDatabase::SetCurve(int key, const char* xList, const char* yList, BOOL markChanged) {
    const DescriptionRec* description = FindTyped(key, IsCurve);
    if (!description || !xList || !yList || !curves_->SetCurveLists(description->P_DataRef, xList, yList)) {
        return FALSE;
    }
    return MarkOwner(key, markChanged);
}

BOOL CParamDatabase::SetMap(int key, const char* xList, const char* yList, const char* zList,
                            BOOL markChanged) {
    const DescriptionRec* description = FindTyped(key, IsMap);
    if (!description || !xList || !yList || !zList ||
        !curves_->SetMapLists(description->P_DataRef, xList, yList, zList)) {
        return FALSE;
    }
    return MarkOwner(key, markChanged);
}

BOOL CParamDatabase::GetCurveEntry(int valueRef, CurveRec* curve) const {
    return curves_ && curves_->GetEntry(valueRef, curve);
}

BOOL CParamDatabase::GetCurveFormat(int valueRef, BYTE dim, int* format) const {
    return curves_ && curves_->GetFormat(valueRef, dim, format);
}

BOOL CParamDatabase::SetCurveDimension(int valueRef, BYTE dim, const char* list) {
    // A null list is refused before the table is asked.
    return curves_ && list && curves_->SetList(valueRef, dim, list);
}
