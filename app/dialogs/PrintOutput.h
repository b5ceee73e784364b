#pragma once
// Printouts: the header block, the print file (".apf"), the printer pages with their header and
// footer bands, and the text that tells of a print that failed.
#include "DocumentHeader.h"
#include "WinTypes.h"

#include <QString>
#include <QTextOption>

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

class QPainter;
class QPrinter;

inline constexpr char kPrintFileFilter[] = "MOR Parameter-Print Files (*.apf)";
inline constexpr char kPrintFileExtension[] = "APF";
// Document name of every print job ("Printout of MOR errors").
inline constexpr UINT kPrintDocumentText = 10738;

// The layout of a printout's body on the painter's device: word wrap and tab stops every eight
// average characters of the painter's font, where a window's text output puts them.
QTextOption PrintBodyOption(const QPainter& painter);

// The five header lines; the comment line is followed by emptyLines empty lines.
std::string BuildPrintHeader(const DocumentHeader& header, int emptyLines);

// "06-07-14_mor_com.apf" for the local date of time.
std::string ProposedPrintFileName(std::time_t time);

// Writes the printout as a print file: Windows-1252, nothing added. An error the user reads is
// FileErrorText of the result.
std::error_code WritePrintFile(const std::string& path, const std::string& text);

// Tells whether the text [begin, end) fits into the body of one page.
using PageFit = std::function<bool(std::size_t begin, std::size_t end)>;

// Splits a text of length characters into pages, each taking the longest stretch from its start that
// still fits (at least one character, so that a page always moves on). Where a page ends, the
// text before that point fits and a stretch one character longer does not. The page ends in order.
std::vector<std::size_t> SplitIntoPages(std::size_t length, const PageFit& fits);

// How a print ended: the printer took the document and every page, and a PDF file holds all of it.
struct PrintResult {
    BOOL printed = FALSE;
    std::error_code fileError; // why a PDF file was not written whole
    explicit operator bool() const { return printed != FALSE && !fileError; }
};

// Prints on printer with paint, which tells whether the printer took the document and every page.
// The PDF output does not tell a write that fails (a full disk), so a PDF file is painted into a
// temporary file and then written to its place as every file the program writes, each write checked.
PrintResult PrintChecked(QPrinter& printer, const std::function<BOOL(QPrinter&)>& paint);

// Prints text on printer as one stream of pages: the controller's version text in the header band,
// "Page: n" in the footer band.
PrintResult PrintTextStream(QPrinter& printer, const std::string& text);

// The sections of a printout: the header block together with the first report, then one section
// per further report.
std::vector<std::string> PrintoutSections(const std::string& headerBlock,
                                          const std::vector<std::string>& reports);
std::string JoinSections(const std::vector<std::string>& sections);

// Tells whether a text fits into the body of one page.
using TextFit = std::function<bool(const QString& text)>;

// The text of each printed page of a sectioned printout. A section that does not fit on the page it
// begins is split after the longest stretch that still fits; a page takes the sections that follow
// whole while they fit, at most three sections beginning on it.
std::vector<QString> PaginateSections(const std::vector<QString>& sections, const TextFit& fits);

// Prints sections as PrintTextStream prints a text, the pages laid out by PaginateSections.
PrintResult PrintSections(QPrinter& printer, const std::vector<std::string>& sections);

// What the user reads when printing on printer failed: for a PDF file why it was not written (the
// print's fileError, else the reason the file cannot be written), for a printer its name.
std::string PrintFailureText(const QPrinter& printer, std::error_code fileError = {});
