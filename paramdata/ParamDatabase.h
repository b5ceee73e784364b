#pragma once
// The controller's parameter set in memory: typed access to every parameter by its key, changed
// flags by transfer block, the bookkeeping of a block-by-block MOR read, and curves and maps.
#include "ParamFile.h"
#include "ParamRecordsets.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The parameter database's data source; Open also takes a "DRIVER=...;..." connect string.
inline constexpr char kParamDataSource[] = "MOR_2X";

// Values decoded from a block, an image or a file, stored only once every one of them decoded.
struct PendingValues;
// What a value may be (ValueRules.h).
struct ValueLimits;

// Told the percentage done while a parameter file is saved or loaded; 100 closes the display.
// The windows pass CProgressDlg::PostPosition.
using FileProgress = std::function<void(int percent)>;
// Local time of the creation line of parameter files.
using LocalClock = std::function<std::tm()>;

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
    // What a value of key may be: its minimum and maximum and the wire type the packer of the family
    // (KELM when kelm) writes it with.
    BOOL GetValueLimits(int key, bool kelm, ValueLimits* limits) const;
    // Value text, unit text of the unit table and "[min....max]" of a numeric parameter, with the limits
    // that apply to it in the family's packer (KELM when kelm).
    BOOL GetDisplayInfo(int key, bool kelm, std::string* value, std::string* unit, std::string* range) const;

    // Strings. The key's description must be of a string type.
    BOOL GetStringValue(int key, std::string* text) const;
    BOOL SetStringValue(int key, const std::string& text, BOOL markChanged);

    // Descriptions and changed flags.
    BOOL GetDescription(DescriptionRec* out, int key) const;
    BOOL SetAllChanged(BOOL changed);
    // The changed mark of one transfer block.
    BOOL SetBlockChanged(int block, BOOL changed);
    // TRUE when the block's values came from the controller, a parameter file or an edit; FALSE
    // while it holds the database's own values.
    BOOL HoldsBlockValues(int block) const { return filledBlocks_.contains(block); }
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
    // The values in memory no longer stand for the controller's.
    void ResetTransferState() {
        parametersRead_ = FALSE;
        filledBlocks_.clear();
    }
    BOOL EndPartialRead();
    // Called by the block unpacker for each block it has stored.
    void CountUnpackedBlock() { ++blocksRead_; }

    // Curves (type 14) and maps (type 12) by key.
    BOOL GetCurve(int key, CurveRec* curve) const;
    BOOL SetCurve(int key, const char* xList, const char* yList, BOOL markChanged);
    BOOL SetMap(int key, const char* xList, const char* yList, const char* zList, BOOL markChanged);
    // What a point of axis 0 (X), 1 (Y) or 2 (Z) of the curve or map key may be.
    BOOL GetPointLimits(int key, int axis, ValueLimits* limits) const;
    // Curves and maps by value reference.
    BOOL GetCurveEntry(int valueRef, CurveRec* curve) const;
    BOOL GetCurveFormat(int valueRef, BYTE dim, int* format) const;
    BOOL SetCurveDimension(int valueRef, BYTE dim, const char* list);

    // MOR parameter blocks. answer: a block answer as the link delivers it (length byte, service
    // id, key high and low byte, the members' values); length: its length byte, whose low six bits
    // count the bytes from the service id to the last value. FALSE, nothing stored, when the key
    // is unknown, a row is missing or the members need more bytes than arrived.
    BOOL UnpackParameterBlock(const BYTE* answer, int length);
    // Appends the values of block (a transfer block's members in key order) at *pos. FALSE, *pos
    // unchanged, when a row is missing, a value does not fit its type or the buffer ends.
    BOOL PackParameterBlock(const DescriptionRec* block, BYTE* buffer, int bufferSize, int* pos) const;
    // TRUE when the block packer writes curve (with its lists) as the curve or map member, in the
    // short form where the member's last answer had it.
    BOOL CurvePacks(const DescriptionRec& member, const CurveRec& curve) const;

    // KELM parameter image: frames as collected (answer frame i at offset 11 i), receivedLength
    // bytes of them; the image is bytes 5 to 9 of the first frameCount frames, holding the
    // parameters of the controller version.
    BOOL UnpackKelmParameters(const BYTE* frames, int receivedLength, std::int16_t frameCount, WORD version);
    // Builds the image of the parameters the controller version takes; the angle parameters are
    // the current values with includeAngles, else the angle words of the last image. A parameter of
    // a type the image has no bytes for is left out and its message added to messages; so is the
    // message of an image that would not fit. FALSE before an image was read, when a row is
    // missing, a value does not fit or the image would not fit.
    BOOL PackKelmParameters(BYTE* buffer, int bufferSize, int* length, std::vector<std::string>* messages,
                            WORD version, BOOL includeAngles) const;
    WORD GetImageSum() const { return imageSum_; }
    WORD GetImageSumWithoutAngles() const { return imageSumWithoutAngles_; }
    // Angle word 0..5 of the last image read (image bytes 4 + 2 index, high byte first).
    WORD GetAngleWord(int index) const;

    // Parameter files. Both leave in *message what the user is to be told, if anything.
    BOOL SaveParameterFile(const std::string& path, BOOL scramble, const ParameterFileOptions& options,
                           std::optional<ParameterFileMessage>* message, const FileProgress& progress = {});
    // Checks the whole file before it stores anything: a refused file changes nothing.
    BOOL LoadParameterFile(const std::string& path, BYTE family, std::optional<ParameterFileMessage>* message,
                           const FileProgress& progress = {});
    // The key of an old file without a hardware line; changes are traced.
    static int CorrectOldKey(int key);
    // The clock of the creation line (local time now unless set).
    void SetFileClock(LocalClock clock) { fileClock_ = std::move(clock); }

  private:
    // The description of key when its data type passes `kind`.
    const DescriptionRec* FindTyped(int key, bool (*kind)(BYTE)) const;
    // Sets the changed flag of the block that owns key (its parent, else key itself).
    BOOL MarkOwner(int key, BOOL changed);
    void CloseTables();
    // The factor row of a format, with its coefficients.
    BOOL FindFactors(int format, FactorRec* factors) const;
    BOOL DecodeBlockMember(const DescriptionRec& member, const BYTE* answer, int end, BOOL shortCurve,
                           int* pos, PendingValues* pending) const;
    BOOL PackMember(const DescriptionRec& member, BYTE* buffer, int bufferSize, int* pos) const;
    BOOL PackNumber(const DescriptionRec& member, BYTE* buffer, int bufferSize, int* pos) const;
    BOOL PackCurveMember(const DescriptionRec& member, BYTE* buffer, int bufferSize, int* pos) const;
    BOOL PackCurveRecord(const DescriptionRec& member, const CurveRec& curve, BYTE* buffer, int bufferSize,
                         int* pos) const;
    BOOL DecodeKelmImage(const std::vector<BYTE>& image, WORD version, PendingValues* pending) const;
    // The parameter file text, or the id of the text that says why there is none.
    BOOL BuildParameterFileText(const ParameterFileOptions& options, std::string* text, int* errorText,
                                const FileProgress& progress) const;
    BOOL AppendParameterLine(const DescriptionRec& description, std::size_t position, bool mor,
                             std::string* text) const;
    BOOL ParseParameterFile(const std::string& text, std::size_t fileLength, bool kelm,
                            PendingValues* pending, ParameterFileRefusal* refusal,
                            const FileProgress& progress) const;
    BOOL ParseParameterLine(std::string_view line, BOOL oldKeys, bool kelm, PendingValues* pending,
                            ParameterFileRefusal* refusal) const;
    BOOL ParseNumberLine(const DescriptionRec& description, std::string_view rest, bool kelm,
                         PendingValues* pending, ParameterFileRefusal* refusal) const;
    BOOL ParseCurveLine(const DescriptionRec& description, std::string_view rest, PendingValues* pending,
                        ParameterFileRefusal* refusal) const;
    BOOL ParseBitLine(const DescriptionRec& description, std::string_view line, PendingValues* pending,
                      ParameterFileRefusal* refusal) const;
    void StorePending(const PendingValues& pending);
    // Notes the blocks that own the values of pending as holding values.
    void MarkFilledBlocks(const PendingValues& pending);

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
    // The short form of the curves 198 and 216: their last answer carried one value less.
    BOOL shortCurve198_ = FALSE;
    BOOL shortCurve216_ = FALSE;
    WORD imageSum_ = 0;
    WORD imageSumWithoutAngles_ = 0;
    // The last KELM image read, at least up to the angle words; empty before a read.
    std::vector<BYTE> lastImage_;
    LocalClock fileClock_;
    std::set<int> filledBlocks_;
};

extern CParamDatabase g_ParamDatabase;

// Parameters 1 to N that a read of the KELM image holds for a controller version.
int KelmParametersRead(WORD version);
// Parameters 1 to N that a write of the KELM image holds for a controller version.
int KelmParametersWritten(WORD version);
