#pragma once
// The rules every value follows between controller, file, keyboard, page and printout: how a typed
// number is read, when the range and order checks apply, the text a value or point is shown and
// printed with, and whether a value fits the number its packer writes.
#include "ParamConversion.h"
#include "ParamRecords.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

// ---- typed numbers

// A typed number: blanks around it, an optional sign ('-' only where signAllowed), digits and, where
// the field has decimals, one '.'. The value is rounded to the field's decimals, as it is stored.
std::optional<double> ReadTypedNumber(std::string_view text, int decimals, bool signAllowed);

// A number written out whole, as files and point lists hold it: blanks around it, at most one sign,
// a finite decimal number and nothing else. The file reader judges and the packers write with it.
std::optional<double> ReadNumberText(std::string_view text);

// ---- checks

// The one range rule: minimum <= value <= maximum.
bool WithinLimits(double value, double minimum, double maximum);

// What a value may be: the limits of the database and the wire type its packer writes it with
// (wire.bytes 0: a value no packer writes as a number).
struct ValueLimits {
    double minimum = 0;
    double maximum = 0;
    FactorRec factors{};
    WireType wire{};
};

// The limits of a number of dataType for the family's packer, and of the points of a curve axis (0 X,
// 1 Y, 2 Z). factors.P_Description names the factor row, which the caller fills in.
ValueLimits NumberLimits(const NumValueRec& record, BYTE dataType, bool kelm);
ValueLimits PointLimits(const CurveRec& curve, int axis);

// The limits that apply to a value shown with decimals: the database's, narrowed to what the wire
// type carries where that is the narrower (a wire limit as the nearest value with decimals inside it).
ValueLimits EffectiveLimits(const ValueLimits& limits, int decimals);

// TRUE when the packer writes value (or writes no number of its kind).
bool ValuePacks(double value, const ValueLimits& limits);

// TRUE when value lies within the limits and its packer writes it.
bool ValueAllowed(double value, const ValueLimits& limits);

enum class Relation { Less, LessEqual, Greater, GreaterEqual };

bool RelationHolds(double value, Relation relation, double other);

// A field as a check sees it: the number it holds (nothing when its text is none), whether the
// user changed its text, whether the user can type into it at all, and what its value may be.
struct FieldEntry {
    std::optional<double> value;
    bool touched = false;
    bool editable = true;
    ValueLimits limits{};
};

// An order the field's value must keep to another field's value.
struct OrderEntry {
    Relation relation;
    FieldEntry other;
};

// An untouched field passes when the user cannot type into it, and passes its own check always. A
// typed value must be a number its limits allow. Each order applies once either field of its pair
// was typed, and never refuses because the other field fails its own check.
bool FieldPasses(const FieldEntry& field, std::span<const OrderEntry> orders);

// ---- shown and printed texts

// A number as pages and printouts show it: rounded half away from zero to decimals.
std::string ShownNumberText(double value, int decimals);

// Item index of a ';'-list as it stands; nothing when the list ends before its ';'.
std::optional<std::string> RawListItem(std::string_view list, int index);

// Point index of a list as pages and printouts show it: its number rounded to decimals. Nothing when
// the list ends before the point or the point is empty.
std::optional<std::string> ShownPointText(std::string_view list, int index, int decimals);

// ---- wire types

// The wire type of a data type for the family's packer.
WireType FamilyWireType(BYTE dataType, bool kelm);

// TRUE when the packer writes physical as the raw number of type.
bool ValueFitsWire(double physical, const FactorRec& factors, WireType type);

// Points travel as unsigned 16-bit values.
inline constexpr WireType kPointWireType{2, false};

// What the controller's block takes: the characters of a point list and of one of its fields.
inline constexpr std::size_t kPackedListLimit = 255;
inline constexpr std::size_t kPackedFieldLimit = 31;

// The number of a field the packer writes as one point: short enough and read whole. Nothing else.
std::optional<double> ReadPointText(std::string_view field);

// TRUE when the packer writes field as one point: it reads as a point and its number packs.
bool PointFitsWire(std::string_view field, const ValueLimits& limits);
