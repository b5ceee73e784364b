/*
 * Parses typed and stored number text, derives the range a value must respect, and checks edited
 * fields. NumberLimits and PointLimits build a ValueLimits from a table row; EffectiveLimits
 * narrows it to what the wire type can carry after factor conversion; ValueAllowed checks a value
 * against both. FieldPasses joins a field's own check with its order relations to other fields.
 * RawListItem and ShownPointText read the index-th item of a "v0;v1;...;" point list.
 */
#include "ValueRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Only spaces and tabs are removed, from both ends.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits with at most one '.' and at least one digit; a '.' only where decimals are allowed.
bool IsPlainNumber(std::string_view text, bool pointAllowed) {
    // Examples: "5.", ".5" and "12" pass; "1.2.3" fails; "." fails for want of a digit; "1.5"
    // fails when no decimals are allowed.
    const std::size_t point = text.find('.');
    if (point != std::string_view::npos && (!pointAllowed || text.find('.', point + 1) != std::string_view::npos)) {
        return false;
    }
    return std::any_of(text.begin(), text.end(), IsDigit) &&
           std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c) || c == '.'; });
}

} // namespace

std::optional<double> ReadTypedNumber(std::string_view text, int decimals, bool signAllowed) {
    text = Trimmed(text);
    // A '-' is refused when no sign is allowed, but a leading '+' is always accepted. Example: "
    // -12.345 " with 2 decimals and a sign allowed parses 12.345, negates it and rounds it with
    // RoundToShownDecimals.
    const bool negative = text.starts_with('-');
    if (negative && !signAllowed) {
        return std::nullopt;
    }
    if (negative || text.starts_with('+')) {
        text.remove_prefix(1);
    }
    if (!IsPlainNumber(text, decimals > 0)) {
        return std::nullopt;
    }
    double value = 0;
    // The fixed format accepts no exponent, so the text must be consumed in full, and an infinite
    // result is refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return RoundToShownDecimals(negative ? -value : value, decimals);
}

std::optional<double> ReadNumberText(std::string_view text) {
    text = Trimmed(text);
    // from_chars accepts no leading '+', so it is stripped here. "+-5" is refused because
    // from_chars would otherwise accept the '-'; a lone "+" leaves empty text and is refused.
    const bool plus = text.starts_with('+');
    if (plus) {
        text.remove_prefix(1);
    }
    if (text.empty() || (plus && text.starts_with('-'))) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The general format accepts exponents and "inf" or "nan"; isfinite then turns the last two
    // away.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool WithinLimits(double value, double minimum, double maximum) {
    // Both ends are inclusive; NaN fails every comparison and so is never within limits.
    return value >= minimum && value <= maximum;
}

ValueLimits NumberLimits(const NumValueRec& record, BYTE dataType, bool kelm) {
    ValueLimits limits{record.Val_Min, record.Val_Max, {}, FamilyWireType(dataType, kelm)};
    // Only the factor key is set; the coefficients stay at zero here.
    limits.factors.P_Description = record.Val_Format;
    return limits;
}

ValueLimits PointLimits(const CurveRec& curve, int axis) {
    // Any axis other than 0 and 1 takes the Z limits and format.
    ValueLimits limits{axis == 0   ? curve.Val_Min_X
                       : axis == 1 ? curve.Val_Min_Y
                                   : curve.Val_Min_Z,
                       axis == 0   ? curve.Val_Max_X
                       : axis == 1 ? curve.Val_Max_Y
                                   : curve.Val_Max_Z,
                       {},
                       kPointWireType};
    limits.factors.P_Description = axis == 0   ? curve.Val_Format_Dim1
                                   : axis == 1 ? curve.Val_Format_Dim2
                                               : curve.Val_Format_Dim3;
    return limits;
}

namespace {

constexpr int kInwardSteps = 3; // a rounded wire limit lies at most this many steps of decimals outside

// The wire type's limit (the lowest raw value where low, else the highest) as the nearest value
// with decimals that packs; nothing when the conversion gives no such value.
std::optional<double> WireLimit(const ValueLimits& limits, bool low, int decimals) {
    // Example: a signed 2-byte type gives a raw range of -32768 to 32767; an unsigned one gives 0
    // to 65535.
    const int bits = 8 * limits.wire.bytes;
    const std::int64_t rawLow = limits.wire.isSigned ? -(std::int64_t{1} << (bits - 1)) : 0;
    const std::int64_t rawHigh = limits.wire.isSigned
                                     ? (std::int64_t{1} << (bits - 1)) - 1
                                     : static_cast<std::int64_t>((std::uint64_t{1} << bits) - 1);
    const double first = FactorRawToPhysical(limits.factors, static_cast<double>(rawLow));
    const double last = FactorRawToPhysical(limits.factors, static_cast<double>(rawHigh));
    if (!std::isfinite(first) || !std::isfinite(last)) {
        return std::nullopt;
    }
    const double step = std::pow(10.0, -decimals) * (low ? 1 : -1);
    // Both raw ends are converted and the smaller or larger taken, since a negative factor
    // reverses their order.
    double value = RoundToShownDecimals(low ? std::min(first, last) : std::max(first, last), decimals);
    // The rounded limit may lie just outside what packs; it moves inward one decimal step at a
    // time, up to 3 times. Example: with 1 decimal, a low limit that does not pack is raised by
    // 0.1 per try.
    for (int i = 0; i < kInwardSteps && !ValueFitsWire(value, limits.factors, limits.wire); ++i) {
        value = RoundToShownDecimals(value + step, decimals);
    }
    return ValueFitsWire(value, limits.factors, limits.wire) ? std::optional<double>(value) : std::nullopt;
}

} // namespace

ValueLimits EffectiveLimits(const ValueLimits& limits, int decimals) {
    ValueLimits effective = limits;
    // A zero wire size means no wire constraint, and the limits come back unchanged.
    if (limits.wire.bytes == 0) {
        return effective;
    }
    if (const auto low = WireLimit(limits, true, decimals)) {
        // The table limits are only ever narrowed. Example: table range 0 to 1000 with a highest
        // packable value of 655.35 gives 0 to 655.35; a side without a wire limit keeps its table
        // value.
        effective.minimum = std::max(limits.minimum, *low);
    }
    if (const auto high = WireLimit(limits, false, decimals)) {
        effective.maximum = std::min(limits.maximum, *high);
    }
    return effective;
}

bool ValuePacks(double value, const ValueLimits& limits) {
    return limits.wire.bytes == 0 || ValueFitsWire(value, limits.factors, limits.wire);
}

bool ValueAllowed(double value, const ValueLimits& limits) {
    return WithinLimits(value, limits.minimum, limits.maximum) && ValuePacks(value, limits);
}

bool RelationHolds(double value, Relation relation, double other) {
    switch (relation) {
    case Relation::Less:
        return value < other;
    case Relation::LessEqual:
        return value <= other;
    case Relation::Greater:
        return value > other;
    case Relation::GreaterEqual:
        return value >= other;
    }
    // A relation value outside the four cases gives false.
    return false;
}

namespace {

// The field's own check: untouched, or typed as a number its limits allow.
bool OwnCheckPasses(const FieldEntry& field) {
    return !field.touched || (field.value && ValueAllowed(*field.value, field.limits));
}

} // namespace

bool FieldPasses(const FieldEntry& field, std::span<const OrderEntry> orders) {
    // A field that cannot be edited and was not typed into always passes.
    if (!field.editable && !field.touched) {
        return true;
    }
    if (!OwnCheckPasses(field)) {
        return false;
    }
    return std::all_of(orders.begin(), orders.end(), [&](const OrderEntry& order) {
        const FieldEntry& other = order.other;
        // An order counts only when both fields have values, at least one was typed into, and the
        // other field passes its own check, so one field's bad entry does not also fail its
        // partner. With no orders, only the field's own check decides.
        const bool applies =
            field.value && other.value && (field.touched || other.touched) && OwnCheckPasses(other);
        return !applies || RelationHolds(*field.value, order.relation, *other.value);
    });
}

std::string ShownNumberText(double value, int decimals) {
    return FormatFixed(value, decimals);
}

std::optional<std::string> RawListItem(std::string_view list, int index) {
    std::size_t start = 0;
    // Each skipped item needs its closing ';'. Example: "1;2;3;" at index 1 gives "2"; "1;2" at
    // index 1 gives nothing, since the last item has no ';'. A negative index reads item 0.
    for (int i = 0; i < index; ++i) {
        start = list.find(';', start);
        if (start == std::string_view::npos) {
            return std::nullopt;
        }
        ++start;
    }
    const std::size_t end = list.find(';', start);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(list.substr(start, end - start));
}

std::optional<std::string> ShownPointText(std::string_view list, int index, int decimals) {
    const auto item = RawListItem(list, index);
    // A missing or blank item gives nothing; any other item is parsed with ParseNumber and
    // re-shown with the given decimals.
    if (!item || Trimmed(*item).empty()) {
        return std::nullopt;
    }
    return ShownNumberText(ParseNumber(*item), decimals);
}

WireType FamilyWireType(BYTE dataType, bool kelm) {
    return kelm ? KelmWireType(dataType) : MorWireType(dataType);
}

bool ValueFitsWire(double physical, const FactorRec& factors, WireType type) {
    const auto raw = FactorPhysicalToRaw(factors, physical);
    return raw && FitsWireType(*raw, type);
}

std::optional<double> ReadPointText(std::string_view field) {
    // Text longer than kPackedFieldLimit is refused before any parsing.
    return field.size() <= kPackedFieldLimit ? ReadNumberText(field) : std::nullopt;
}

bool PointFitsWire(std::string_view field, const ValueLimits& limits) {
    const auto value = ReadPointText(field);
    // Only the wire fit is checked here, not the table minimum and maximum.
    return value && ValuePacks(*value, limits);
}
