/*
 * Converts dialog-template coordinates to pixels using the dialog's font. DialogBaseUnits measures
 * the font, the conversions scale each edge by it, and PlaceControl sets the result as a control's
 * geometry in its parent.
 */
#include "DialogUnits.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QWidget>

namespace {

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kLetterPairs = 26;
constexpr int kUnitsAcross = 4;
constexpr int kUnitsDown = 8;

// units * base / per, rounded to the nearest pixel.
int Scale(int units, int base, int per) {
    const int product = units * base;
    // Rounds half away from zero: 5 units at base 7 over 4 gives 35, and (35 + 2) / 4 = 9; -5
    // units gives (-35 - 2) / 4 = -9.
    return (product >= 0 ? product + per / 2 : product - per / 2) / per;
}

} // namespace

QSize DialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(QString::fromLatin1(kLetters));
    // The advance of all 52 letters is divided by 26, then halved with rounding: an advance of 364
    // gives (14 + 1) / 2 = 7.
    return QSize((letters / kLetterPairs + 1) / 2, metrics.height());
}

// Edges are converted, not sizes, so that rectangles that meet in dialog units meet in pixels.
QRect DialogUnitsToPixels(const QWidget* dialog, const QRect& dialogUnits) {
    const QSize base = DialogBaseUnits(dialog->font());
    const auto across = [&base](int units) { return Scale(units, base.width(), kUnitsAcross); };
    const auto down = [&base](int units) { return Scale(units, base.height(), kUnitsDown); };
    // Right and bottom are the converted far edges minus one, because QRect's bottom-right is
    // inclusive: left 0 and width 10 at base 7 give pixels 0 to 17, a width of 18.
    return QRect(QPoint(across(dialogUnits.left()), down(dialogUnits.top())),
                 QPoint(across(dialogUnits.left() + dialogUnits.width()) - 1,
                        down(dialogUnits.top() + dialogUnits.height()) - 1));
}

QSize DialogUnitsToPixels(const QWidget* dialog, QSize dialogUnits) {
    // The size comes from a rectangle at the origin, so it rounds the same way an edge at 0 does.
    return DialogUnitsToPixels(dialog, QRect(QPoint(0, 0), dialogUnits)).size();
}

void PlaceControl(QWidget* control, const QRect& dialogUnits) {
    QRect rect = DialogUnitsToPixels(control->parentWidget(), dialogUnits);
    if (qobject_cast<QComboBox*>(control) != nullptr) {
        rect.setHeight(control->sizeHint().height());
    }
    control->setGeometry(rect);
}
