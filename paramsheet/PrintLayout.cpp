/*
 * Lays a sectioned text out on printer pages. PaginateSections turns the sections into page texts
 * using a caller-given height measure, splitting a section that overflows a page and packing short
 * ones together. PrintSections sets a 10-point font for the printer's resolution, measures with
 * the painter's bounding rectangles in the body area, paginates, and draws each page with the
 * version text in a header band and the page label and number in a footer band.
 */
#include "PrintLayout.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>

namespace {

// A page may begin at most three sections: the one it opens with and up to two more.
constexpr int kMaxSectionsPerPage = 3;
// The bands take a twentieth of the viewport's height and the left margin a tenth of its width, so
// a 4800 by 6000 viewport gets a 300 pixel band and a 480 pixel margin.
constexpr int kBandDivisor = 20;
constexpr int kMarginDivisor = 10;
// Pixel size is points times vertical dpi over 72: at 600 dpi, 10 * 600 / 72 gives 83 pixels.
constexpr int kFontPoints = 10;
constexpr int kPointsPerInch = 72;
constexpr int kTextFlags =
    Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs | Qt::TextDontClip;
constexpr int kBandFlags = Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;

// Length of the shortest beginning of text whose height reaches limit (monotonic in the length).
qsizetype FullPagePrefix(const QString& text, int limit, const MeasureText& measure) {
    qsizetype low = 1;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (measure(text.left(middle)) >= limit) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

// Carriage returns are removed so that a CR LF pair wraps as one line break, and the same text is
// both measured and drawn.
QString PrintableText(const std::string& text) {
    return QString::fromStdString(text).remove(QChar('\r'));
}

} // namespace

// offset marks where the unprinted rest of the current section begins, so one section can span
// several pages.
std::vector<QString> PaginateSections(const std::vector<QString>& sections, int bodyHeight,
                                      const MeasureText& measure) {
    std::vector<QString> pages;
    std::size_t section = 0;
    qsizetype offset = 0;
    while (section < sections.size()) {
        const QString rest = sections[section].mid(offset);
        if (measure(rest) >= bodyHeight) {
            const qsizetype taken = FullPagePrefix(rest, bodyHeight, measure);
            // A prefix shorter than the rest becomes a page of its own and the loop continues in
            // the same section; when the prefix is the whole rest, the rest opens a page as it is.
            if (taken < rest.size()) {
                pages.push_back(rest.left(taken));
                offset += taken;
                continue;
            }
        }
        QString page = rest;
        ++section;
        offset = 0;
        // begun counts the sections begun on this page, the opening one included; with sections A,
        // B, C and D all short, the first page gets A+B+C and D opens the second.
        for (int begun = 1; begun < kMaxSectionsPerPage && section < sections.size(); ++begun) {
            const QString joined = page + sections[section];
            if (measure(joined) >= bodyHeight) {
                break;
            }
            page = joined;
            ++section;
        }
        pages.push_back(page);
    }
    return pages;
}

bool PrintSections(QPrinter& printer, const PrintJob& job) {
    printer.setDocName(QString::fromStdString(job.documentName));
    QPainter painter;
    // A painter that cannot begin on the printer ends the job before any page setup.
    if (!painter.begin(&printer)) {
        return false;
    }
    QFont font("MS Sans Serif");
    font.setPixelSize(kFontPoints * printer.logicalDpiY() / kPointsPerInch);
    font.setStyleHint(QFont::SansSerif);
    painter.setFont(font);
    painter.setBackgroundMode(Qt::OpaqueMode);

    const QRect area = painter.viewport();
    const int width = area.width();
    const int height = area.height();
    const int band = height / kBandDivisor;
    const int margin = width / kMarginDivisor;
    // With the 4800 by 6000 viewport above, the body starts at (480, 300) and is 4320 by 5400; the
    // measure keeps its left, top and width with a zero height and reads the grown height of the
    // bounding rectangle.
    const QRect body(margin, band, width - margin, height - 2 * band);
    const MeasureText measure = [&painter, &body](const QString& text) {
        return painter.boundingRect(QRect(body.left(), body.top(), body.width(), 0), kTextFlags, text)
            .height();
    };

    std::vector<QString> sections;
    for (const std::string& section : job.sections) {
        sections.push_back(PrintableText(section));
    }
    const std::vector<QString> pages = PaginateSections(sections, body.height(), measure);
    const QString version = QString::fromStdString(job.versionText);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Every page after the first needs a new printer page; a refusal aborts the whole job.
        if (i > 0 && !printer.newPage()) {
            printer.abort();
            return false;
        }
        painter.drawText(QRect(0, 0, width - margin, band), kBandFlags, version);
        // The drawing rectangle's height, height - band - top, equals the body height used for
        // pagination.
        painter.drawText(QRect(body.left(), body.top(), body.width(), height - band - body.top()), kTextFlags,
                         pages[i]);
        // Page numbers start at 1 and follow the label directly.
        painter.drawText(QRect(0, height - band, width - margin, band), kBandFlags,
                         QString::fromStdString(job.pageLabel) + QString::number(i + 1));
    }
    return painter.end();
}
