/*
 * Turns report text into printed or PDF pages and into print files. Pages are cut by a fit test
 * measured with the printer's own painter. PrintPages sets up the font and page geometry, builds
 * the test and hands it to a layout callback, then draws each returned page with the version text
 * above and the page number below. PrintTextStream splits one text by characters, while
 * PrintSections keeps sections whole where it can, starting at most three per page. PDF output
 * goes through PrintChecked, which paints into a temporary file, checks that it ends like a PDF
 * and only then replaces the target; PrintFailureText explains failures afterwards.
 */
#include "PrintOutput.h"

#include "Codepage.h"
#include "DialogTexts.h"
#include "FileIo.h"
#include "Globals.h"
#include "TextServer.h"

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryFile>
#include <QTextOption>

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string_view>

namespace {

constexpr char kLineEnd[] = "\r\n";
// Closes the parenthesis that BuildPrintHeader opens before it.
constexpr char kUserClass[] = "Admin)";
constexpr UINT kUserText = 10500;    // "Username:"
constexpr UINT kDateText = 10734;    // "Date:"
constexpr UINT kChassisText = 10732; // "Chassis no:"
constexpr UINT kBusText = 10733;     // "Bus description:"
constexpr UINT kCommentText = 10735; // "Comment:"
constexpr UINT kPageText = 10681;    // "Page: "

// PrintPages computes the font's pixel size from kFontPoints at the printer's resolution.
constexpr char kFontFamily[] = "MS Sans Serif";
constexpr int kFontPoints = 10;
constexpr int kPointsPerInch = 72;
// Top and bottom bands take a twentieth of the page's height, the left margin a tenth of its width.
constexpr int kBandDivisor = 20;
constexpr int kMarginDivisor = 10;
// Tab stops every eight average characters, as a window's text output expands tabs.
constexpr int kTabStopCharacters = 8;
// The resolution the text layout takes for the screen when there is none.
constexpr qreal kNoScreenDpi = 100;
// Band texts are right-aligned and centred vertically, and TextDontClip lets them draw past their
// rectangle.
constexpr int kBandFlags = Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip;

std::string Text(UINT id) {
    return g_pTextServer->LoadText(id);
}

// The printable area and its bands, in device pixels.
struct PageGeometry {
    int width;
    int height;
    int band;
    int margin;

    // Header and footer run from the left edge to a margin before the right edge; the body runs
    // from the left margin to the right edge, between the bands. E.g. a 4960 × 7016 page gives
    // band 350 and margin 496, so the header is (0,0)–(4464,350) and the body
    // (496,350)–(4960,6666).
    QRect Header() const { return QRect(QPoint(0, 0), QPoint(width - margin, band)); }
    QRect Footer() const { return QRect(QPoint(0, height - band), QPoint(width - margin, height)); }
    QRect Body() const { return QRect(QPoint(margin, band), QPoint(width, height - band)); }
};

QString WithoutTrailingLineEnds(QString text) {
    // Trailing line ends add height to a measured text without adding visible content, so the fit
    // test drops them.
    while (text.endsWith('\n')) {
        text.chop(1);
    }
    return text;
}

} // namespace

// The text layout scales a tab distance by the device's resolution over the screen's, so the
// distance is given in screen units.
QTextOption PrintBodyOption(const QPainter& painter) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // E.g. an average width of 50 at 600 dpi with a 96 dpi screen gives 8 × 50 × 96 / 600 = 64.
    // The layout scales this by 600/96 back to 400 device pixels, which is eight characters.
    const qreal screenDpi = screen ? std::round(screen->logicalDotsPerInchY()) : kNoScreenDpi;
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WordWrap);
    option.setTabStopDistance(kTabStopCharacters * painter.fontMetrics().averageCharWidth() * screenDpi /
                              painter.device()->logicalDpiY());
    return option;
}

std::string BuildPrintHeader(const DocumentHeader& header, int emptyLines) {
    // Builds five lines, each ended by "\r\n", then emptyLines blank lines; a count of zero or
    // less adds none. The user line puts the id between two spaces and the class in parentheses.
    std::string text = Text(kUserText) + "  " + header.userId + "  (" + kUserClass + kLineEnd;
    text += Text(kDateText) + header.date + kLineEnd;
    text += Text(kChassisText) + header.chassisNumber + kLineEnd;
    text += Text(kBusText) + header.busDescription + kLineEnd;
    text += Text(kCommentText) + header.comment + kLineEnd;
    for (int i = 0; i < emptyLines; ++i) {
        text += kLineEnd;
    }
    return text;
}

std::string ProposedPrintFileName(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    std::array<char, 32> name{};
    // Gives the two-digit year, month and day joined by '-', then "_mor_com" and ".apf", using the
    // local time zone's date.
    const std::size_t length = std::strftime(name.data(), name.size(), "%y-%m-%d_mor_com", &local);
    return std::string(name.data(), length) + ".apf";
}

std::error_code WritePrintFile(const std::string& path, const std::string& text) {
    // The file holds code page 1252 bytes, not UTF-8; the only error returned is ReplaceFile's.
    const std::string bytes = Utf8ToCp1252(text);
    return ReplaceFile(path, std::span(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()));
}

std::vector<std::size_t> SplitIntoPages(std::size_t length, const PageFit& fits) {
    // Returns the end offset of each page; each page begins where the previous one ended, and the
    // last end is length. An empty text gives no pages.
    std::vector<std::size_t> ends;
    std::size_t begin = 0;
    while (begin < length) {
        std::size_t end = length;
        if (!fits(begin, length)) {
            // A longer stretch never fits where a shorter one does not: halve between the two.
            std::size_t fitting = begin + 1;
            std::size_t tooLong = length;
            while (tooLong - fitting > 1) {
                const std::size_t middle = fitting + (tooLong - fitting) / 2;
                (fits(begin, middle) ? fitting : tooLong) = middle;
            }
            end = fitting;
        }
        ends.push_back(end);
        begin = end;
    }
    return ends;
}

namespace {

// PaginateSections starts at most this many sections on one page.
constexpr int kMaxSectionsPerPage = 3;

// The pages that layOut gives for the page geometry and a fit test of the body, printed with the
// version text in the header band and the page number in the footer band.
using LayOut = std::function<std::vector<QString>(const TextFit& fits)>;

BOOL PrintPages(QPrinter& printer, const LayOut& layOut) {
    printer.setDocName(LoadQText(kPrintDocumentText));
    QPainter painter;
    if (!painter.begin(&printer)) {
        return FALSE;
    }
    QFont font(kFontFamily);
    font.setStyleHint(QFont::SansSerif);
    // Converts points to device pixels; e.g. 10 × 600 / 72 = 83 pixels at 600 dpi.
    font.setPixelSize(kFontPoints * printer.logicalDpiY() / kPointsPerInch);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setBackgroundMode(Qt::OpaqueMode);

    const PageGeometry page{printer.width(), printer.height(), printer.height() / kBandDivisor,
                            printer.width() / kMarginDivisor};
    // The measuring box is as wide as the body but as tall as the whole page, so the body's height
    // doesn't limit the bounding rect. A text fits when its bottom ends above the footer band.
    const QRectF measure(page.Body().left(), page.Body().top(), page.Body().width(), page.height);
    const QTextOption body = PrintBodyOption(painter);
    const TextFit fits = [&](const QString& text) {
        return painter.boundingRect(measure, WithoutTrailingLineEnds(text), body).bottom() <
               page.height - page.band;
    };
    const QString version = QString::fromStdString(g_ControllerVersionText);
    int number = 1;
    for (const QString& text : layOut(fits)) {
        // Every page but the first starts with newPage; if that fails, the job is aborted and the
        // result is FALSE.
        if (number > 1 && !printer.newPage()) {
            printer.abort();
            return FALSE;
        }
        painter.drawText(page.Header(), kBandFlags, version);
        painter.drawText(QRectF(page.Body()), text, body);
        // Page numbers count from 1.
        painter.drawText(page.Footer(), kBandFlags, LoadQText(kPageText) + QString::number(number));
        ++number;
    }
    // The result is FALSE when end() fails.
    return painter.end() ? TRUE : FALSE;
}

QString PrintableText(const std::string& text) {
    // Pages are drawn with "\n" line ends.
    return QString::fromStdString(text).replace("\r\n", "\n");
}

// The last thing a PDF file holds, before a line end.
constexpr std::string_view kPdfEndMarker = "%%EOF";
constexpr char kPaintedFileTemplate[] = "/kelmcom-print-XXXXXX.pdf";

bool EndsAsPdf(const std::vector<BYTE>& bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Trailing CR and LF are skipped before looking for the end marker.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text.ends_with(kPdfEndMarker);
}

} // namespace

PrintResult PrintChecked(QPrinter& printer, const std::function<BOOL(QPrinter&)>& paint) {
    const QString target = printer.outputFileName();
    // Only PDF output to a named file is checked. Any other printing goes straight to paint, with
    // no file error.
    if (printer.outputFormat() != QPrinter::PdfFormat || target.isEmpty()) {
        return {paint(printer), {}};
    }
    // Paints into a temporary file first, so a failed or incomplete PDF never replaces the target.
    // The file is closed but stays on disk under its name while painted exists.
    QTemporaryFile painted(QDir::tempPath() + kPaintedFileTemplate);
    if (!painted.open()) {
        return {};
    }
    painted.close();
    printer.setOutputFileName(painted.fileName());
    const BOOL printed = paint(printer);
    // The target name is put back before any return, so the printer keeps pointing at the user's
    // file.
    printer.setOutputFileName(target);
    // A failed paint returns a default-constructed result.
    if (!printed) {
        return {};
    }
    std::vector<BYTE> bytes;
    std::error_code error = ReadWholeFile(painted.fileName().toStdString(), bytes);
    // A file that reads back but doesn't end with the PDF marker counts as an I/O error. The
    // target is replaced only when reading and this check both succeed.
    if (!error && !EndsAsPdf(bytes)) {
        error = std::make_error_code(std::errc::io_error);
    }
    if (!error) {
        error = ReplaceFile(target.toStdString(), bytes);
    }
    // Painting succeeded even if the file could not be written; the caller learns of that from the
    // error.
    return {TRUE, error};
}

PrintResult PrintTextStream(QPrinter& printer, const std::string& text) {
    const QString body = PrintableText(text);
    return PrintChecked(printer, [&body](QPrinter& target) {
        return PrintPages(target, [&body](const TextFit& fits) {
            std::vector<QString> pages;
            std::size_t begin = 0;
            const auto stretchFits = [&](std::size_t from, std::size_t end) {
                return fits(body.mid(static_cast<qsizetype>(from), static_cast<qsizetype>(end - from)));
            };
            // Splits the whole text by characters, without regard for sections or lines.
            for (const std::size_t end : SplitIntoPages(static_cast<std::size_t>(body.size()), stretchFits)) {
                pages.push_back(body.mid(static_cast<qsizetype>(begin), static_cast<qsizetype>(end - begin)));
                begin = end;
            }
            return pages;
        });
    });
}

std::vector<std::string> PrintoutSections(const std::string& headerBlock,
                                          const std::vector<std::string>& reports) {
    // The header block goes in front of the first report, so it starts the first page. With no
    // reports, there is one section holding only the header.
    std::vector<std::string> sections = reports.empty() ? std::vector<std::string>{""} : reports;
    sections.front().insert(0, headerBlock);
    return sections;
}

std::string JoinSections(const std::vector<std::string>& sections) {
    std::string text;
    for (const std::string& section : sections) {
        text += section;
    }
    return text;
}

std::vector<QString> PaginateSections(const std::vector<QString>& sections, const TextFit& fits) {
    // Each pass makes one page. If what remains of the current section doesn't fit, the page takes
    // the longest fitting stretch and the rest is tried on the next page. Otherwise the rest
    // starts the page, and following whole sections join while the joined text fits.
    std::vector<QString> pages;
    std::size_t section = 0;
    qsizetype offset = 0;
    while (section < sections.size()) {
        const QString rest = sections[section].mid(offset);
        if (!fits(rest)) {
            const auto stretchFits = [&rest, &fits](std::size_t begin, std::size_t end) {
                return fits(rest.mid(static_cast<qsizetype>(begin), static_cast<qsizetype>(end - begin)));
            };
            // The page ends with the longest stretch that still fits.
            const auto taken = static_cast<qsizetype>(SplitIntoPages(rest.size(), stretchFits).front());
            // taken equals rest.size() only for a single character too large to fit; that
            // character is then placed as if it fitted, so the loop still advances.
            if (taken < rest.size()) {
                pages.push_back(rest.left(taken));
                offset += taken;
                continue;
            }
        }
        QString page = rest;
        ++section;
        offset = 0;
        // E.g. four short sections A, B, C, D give the pages A+B+C and D. The rest of a split
        // section counts as the first section begun on its page.
        for (int begun = 1; begun < kMaxSectionsPerPage && section < sections.size(); ++begun) {
            const QString joined = page + sections[section];
            if (!fits(joined)) {
                break;
            }
            page = joined;
            ++section;
        }
        pages.push_back(page);
    }
    return pages;
}

PrintResult PrintSections(QPrinter& printer, const std::vector<std::string>& sections) {
    std::vector<QString> texts;
    for (const std::string& section : sections) {
        texts.push_back(PrintableText(section));
    }
    return PrintChecked(printer, [&texts](QPrinter& target) {
        return PrintPages(target, [&texts](const TextFit& fits) { return PaginateSections(texts, fits); });
    });
}

namespace {

// Why a PDF file at path could not be written: the file, or the folder that would hold it, refuses
// writing or is missing.
std::error_code UnwritableReason(const std::string& path) {
    // When the file doesn't exist, or its existence can't be checked, the folder that would hold
    // it is tested instead, or "." for a bare name. If the tested path is not writable, access's
    // errno is the reason; otherwise a generic I/O error is returned.
    std::error_code error;
    const std::filesystem::path file(path);
    std::filesystem::path checked = file;
    if (!std::filesystem::exists(file, error)) {
        checked = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    }
    if (::access(checked.c_str(), W_OK) != 0) {
        return {errno, std::generic_category()};
    }
    return std::make_error_code(std::errc::io_error);
}

} // namespace

std::string PrintFailureText(const QPrinter& printer, std::error_code fileError) {
    // For PDF output, the file error is used when one was given; otherwise the reason is derived
    // from the path. For a printer, only its name and a fixed message are given.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        const std::string path = printer.outputFileName().toStdString();
        return FileErrorText(path, fileError ? fileError : UnwritableReason(path));
    }
    return printer.printerName().toStdString() + ": the printer did not take the print job";
}
