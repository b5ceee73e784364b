#include "LedStatusBar.h"

#include "Commands.h"
#include "Globals.h"
#include "Pictures.h"

#include <QPainter>
#include <qdrawutil.h>

namespace {

constexpr int kTextMargin = 4;
constexpr int kPromptOffset = 140;
constexpr int kHardwareOffset = 60;
constexpr int kConnectedLedOffset = 30;

} // namespace

std::array<int, kStatusPartCount> StatusBarPartEdges(int w) {
    const int threeQuarters = (3 * w) / 4;
    return {0,
            threeQuarters - kPromptOffset,
            threeQuarters - kHardwareOffset,
            threeQuarters - kConnectedLedOffset,
            threeQuarters,
            w};
}

CLedStatusBar::CLedStatusBar(QWidget* parent)
    : QWidget(parent), m_greenLed(LoadPicture(IDB_LED_GREEN)), m_redLed(LoadPicture(IDB_LED_RED)) {
    setObjectName(QString::number(IDC_STATUSBAR));
    setFixedHeight(kStatusBarHeight);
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
    const auto edges = StatusBarPartEdges(width());
    int left = 0;
    for (int part = 0; part < kStatusPartCount; ++part) {
        const QRect rect(left, 0, edges[part] - left, height());
        left = edges[part];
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
    painter.drawPixmap(rect.topLeft(), led, QRect(0, 0, rect.width(), rect.height()));
}
