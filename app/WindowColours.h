#pragma once
// The colours the window's pages share.

#include <QColor>

inline const QColor Navy(0, 0, 128);
inline const QColor Blue(0, 0, 255);
// The line along the top of the terrain and the earth bulge: a green that shows on the
// chart's white plot area (lime did not).
inline const QColor TopLineGreen(0, 150, 0);
inline const QColor WarningRed(200, 0, 0);
inline const QColor ChartBackground(232, 236, 255);
// Results that belong to other inputs are written in this grey.
inline const QColor StaleGrey(150, 150, 150);
