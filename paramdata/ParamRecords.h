#pragma once
// The in-memory rows of the parameter database tables.
#include "WinTypes.h"

#include <cstdint>
#include <string>

// Data type codes of a description (P_DataType).
enum ParamDataType : BYTE {
    kTypeUnsigned8 = 1,
    kTypeSigned8 = 2,
    kTypeSigned16 = 3,
    kTypeUnsigned16 = 4,
    kTypeSigned32 = 5,
    kTypeUnsigned32 = 6,
    kTypeNoValue7 = 7, // 7 to 9 have no value
    kTypeNoValue8 = 8,
    kTypeNoValue9 = 9,
    kTypeFixedString = 10,
    kTypeZeroString = 11,
    kTypeMap = 12,
    kTypeBit = 13,
    kTypeCurve = 14,
    kTypeBlock = 15,
    kTypeUnsigned8Alt = 16,
    kTypeUnsigned16Alt = 17,
    kTypeUnsigned32Alt = 18,
};

// Kinds of value row a data type reaches through its value reference.
bool IsNumericType(BYTE dataType);
bool IsStringType(BYTE dataType);
bool IsCurveType(BYTE dataType);

inline constexpr int kAliasSize = 32;

struct DescriptionRec {
    std::int32_t P_Key = 0;
    char P_Alias[kAliasSize] = {};
    std::int32_t P_Subkey = 0;
    BYTE P_DataType = 0;
    std::int32_t P_DataRef = 0;
    std::int32_t P_Text = 0;
    BYTE P_Activate = 0;
    BYTE P_Bit = 0;
    std::int32_t P_Dirty = 0;
    BYTE P_Size = 0;
};

struct FactorRec {
    std::int32_t P_Description = 0;
    float a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    BYTE P_Unit = 0;
};

struct UnitRec {
    std::int32_t P_unit = 0;
    std::string P_unit_Text;
};

struct NumValueRec {
    std::int32_t Val_Ref = 0;
    double Val_Data = 0;
    std::int32_t Val_Format = 0;
    double Val_Min = 0;
    double Val_Max = 0;
    BYTE Val_Prec = 0;
    std::int32_t Assigned = 0;
};

// A curve (two axes) or a map (three axes); each axis a point list "v0;v1;...;".
struct CurveRec {
    std::int32_t Val_Ref = 0;
    BYTE Val_Entries = 0;
    BYTE Val_Dimensions = 0;
    std::string Val_Data_Dim1;
    std::string Val_Data_Dim2;
    std::string Val_Data_Dim3;
    std::int32_t Val_Format_Dim1 = 0;
    std::int32_t Val_Format_Dim2 = 0;
    std::int32_t Val_Format_Dim3 = 0;
    double Val_Min_X = 0, Val_Max_X = 0;
    double Val_Min_Y = 0, Val_Max_Y = 0;
    double Val_Min_Z = 0, Val_Max_Z = 0;
    BYTE Val_PrecX = 0, Val_PrecY = 0, Val_PrecZ = 0;
};

struct StringValueRec {
    std::int32_t Val_Ref = 0;
    BYTE Val_Len_Max = 0;
    std::string Val_Data;
};
