#pragma once

// Small drawing and arithmetic helpers shared by the GraphPanel sources.

#include "Graphpanel.h"

#include <QColor>
#include <QPen>
#include <QRect>
#include <QString>

class QPainter;

namespace graphpanel {

// True unless v is the Missing mark of a point.
inline bool Present(double v) {
    return v != GraphPanel::Missing;
}

// Pixel values are kept far inside int so that later sums cannot overflow.
constexpr int PixelLimit = 1 << 24;

// Truncation toward zero as the mapping rules ask, with NaN giving 0 and
// values beyond the pixel limit clamped to it.
int TruncToPixel(double v);
// A 64-bit pixel sum brought back into the pixel limit.
int ClampPixel(long long v);

// v rounded to a whole number of steps: floor(v / step + 0.5) * step when
// |v| >= step, else 0. A step that is not positive and finite leaves v alone.
double SnapTo(double v, double step);

enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Bottom, Baseline };
// Text placed with its reference point at (x, y): left edge, centre or right
// edge horizontally; top, bottom or baseline vertically.
void DrawText(QPainter& p, int x, int y, const QString& text, HAlign h, VAlign v);

// The pen of a series: style code 0 solid, 1 dash, 2 dot, 3 dash-dot,
// 4 dash-dot-dot, 5 none, anything else solid; wide pens get round ends.
QPen SeriesPen(int style, int width, const QColor& colour);

// The unit lines written above the coverage colour legend for a LegendUnits
// code, bottom line first; null where a line is empty.
struct UnitLines {
    const char* line[3];
};
UnitLines LegendUnitLines(int code);

// The rectangle whose left/top edges are l, t and whose right/bottom edges
// r, b lie just outside it.
inline QRect EdgeRect(int l, int t, int r, int b) {
    return QRect(l, t, r - l, b - t);
}
// Outline in the current pen and inside in the current brush of the rectangle
// from (l, t) to (r, b), right and bottom edges excluded.
void DrawBox(QPainter& p, int l, int t, int r, int b);

} // namespace graphpanel
