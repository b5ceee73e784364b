#pragma once
// Dialog units: positions in a dialog template scale with the dialog's font. A horizontal unit is a
// quarter of the font's average letter width (the 52 letters A-Z a-z), a vertical unit an eighth of
// its line height.
#include <QRect>
#include <QSize>

class QFont;
class QWidget;

// Pixels of four horizontal and of eight vertical dialog units of the font.
QSize DialogBaseUnits(const QFont& font);

// Pixels of a rectangle or size given in dialog units of the dialog's font.
QRect DialogUnitsToPixels(const QWidget* dialog, const QRect& dialogUnits);
QSize DialogUnitsToPixels(const QWidget* dialog, QSize dialogUnits);

// Puts a control of a dialog at its template rectangle; a closed combo box keeps its one-line
// height (a template gives the height of its open list).
void PlaceControl(QWidget* control, const QRect& dialogUnits);
