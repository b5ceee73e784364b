/*
 * Builds the text pieces of a printout and prints a whole text stream on a printer.
 * BuildPrintHeader assembles the header block with CR LF line ends, ProposedPrintFileName gives
 * the offered file name, and WritePrintFile stores the text in Windows-1252. PrintTextStream
 * converts line ends, defines a fits predicate from the painter's bounding rectangle within the
 * page geometry, and lets SplitIntoPages pick the longest fitting stretch for each page before
 * drawing the header band, body and footer band.
 */
#include "PrintOutput.h"

#include "Codepage.h"
#include "DialogTexts.h"
#include "FileIo.h"
#include "Globals.h"
#include "TextServer.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>

#include <array>

namespace {

// Every header line ends in CR LF, the line end of the print file.
constexpr char kLineEnd[] = "\r\n";
// Carries the closing parenthesis of the "(" that BuildPrintHeader puts after the user id.
constexpr char kUserClass[] = "Admin)";
constexpr UINT kUserText = 10500;    // "Username:"
constexpr UINT kDateText = 10734;    // "Date:"
constexpr UINT kChassisText = 10732; // "Chassis no:"
constexpr UINT kBusText = 10733;     // "Bus description:"
constexpr UINT kCommentText = 10735; // "Comment:"
constexpr UINT kPageText = 10681;    // "Page: "

constexpr char kFontFamily[] = "MS Sans Serif";
constexpr int kFontPoints = 10;
constexpr int kPointsPerInch = 72;
// Top and bottom bands take a twentieth of the page's height, the left margin a tenth of its width.
constexpr int kBandDivisor = 20;
constexpr int kMarginDivisor = 10;
constexpr int kBodyFlags = Qt::TextWordWrap | Qt::TextExpandTabs | Qt::TextDontClip;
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

    QRect Header() const { return QRect(QPoint(0, 0), QPoint(width - margin, band)); }
    QRect Footer() const { return QRect(QPoint(0, height - band), QPoint(width - margin, height)); }
    QRect Body() const { return QRect(QPoint(margin, band), QPoint(width, height - band)); }
};

// Line breaks at the end of a piece do not count toward its measured height, so blank lines where
// a page breaks do not push the piece past the footer.
QString WithoutTrailingLineEnds(QString text) {
    while (text.endsWith('\n')) {
        text.chop(1);
    }
    return text;
}

} // namespace

// With emptyLines 2, the text ends in three CR LF in a row: the comment line's own and two empty
// lines.
std::string BuildPrintHeader(const DocumentHeader& header, int emptyLines) {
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

// The time is converted to the local date; the sixteen characters of the pattern fit well inside
// the 32-byte buffer, to which ".apf" is appended.
std::string ProposedPrintFileName(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    std::array<char, 32> name{};
    const std::size_t length = std::strftime(name.data(), name.size(), "%y-%m-%d_mor_com", &local);
    return std::string(name.data(), length) + ".apf";
}

// The text is converted to Windows-1252 before the file is created or replaced; the returned error
// code is empty on success.
std::error_code WritePrintFile(const std::string& path, const std::string& text) {
    const std::string bytes = Utf8ToCp1252(text);
    return ReplaceFile(path, std::span(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()));
}

// Returns the end offset of each page; each page begins where the previous one ended, and an empty
// text gives no pages. fits must hold for a stretch whenever it holds for a longer one from the
// same begin.
std::vector<std::size_t> SplitIntoPages(std::size_t length, const PageFit& fits) {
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

BOOL PrintTextStream(QPrinter& printer, const std::string& text) {
    printer.setDocName(LoadQText(kPrintDocumentText));
    QPainter painter;
    if (!painter.begin(&printer)) {
        return FALSE;
    }
    QFont font(kFontFamily);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kFontPoints * printer.logicalDpiY() / kPointsPerInch);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setBackgroundMode(Qt::OpaqueMode);

    const PageGeometry page{printer.width(), printer.height(), printer.height() / kBandDivisor,
                            printer.width() / kMarginDivisor};
    // CR LF becomes LF first, so the offsets from SplitIntoPages index the very string that is
    // drawn.
    const QString body = QString::fromStdString(text).replace("\r\n", "\n");
    // The measuring rectangle has the body's left, top and width but the page's full height; a
    // piece fits while its bottom stays above the footer band, so with a height of 6000 and a band
    // of 300 the bottom must be below 5700.
    const QRect measure(page.Body().left(), page.Body().top(), page.Body().width(), page.height);
    const auto fits = [&](std::size_t begin, std::size_t end) {
        const QString piece = WithoutTrailingLineEnds(
            body.mid(static_cast<qsizetype>(begin), static_cast<qsizetype>(end - begin)));
        return painter.boundingRect(measure, kBodyFlags, piece).bottom() < page.height - page.band;
    };
    const QString version = QString::fromStdString(g_ControllerVersionText);
    std::size_t begin = 0;
    int number = 1;
    for (const std::size_t end : SplitIntoPages(static_cast<std::size_t>(body.size()), fits)) {
        // Each page after the first needs a new printer page; a refusal aborts the job and returns
        // FALSE.
        if (number > 1 && !printer.newPage()) {
            printer.abort();
            return FALSE;
        }
        painter.drawText(page.Header(), kBandFlags, version);
        painter.drawText(page.Body(), kBodyFlags,
                         body.mid(static_cast<qsizetype>(begin), static_cast<qsizetype>(end - begin)));
        // The footer shows the loaded page text followed by the page number, counted from 1.
        painter.drawText(page.Footer(), kBandFlags, LoadQText(kPageText) + QString::number(number));
        begin = end;
        ++number;
    }
    return painter.end() ? TRUE : FALSE;
}
