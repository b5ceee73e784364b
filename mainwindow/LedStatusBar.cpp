/*
 * Lays out and paints the main window's status bar as six adjacent parts. Their right edges come
 * from the bar's width: the prompt part gets whatever the hardware part and the two LED parts
 * leave of the left three quarters, and the version part gets the last quarter. PartEdges measures
 * the current hardware text and passes it to StatusBarPartEdges. paintEvent uses those edges to
 * draw each part as a shaded panel holding its text or, for the two LED parts, a picture drawn by
 * DrawItem. SetText, SetConnected and ToggleBlink change state and schedule a repaint.
 */
#include "LedStatusBar.h"

#include "Commands.h"
#include "Globals.h"
#include "Pictures.h"

#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>

namespace {

constexpr int kTextMargin = 4;
constexpr int kLedWidth = 30;
constexpr int kPanelLines = 2; // the shaded frame, both sides

} // namespace

// Part 0 always ends at 0, so it has no width and paintEvent skips it. Example: w = 800,
// hardwareWidth = 80 gives threeQuarters = 600 and edges 0, 460, 540, 570, 600, 800.
std::array<int, kStatusPartCount> StatusBarPartEdges(int w, int hardwareWidth) {
    const int threeQuarters = (3 * w) / 4;
    return {0,
            threeQuarters - 2 * kLedWidth - hardwareWidth,
            threeQuarters - 2 * kLedWidth,
            threeQuarters - kLedWidth,
            threeQuarters,
            w};
}

int StatusBarWidthFor(int promptWidth, int hardwareWidth) {
    // The smallest w with (3 * w) / 4 >= promptWidth + 2 * kLedWidth + hardwareWidth.
    const int threeQuarters = promptWidth + 2 * kLedWidth + hardwareWidth;
    // This is the ceiling of 4t/3 for t = threeQuarters. Example: prompt 200 and hardware 80 give
    // t = 340 and w = 1362 / 3 = 454, and (3 * 454) / 4 = 340 as required.
    return (4 * threeQuarters + 2) / 3;
}

CLedStatusBar::CLedStatusBar(QWidget* parent)
    : QWidget(parent), m_greenLed(LoadPicture(IDB_LED_GREEN)), m_redLed(LoadPicture(IDB_LED_RED)) {
    setObjectName(QString::number(IDC_STATUSBAR));
    // The bar is never lower than kStatusBarHeight, but it grows when the font plus the shaded
    // frame lines needs more.
    setFixedHeight(std::max(kStatusBarHeight, fontMetrics().height() + 2 * kPanelLines));
}

std::array<int, kStatusPartCount> CLedStatusBar::PartEdges() const {
    // The hardware part widens past kStatusHardwareMinWidth only when its current text plus
    // margins and frame is wider.
    const int text = fontMetrics().horizontalAdvance(m_texts[kStatusPartHardware]);
    return StatusBarPartEdges(width(),
                              std::max(kStatusHardwareMinWidth, text + 2 * (kTextMargin + kPanelLines)));
}

int CLedStatusBar::WidthForPrompt(const QString& prompt) const {
    constexpr int frame = 2 * (kTextMargin + kPanelLines);
    // Capitals W: wider than any description a controller sends.
    const int hardware = fontMetrics().horizontalAdvance(QString(kHardwareDescriptionLength, 'W')) + frame;
    return StatusBarWidthFor(fontMetrics().horizontalAdvance(prompt) + frame,
                             std::max(kStatusHardwareMinWidth, hardware));
}

void CLedStatusBar::SetText(int part, const std::string& text) {
    m_texts.at(part) = QString::fromStdString(text);
    update();
}

void CLedStatusBar::SetConnected(BOOL connected) {
    m_bConnected = connected;
    update();
}

void CLedStatusBar::ToggleBlink() {
    m_bBlinkOn = m_bBlinkOn ? FALSE : TRUE;
    update();
}

BOOL CLedStatusBar::IsLedLit(int part) const {
    if (part == kStatusPartConnectedLed)
        return m_bConnected;
    if (part == kStatusPartErrorLed)
        return g_ControllerError && m_bBlinkOn && m_bConnected;
    return FALSE;
}

void CLedStatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto edges = PartEdges();
    int left = 0;
    for (int part = 0; part < kStatusPartCount; ++part) {
        const QRect rect(left, 0, edges[part] - left, height());
        left = edges[part];
        // This skips part 0, and any part whose edges overlap when the window is too narrow for
        // the computed layout.
        if (rect.width() <= 0)
            continue;
        qDrawShadePanel(&painter, rect, palette(), true, 1);
        if (part == kStatusPartConnectedLed || part == kStatusPartErrorLed) {
            DrawItem(painter, part, rect);
            continue;
        }
        painter.drawText(rect.adjusted(kTextMargin, 0, -kTextMargin, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         m_texts[part]);
    }
}

void CLedStatusBar::DrawItem(QPainter& painter, int part, const QRect& rect) const {
    if (!IsLedLit(part))
        return;
    const QPixmap& led = part == kStatusPartConnectedLed ? m_greenLed : m_redLed;
    // The source rectangle crops the picture to the part's size, so a picture larger than the part
    // does not spill into its neighbours.
    painter.drawPixmap(rect.topLeft(), led, QRect(0, 0, rect.width(), rect.height()));
}
