#pragma once
// The controller's parameter set in memory: typed access to every parameter by its key, changed
// flags by transfer block, the bookkeeping of a block-by-block MOR read, and curves and maps.
#include "ParamRecordsets.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The parameter database's data source; Open also takes a "DRIVER=...;..." connect string.
inline constexpr char kParamDataSource[] = "MOR_2X";

class CParamDatabase {
  public:
    CParamDatabase();
    virtual ~CParamDatabase();
    CParamDatabase(const CParamDatabase&) = delete;
    CParamDatabase& operator=(const CParamDatabase&) = delete;

    // Loads the six tables of the current family through one read-only ODBC connection. FALSE when
    // the data source, a table or a column is missing; every lookup then fails, as before Open.
    BOOL Open(const std::string& connectString = kParamDataSource);

    // Numbers. The key's description must be of a numeric type.
    BOOL GetNumValue(int key, NumValueRec* value, std::string* text) const;
    BOOL SetNumValue(int key, int valueRef, double value, BOOL markChanged);
    BOOL GetNumEntry(int valueRef, NumValueRec* value) const;
    BOOL GetNumFormat(int valueRef, int* format) const;
    BOOL SetNumValueFromRaw(int valueRef, double raw, FactorRec factors);
    BOOL GetFactors(FactorRec* io) const;
    BOOL GetUnitId(int formatKey, BYTE* unitId) const;
    BOOL GetUnitText(BYTE unitId, std::string* text) const;
    // Value text, unit text of the unit table and "[min....max]" of a numeric parameter.
    BOOL GetDisplayInfo(int key, std::string* value, std::string* unit, std::string* range) const;

    // Strings. The key's description must be of a string type.
    BOOL GetStringValue(int key, std::string* text) const;
    BOOL SetStringValue(int key, const std::string& text, BOOL markChanged);

    // Descriptions and changed flags.
    BOOL GetDescription(DescriptionRec* out, int key) const;
    BOOL SetAllChanged(BOOL changed);
    BOOL IsParameterEditable(int key) const;
    // Stamps user, time and operating time into their parameters and lists the blocks to write.
    BOOL StampAndCollectChanges(std::vector<int>* keys);

    // MOR block read bookkeeping.
    BOOL BeginBlockTransfer();
    BOOL StartBlockTransfer();
    // The next block number to request, or 0 when the read is complete.
    std::int16_t NextBlockToRead();
    BYTE GetTransferProgress() const;
    BOOL AreParametersRead() const { return parametersRead_; }
    void SetParametersRead(BOOL read) { parametersRead_ = read; }
    void ResetTransferState() { parametersRead_ = FALSE; }
    BOOL EndPartialRead();
    // Called by the block unpacker for each block it has stored.
    void CountUnpackedBlock() { ++blocksRead_; }

    // Curves (type 14) and maps (type 12) by key.
    BOOL GetCurve(int key, CurveRec* curve) const;
    BOOL SetCurve(int key, const char* xList, const char* yList, BOOL markChanged);
    BOOL SetMap(int key, const char* xList, const char* yList, const char* zList, BOOL markChanged);
    // Curves and maps by value reference.
    BOOL GetCurveEntry(int valueRef, CurveRec* curve) const;
    BOOL GetCurveFormat(int valueRef, BYTE dim, int* format) const;
    BOOL SetCurveDimension(int valueRef, BYTE dim, const char* list);

  private:
    // The description of key when its data type passes `kind`.
    const DescriptionRec* FindTyped(int key, bool (*kind)(BYTE)) const;
    // Sets the changed flag of the block that owns key (its parent, else key itself).
    BOOL MarkOwner(int key, BOOL changed);
    void CopyStampsFromController();
    void CloseTables();

    std::unique_ptr<CDescriptionRS> descriptions_;
    std::unique_ptr<CDescRS> factors_;
    std::unique_ptr<CUnitsRS> units_;
    std::unique_ptr<CNumDataRS> numbers_;
    std::unique_ptr<CFGRS> curves_;
    std::unique_ptr<CStringDataRS> strings_;
    int blocksToRead_ = 0;
    int blocksRead_ = 0;
    int deliveredBlocks_ = 0;
    BOOL deliveredBlocksKnown_ = FALSE;
    BOOL parametersRead_ = FALSE;
};

extern CParamDatabase g_ParamDatabase;
