#pragma once
// The six tables of the parameter database, each held in memory as a list in table order with an
// index from its key to the first row of that key ("first match" as in the table).
#include "ParamRecords.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QSqlDatabase;

// Rows in table order plus the position of the first row of each key.
template <typename Rec> class KeyedList {
  public:
    void Clear() {
        rows_.clear();
        first_.clear();
    }
    void Append(const Rec& rec, int key) {
        first_.try_emplace(key, rows_.size());
        rows_.push_back(rec);
    }
    const Rec* Find(int key) const {
        const auto it = first_.find(key);
        return it == first_.end() ? nullptr : &rows_[it->second];
    }
    Rec* Find(int key) {
        const auto it = first_.find(key);
        return it == first_.end() ? nullptr : &rows_[it->second];
    }
    const std::vector<Rec>& Rows() const { return rows_; }
    std::vector<Rec>& Rows() { return rows_; }

  private:
    std::vector<Rec> rows_;
    std::unordered_map<int, std::size_t> first_;
};

// Every Load reads its table through the open connection, choosing the MOR or KELM table by
// g_DeviceFamily; FALSE when the table or a column is missing or the data source fails.

class CDescriptionRS {
  public:
    BOOL Load(QSqlDatabase& db);
    void Append(const DescriptionRec& rec);

    const DescriptionRec* Find(int key) const { return list_.Find(key); }
    BOOL FindByKey(DescriptionRec* out, int key) const;
    BOOL SetChanged(int key, BOOL changed);
    BOOL SetAllChanged(BOOL changed);
    // Keys of the rows whose parent is parentKey, in list order, each once.
    BOOL CollectMembers(int parentKey, std::vector<int>* keys) const;
    // Top-level keys to write to a MOR controller (all, or those marked changed).
    BOOL CollectAllBlocks(std::vector<int>* keys) const;
    BOOL CollectChangedBlocks(std::vector<int>* keys) const;
    // Number of top-level rows before the first member row (all rows when every row is top-level).
    BOOL CountLeadingBlocks(int* count) const;
    const std::vector<DescriptionRec>& GetList() const { return list_.Rows(); }

  private:
    BOOL CollectBlocks(std::vector<int>* keys, bool changedOnly) const;

    KeyedList<DescriptionRec> list_;
    std::unordered_map<int, std::vector<int>> members_;
};

class CDescRS {
  public:
    BOOL Load(QSqlDatabase& db);
    void Append(const FactorRec& rec) { list_.Append(rec, rec.P_Description); }

    // Fills the coefficients and the unit of io from the row of io->P_Description.
    BOOL GetFactors(FactorRec* io) const;
    BOOL GetUnit(int factorKey, BYTE* unit) const;

  private:
    KeyedList<FactorRec> list_;
};

class CUnitsRS {
  public:
    BOOL Load(QSqlDatabase& db);
    void Append(const UnitRec& rec) { list_.Append(rec, rec.P_unit); }

    BOOL GetUnitText(int code, std::string* text) const;

  private:
    KeyedList<UnitRec> list_;
};

// Numeric values, by value reference.
class CNumDataRS {
  public:
    BOOL Load(QSqlDatabase& db);
    void Append(const NumValueRec& rec) { list_.Append(rec, rec.Val_Ref); }

    const NumValueRec* Find(int valueRef) const { return list_.Find(valueRef); }
    BOOL GetFormatAndPrecision(int valueRef, int* format, int* decimals) const;
    BOOL GetEntry(int valueRef, NumValueRec* out) const;
    // Stores the physical value and marks the row assigned.
    BOOL SetValue(int valueRef, double value);
    // Stores the physical value of a raw controller value; the assigned mark stays.
    BOOL SetValueFromRaw(int valueRef, double raw, const FactorRec& factors);

  private:
    KeyedList<NumValueRec> list_;
};

// Strings, by value reference.
class CStringDataRS {
  public:
    BOOL Load(QSqlDatabase& db);
    void Append(const StringValueRec& rec) { list_.Append(rec, rec.Val_Ref); }

    BOOL GetText(int valueRef, std::string* text, BYTE* maxLength) const;
    BOOL GetMaxLength(int valueRef, BYTE* maxLength) const;
    // Replaces the text as given; the block packer cuts it to Val_Len_Max.
    BOOL SetText(int valueRef, std::string_view text);

  private:
    KeyedList<StringValueRec> list_;
};

// Axis of a curve or map: 0 = X, 1 = Y, 2 = Z.
enum CurveAxis : BYTE { kAxisX = 0, kAxisY = 1, kAxisZ = 2 };

// Curves and maps, by value reference.
class CFGRS {
  public:
    BOOL Load(QSqlDatabase& db);
    void Append(const CurveRec& rec) { list_.Append(rec, rec.Val_Ref); }

    BOOL GetEntry(int valueRef, CurveRec* out) const;
    // The factor key of an axis; an axis other than 0..2 leaves *format as it is.
    BOOL GetFormat(int valueRef, BYTE axis, int* format) const;
    // Replaces the point list of an axis; an axis other than 0..2 changes nothing.
    BOOL SetList(int valueRef, BYTE axis, std::string_view list);
    BOOL SetCurveLists(int valueRef, std::string_view x, std::string_view y);
    BOOL SetMapLists(int valueRef, std::string_view x, std::string_view y, std::string_view z);

    // The curve text of a parameter file: head "{n}" or "{n;m}", then "{X}", "{Y}" and for a map "{Z}".
    BOOL GetCurveText(int valueRef, std::string* head, std::string* x, std::string* y, std::string* z) const;
    // Takes the lists out of a curve text; FALSE when no row matches or the text is malformed
    // (nothing changes then).
    BOOL SetFromCurveText(int valueRef, std::string_view text);

    // Appends the curve or map to a MOR block buffer at *pos; factors are those of the X, Y, Z formats.
    BOOL PackCurve(int valueRef, const FactorRec factors[3], BYTE* buffer, int bufferSize, int* pos) const;
    // Reads the curve or map of a MOR block answer from data[*pos] and stores its lists. In the
    // short form of a curve the last X value is also the first Y value.
    BOOL UnpackCurve(int valueRef, const FactorRec factors[3], BOOL shortForm, const BYTE* data, int length,
                     int* pos);

  private:
    KeyedList<CurveRec> list_;
};
