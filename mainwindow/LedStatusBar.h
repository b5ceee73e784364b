#pragma once
// The main window's status bar: six parts with the menu prompt, the controller's hardware
// description, the connection LED, the blinking error LED and the controller's version.
#include "WinTypes.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <array>
#include <string>

inline constexpr int kStatusPartCount = 6;
inline constexpr int kStatusPartPrompt = 1;
inline constexpr int kStatusPartHardware = 2;
inline constexpr int kStatusPartConnectedLed = 3;
inline constexpr int kStatusPartErrorLed = 4;
inline constexpr int kStatusPartVersion = 5;
inline constexpr int kStatusBarHeight = 20;

inline constexpr int kStatusHardwareMinWidth = 80;
// Characters of a MOR controller's hardware description.
inline constexpr int kHardwareDescriptionLength = 11;

// Right edge of each part for a bar whose right edge is w and whose hardware part is
// hardwareWidth wide.
std::array<int, kStatusPartCount> StatusBarPartEdges(int w, int hardwareWidth = kStatusHardwareMinWidth);
// The narrowest bar whose prompt part is at least promptWidth wide beside a hardware part of
// hardwareWidth.
int StatusBarWidthFor(int promptWidth, int hardwareWidth);

class CLedStatusBar : public QWidget {
    Q_OBJECT
  public:
    explicit CLedStatusBar(QWidget* parent);

    void SetText(int part, const std::string& text);
    QString Text(int part) const { return m_texts.at(part); }

    void SetConnected(BOOL connected);
    void ToggleBlink();
    BOOL IsConnected() const { return m_bConnected; }
    BOOL IsBlinkOn() const { return m_bBlinkOn; }
    // TRUE when the LED of an owner-drawn part is shown at this moment.
    BOOL IsLedLit(int part) const;
    // Right edge of each part: the hardware part is wide enough for its text.
    std::array<int, kStatusPartCount> PartEdges() const;
    // The narrowest bar that shows prompt whole beside any hardware description.
    int WidthForPrompt(const QString& prompt) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void DrawItem(QPainter& painter, int part, const QRect& rect) const;

    QPixmap m_greenLed;
    QPixmap m_redLed;
    BOOL m_bConnected = FALSE;
    BOOL m_bBlinkOn = TRUE;
    std::array<QString, kStatusPartCount> m_texts;
};
