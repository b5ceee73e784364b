/*
 * Prints a text on a printer as pages, each with the body inside margins, a right-aligned version
 * line at the top and a right-aligned page number at the bottom. PaginateText cuts the text into
 * the longest prefixes that a measuring callback accepts. PrintErrorText supplies that callback,
 * which measures with the begun painter's font and body option, so measuring and drawing agree.
 */
#include "ErrorPrintout.h"

#include "PrintOutput.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>

namespace {

constexpr char kFontFamily[] = "MS Sans Serif";
constexpr int kFontPoints = 10;
constexpr int kPointsPerInch = 72;
constexpr int kVerticalMarginDivisor = 20;
constexpr int kHorizontalMarginDivisor = 10;
constexpr int kBandFlags = Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;

QFont PrintFont(QPrinter& printer) {
    QFont font(kFontFamily);
    font.setStyleHint(QFont::SansSerif);
    // Points to pixels, rounded: 10 pt at 600 dpi gives (6000 + 36) / 72 = 83 pixels.
    font.setPixelSize((kFontPoints * printer.logicalDpiY() + kPointsPerInch / 2) / kPointsPerInch);
    return font;
}

} // namespace

std::vector<QString> PaginateText(const QString& text, const std::function<bool(const QString&)>& fits) {
    std::vector<QString> pages;
    QString rest = text;
    while (!rest.isEmpty()) {
        // The drawn height grows with the prefix, so the longest fitting one is found by halving.
        qsizetype low = 1;
        qsizetype high = rest.size();
        while (low < high) {
            // Rounding up makes low = middle progress: low 1, high 2 tests 2.
            const qsizetype middle = (low + high + 1) / 2;
            if (fits(rest.left(middle))) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        pages.push_back(rest.left(low));
        rest.remove(0, low);
    }
    return pages;
}

bool PrintErrorText(QPrinter& printer, const QString& text, const PrintoutTexts& texts) {
    printer.setDocName(texts.jobName);
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    painter.setFont(PrintFont(printer));
    painter.setBackgroundMode(Qt::OpaqueMode);
    const QRect page(0, 0, printer.width(), printer.height());
    // Margins are a twentieth of the height and a tenth of the width.
    const int v = page.height() / kVerticalMarginDivisor;
    const int h = page.width() / kHorizontalMarginDivisor;
    const QRect body(QPoint(page.left() + h, page.top() + v), page.bottomRight());
    // Header and footer stop h short of the right edge, so right-aligned text keeps the margin.
    const QRect header(page.left(), page.top(), page.width() - h, v);
    const QRect footer(page.left(), page.bottom() - v, page.width() - h, v);
    const QTextOption bodyOption = PrintBodyOption(painter);
    const auto fits = [&](const QString& prefix) {
        return painter.boundingRect(QRectF(body), prefix, bodyOption).bottom() < page.bottom() - v;
    };
    int number = 1;
    for (const QString& pageText : PaginateText(text, fits)) {
        // Every page after the first needs a new page; if that fails, the job is aborted.
        if (number > 1 && !printer.newPage()) {
            printer.abort();
            return false;
        }
        painter.drawText(header, kBandFlags, texts.versionText);
        painter.drawText(QRectF(body), pageText, bodyOption);
        painter.drawText(footer, kBandFlags, texts.pageLabel + QString::number(number));
        ++number;
    }
    return painter.end();
}
