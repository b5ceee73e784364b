#pragma once
// The program's pictures (our own drawings, compiled in) by their bitmap and icon numbers.
#include <QIcon>
#include <QPixmap>

// The picture of bitmap number id at its own size; a null pixmap for an unknown number.
QPixmap LoadPicture(unsigned id);
// The window icon (icon 158).
QIcon LoadAppIcon();
