/*
 * Assembles the parameter printout as text: the header block, the proposed print-file name, the
 * sections with the header put in front of the first report, their concatenation, and the print
 * file in Windows-1252.
 */
#include "Printout.h"

#include "Codepage.h"
#include "FileIo.h"
#include "Globals.h"
#include "TextServer.h"

#include <array>

namespace {

constexpr UINT kUserText = 10500;
constexpr UINT kDateText = 10734;
constexpr UINT kChassisText = 10732;
constexpr UINT kBusText = 10733;
constexpr UINT kCommentText = 10735;
constexpr char kUserClass[] = "Admin)";
constexpr char kLineEnd[] = "\r\n";

} // namespace

// Each line ends in CR LF; the two extra line ends after the comment line give the two empty
// lines.
std::string FormatPrintHeader(const DocumentHeader& header) {
    const auto text = [](UINT id) { return g_pTextServer->LoadText(id); };
    return text(kUserText) + "  " + header.userId + "  (" + kUserClass + kLineEnd + text(kDateText) +
           header.date + kLineEnd + text(kChassisText) + header.chassisNumber + kLineEnd + text(kBusText) +
           header.busDescription + kLineEnd + text(kCommentText) + header.comment + kLineEnd + kLineEnd +
           kLineEnd;
}

// The sixteen characters of the pattern fit inside the 32-byte buffer before ".apf" is appended.
std::string ProposedPrintFileName(const std::tm& date) {
    std::array<char, 32> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%y-%m-%d_mor_com", &date);
    return std::string(text.data(), length) + ".apf";
}

std::vector<std::string> PrintoutSections(const std::string& headerBlock,
                                          const std::vector<std::string>& reports) {
    // With no reports a single empty section still carries the header, so front() never reads an
    // empty vector.
    std::vector<std::string> sections = reports.empty() ? std::vector<std::string>{""} : reports;
    sections.front().insert(0, headerBlock);
    return sections;
}

// Sections are joined without any separator.
std::string JoinSections(const std::vector<std::string>& sections) {
    std::string text;
    for (const std::string& section : sections) {
        text += section;
    }
    return text;
}

std::error_code WritePrintFile(const std::string& path, const std::string& text) {
    const std::string bytes = Utf8ToCp1252(text);
    return ReplaceFile(path, std::span(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()));
}
