// Reading the six tables through the ODBC connection.
#include "Globals.h"
#include "ParamRecordsets.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

bool IsKelm() {
    return g_DeviceFamily == kFamilyKelm;
}

// Only the description, factor, unit and numeric tables come in a MOR and a KELM form; the curve
// and string tables are read from one table whatever the family.
QString FamilyTable(const char* morTable, const char* kelmTable) {
    return QString::fromLatin1(IsKelm() ? kelmTable : morTable);
}

// Runs the query and hands every row to `take`; FALSE when the query fails (missing table or
// column, lost data source). Rows taken before a failure stay taken.
BOOL ReadRows(QSqlDatabase& db, const QString& sql, const std::function<void(const QSqlQuery&)>& take) {
    QSqlQuery query(db);
    // Each row is read once, in order, so a forward-only query lets the driver skip caching
    // earlier rows.
    query.setForwardOnly(true);
    if (!query.exec(sql)) {
        return FALSE;
    }
    while (query.next()) {
        take(query);
    }
    // next() returns false both at the end and on a read error; lastError tells a failure partway
    // through from a normal end.
    return query.lastError().isValid() ? FALSE : TRUE;
}

// QVariant::toInt gives 0 for a NULL or non-numeric column, so such a cell loads as 0 instead of
// failing the read.
int Int(const QSqlQuery& q, int column) {
    return q.value(column).toInt();
}
BYTE Byte(const QSqlQuery& q, int column) {
    // Keeps the low 8 bits: 300 becomes 44 and -1 becomes 255.
    return static_cast<BYTE>(q.value(column).toInt() & 0xFF);
}
double Double(const QSqlQuery& q, int column) {
    return q.value(column).toDouble();
}
float Single(const QSqlQuery& q, int column) {
    return q.value(column).toFloat();
}
// The text is converted to UTF-8 bytes.
std::string Text(const QSqlQuery& q, int column) {
    return q.value(column).toString().toStdString();
}

} // namespace

BOOL CDescriptionRS::Load(QSqlDatabase& db) {
    // Both the list and the member map are emptied, so a reload never mixes old and new rows; a
    // failed read leaves whatever rows were taken before the failure.
    list_.Clear();
    members_.clear();
    // Sorting by key and then rowid keeps the rows of one key together in table order, so the
    // first row of a key is its earliest one, and CountLeadingBlocks counts in key order.
    const QString sql = "SELECT P_Key, P_Subkey, P_Alias, P_DataType, P_DataRef, P_Text, P_Activate, P_Bit, "
                        "P_Dirty, P_Size FROM [" +
                        FamilyTable("Param_Description", "Param_Description_KELM") + "] ORDER BY P_Key, rowid";
    return ReadRows(db, sql, [this](const QSqlQuery& q) {
        DescriptionRec rec;
        rec.P_Key = Int(q, 0);
        rec.P_Subkey = Int(q, 1);
        // The alias is held in 31 characters and a terminating zero.
        const std::string alias = Text(q, 2);
        // A longer alias keeps its first 31 bytes; the zero-filled array supplies the terminator,
        // whatever the alias length.
        std::memcpy(rec.P_Alias, alias.data(), std::min(alias.size(), sizeof rec.P_Alias - 1));
        rec.P_DataType = Byte(q, 3);
        rec.P_DataRef = Int(q, 4);
        rec.P_Text = Int(q, 5);
        rec.P_Activate = Byte(q, 6);
        rec.P_Bit = Byte(q, 7);
        // Column 8 is not taken: every load starts with no block marked changed.
        rec.P_Dirty = 0;
        rec.P_Size = Byte(q, 9);
        Append(rec);
    });
}

BOOL CDescRS::Load(QSqlDatabase& db) {
    // Rows stay in rowid order, so a duplicated P_Description resolves to its earliest row.
    list_.Clear();
    const QString sql = "SELECT P_Description, P_Desc_Name, P_Unit, a, b, c, d, e, f FROM [" +
                        FamilyTable("Param_Factors", "Param_Factors_KELM") + "] ORDER BY rowid";
    return ReadRows(db, sql, [this](const QSqlQuery& q) {
        FactorRec rec;
        rec.P_Description = Int(q, 0);
        rec.P_Unit = Byte(q, 2);
        rec.a = Single(q, 3);
        rec.b = Single(q, 4);
        rec.c = Single(q, 5);
        rec.d = Single(q, 6);
        rec.e = Single(q, 7);
        rec.f = Single(q, 8);
        Append(rec);
    });
}

BOOL CUnitsRS::Load(QSqlDatabase& db) {
    list_.Clear();
    const QString sql = "SELECT P_unit, P_unit_Text FROM [" +
                        FamilyTable("Param_Unit_049", "Param_Unit_KELM") + "] ORDER BY rowid";
    return ReadRows(db, sql, [this](const QSqlQuery& q) { Append(UnitRec{Int(q, 0), Text(q, 1)}); });
}

BOOL CNumDataRS::Load(QSqlDatabase& db) {
    list_.Clear();
    const QString sql =
        "SELECT Val_Ref, Val_Data, Val_Min, Val_Max, Val_Format, Last_Token, Val_Prec FROM [" +
        FamilyTable("Val_Num", "Val_Num_KELM") + "] ORDER BY rowid";
    return ReadRows(db, sql, [this](const QSqlQuery& q) {
        NumValueRec rec;
        rec.Val_Ref = Int(q, 0);
        rec.Val_Data = Double(q, 1);
        rec.Val_Min = Double(q, 2);
        rec.Val_Max = Double(q, 3);
        rec.Val_Format = Int(q, 4);
        rec.Val_Prec = Byte(q, 6);
        // Every value starts unassigned; only SetValue marks it.
        rec.Assigned = 0;
        Append(rec);
    });
}

BOOL CFGRS::Load(QSqlDatabase& db) {
    // The curve table is the same for both device families.
    list_.Clear();
    const QString sql =
        "SELECT Val_Ref, Val_Entries, Val_Dimensions, Val_Data_Dim1, Val_Data_Dim2, Val_Data_Dim3, "
        "Val_Format_Dim1, Val_Format_Dim2, Val_Format_Dim3, Val_Min_X, Val_Max_X, Val_Min_Y, Val_Max_Y, "
        "Val_Min_Z, Val_Max_Z, Val_PrecX, Val_PrecY, Val_PrecZ FROM [Val_Kl] ORDER BY rowid";
    return ReadRows(db, sql, [this](const QSqlQuery& q) {
        CurveRec rec;
        rec.Val_Ref = Int(q, 0);
        rec.Val_Entries = Byte(q, 1);
        rec.Val_Dimensions = Byte(q, 2);
        rec.Val_Data_Dim1 = Text(q, 3);
        rec.Val_Data_Dim2 = Text(q, 4);
        rec.Val_Data_Dim3 = Text(q, 5);
        rec.Val_Format_Dim1 = Int(q, 6);
        rec.Val_Format_Dim2 = Int(q, 7);
        rec.Val_Format_Dim3 = Int(q, 8);
        rec.Val_Min_X = Double(q, 9);
        rec.Val_Max_X = Double(q, 10);
        rec.Val_Min_Y = Double(q, 11);
        rec.Val_Max_Y = Double(q, 12);
        rec.Val_Min_Z = Double(q, 13);
        rec.Val_Max_Z = Double(q, 14);
        rec.Val_PrecX = Byte(q, 15);
        rec.Val_PrecY = Byte(q, 16);
        rec.Val_PrecZ = Byte(q, 17);
        Append(rec);
    });
}

BOOL CStringDataRS::Load(QSqlDatabase& db) {
    list_.Clear();
    const QString sql = "SELECT Val_Ref, Val_Len_Max, Val_Data FROM [Val_String] ORDER BY rowid";
    return ReadRows(db, sql, [this](const QSqlQuery& q) {
        // Val_Len_Max passes through Byte, so it keeps only its low 8 bits.
        Append(StringValueRec{Int(q, 0), Byte(q, 1), Text(q, 2)});
    });
}
