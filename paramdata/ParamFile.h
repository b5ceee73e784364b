#pragma once
// The parameter file's text and bytes: header and line forms, Windows-1252 with a closing zero
// byte, optionally scrambled, and the key correction of old files.
#include "WinTypes.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kParameterFileMaker[] = "Tolmerk";

// Messages of the parameter file reader and writer.
inline constexpr UINT kTextRecordsetError = 10060; // "Error code: 47 ... Error while fetching a recordset!"
inline constexpr UINT kTextCreateFileError = 10063; // "Error code: 48 ... Error creating export file ..."
inline constexpr UINT kTextFileFormatError = 10064; // "Error code: 49 ... Invalid Format of Parameter Inputfile!"
inline constexpr UINT kTextWrongHardware = 10109;   // "The selected Parameterfile is not valid for ..."
// Told once after a load, followed by the lines whose values lie outside the database's limits.
inline constexpr char kOutsideLimitsText[] = "Loaded as saved, outside the limits of the database:";

// Why a file was refused: the message and, for a parameter line, where it stands in the file
// (from 1), the key it names and the value that was refused.
struct ParameterFileRefusal {
    UINT textId = kTextFileFormatError;
    int line = 0; // 0: no parameter line
    int key = 0;
    std::string value;
};

// The refusal as the user reads it: text, then the line with its key and value.
std::string ParameterFileRefusalText(const std::string& text, const ParameterFileRefusal& refusal);

// What a save or load tells the user: the program text textId (kOutsideLimitsText when 0), a
// reason on the next line, then the file lines it names.
struct ParameterFileMessage {
    UINT textId = 0;
    std::string reason;
    std::vector<ParameterFileRefusal> lines;
};

// The file lines a message lists; more are counted as "... and N more".
inline constexpr std::size_t kListedFileLines = 12;

// The message as the user reads it.
std::string ParameterFileMessageText(const ParameterFileMessage& message);

// The family a file is saved for or loaded into, and the user stamps of its header.
struct ParameterFileOptions {
    BYTE family = 0;
    std::string user;
    std::string lastModifiedBy;
    std::uint32_t lastModifiedTime = 0;
};

// The number of the line (from 1) that holds pos; CR LF, LF and CR each end a line.
int LineNumberAt(std::string_view text, std::size_t pos);

struct ParameterFileHeader {
    std::tm created{};
    std::string user;
    std::string lastModifiedBy;
    std::uint32_t lastModifiedTime = 0; // seconds since 1970; 0: none
    bool mor = true;
};

// The header block up to and including the three empty lines.
std::string FormatParameterFileHeader(const ParameterFileHeader& header);

// "%y-%m-%d %H.%M"
std::string FormatParameterFileTime(const std::tm& time);

// text on one line: CR and LF become blanks.
std::string OneLine(std::string_view text);

// A number as C's "%f" writes it, without the locale.
std::string FormatSixDecimals(double value);

// The text in Windows-1252 and a closing zero byte, scrambled with g_ScrambleConstant when asked.
std::vector<BYTE> EncodeParameterFile(std::string_view text, bool scramble);

// The text of a file up to its zero byte: taken as it is when it holds the maker's name, otherwise
// unscrambled with the constant its first byte gives (a plain file begins with a tab). Nothing
// when the maker's name is not found either way.
std::optional<std::string> DecodeParameterFile(std::span<const BYTE> bytes);

// The text id of a parameter's name: MOR by the description's text offset (from 11599 below key
// 1000, from 11600 above), KELM by the description's position in the list.
UINT ParameterNameTextId(int key, int textOffset, std::size_t position, bool mor);

// The text id of the error type named before the parameters 2110 to 3609, else 0.
UINT ErrorGroupTextId(int key);

// The key an old file without a hardware line meant.
int CorrectedOldKey(int key);
