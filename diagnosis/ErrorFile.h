#pragma once
// The error file (".err"): the document header and one report per error page, as Windows-1252
// text with CR LF line ends; the printout prints the same text without the maker line.
#include "DocumentHeader.h"
#include "ErrorMemoryPayloads.h"
#include "WinTypes.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// Operating time as hours, ':' and two-digit minutes: 1234 h 5 min gives "1234:05".
std::string FormatOperatingTime(std::uint32_t seconds);

// The header; the operating-time line for MOR only, the maker line for the file only.
std::string ErrorFileHeader(const DocumentHeader& header, BYTE family, std::uint32_t operatingSeconds, bool makerLine);
std::string MorErrorReport(const ErrorMemoryEntry& entry, bool shortForm);
std::string KelmErrorReport(const KelmKindRecords& records, int kind);

// The text as it goes into the file.
std::vector<BYTE> ErrorFileBytes(const std::string& text);

// "06-06-21_mor_com.err" for 21 June 2006 (local time).
std::string DefaultErrorFileName(std::time_t time);
inline constexpr char kErrorFileFilter[] = "MOR Error files (*.err)";
inline constexpr char kErrorFileExtension[] = "err";

// The documentation below the working folder: the overview of the error memory, and the document
// of one error (MOR: its code; KELM: its kind).
std::string OverviewDocumentPath(const std::string& baseDir, int language);
std::string ErrorDocumentPath(const std::string& baseDir, int language, BYTE family, int number);
