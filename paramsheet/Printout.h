#pragma once
// The parameter printout as text: the header block, then the pages' reports. A print file (".apf")
// holds exactly this text in Windows-1252.
#include "DocumentHeader.h"

#include <ctime>
#include <string>
#include <system_error>
#include <vector>

// Five lines and two empty lines: user (with the user class), date, chassis number, bus
// description and comment.
std::string FormatPrintHeader(const DocumentHeader& header);

// The name offered for a print file, "%y-%m-%d_mor_com.apf" of the date.
std::string ProposedPrintFileName(const std::tm& date);

// The sections of a printout: the header block together with the first report, then one section
// per further report.
std::vector<std::string> PrintoutSections(const std::string& headerBlock,
                                          const std::vector<std::string>& reports);

// The whole printout text of its sections.
std::string JoinSections(const std::vector<std::string>& sections);

// Creates or replaces the print file with the text in Windows-1252.
std::error_code WritePrintFile(const std::string& path, const std::string& text);
