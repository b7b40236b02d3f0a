#include "graphpanel_internal.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace graphpanel {

int TruncToPixel(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= PixelLimit) {
        return PixelLimit;
    }
    if (v <= -PixelLimit) {
        return -PixelLimit;
    }
    return static_cast<int>(v);
}

int ClampPixel(long long v) {
    if (v > PixelLimit) {
        return PixelLimit;
    }
    if (v < -PixelLimit) {
        return -PixelLimit;
    }
    return static_cast<int>(v);
}

double SnapTo(double v, double step) {
    if (!(step > 0.0) || !std::isfinite(step)) {
        return v;
    }
    if (std::fabs(v) >= step) {
        return std::floor(v / step + 0.5) * step;
    }
    return 0.0;
}

void DrawText(QPainter& p, int x, int y, const QString& text, HAlign h, VAlign v) {
    const QFontMetrics fm = p.fontMetrics();
    int left = x;
    if (h == HAlign::Centre) {
        left = x - fm.horizontalAdvance(text) / 2;
    } else if (h == HAlign::Right) {
        left = x - fm.horizontalAdvance(text);
    }
    int baseline = y;
    if (v == VAlign::Top) {
        baseline = y + fm.ascent();
    } else if (v == VAlign::Bottom) {
        baseline = y - fm.descent();
    }
    p.drawText(QPoint(left, baseline), text);
}

QPen SeriesPen(int style, int width, const QColor& colour) {
    Qt::PenStyle penStyle = Qt::SolidLine;
    switch (style) {
    case 1:
        penStyle = Qt::DashLine;
        break;
    case 2:
        penStyle = Qt::DotLine;
        break;
    case 3:
        penStyle = Qt::DashDotLine;
        break;
    case 4:
        penStyle = Qt::DashDotDotLine;
        break;
    case 5:
        penStyle = Qt::NoPen;
        break;
    default:
        break;
    }
    if (width <= 1) {
        QPen pen(colour, 1, penStyle, Qt::SquareCap, Qt::MiterJoin);
        pen.setCosmetic(true);
        return pen;
    }
    return QPen(QBrush(colour), width, penStyle, Qt::RoundCap, Qt::RoundJoin);
}

UnitLines LegendUnitLines(int code) {
    switch (code) {
    case 1:
        return {{"(dB)", "path loss", "1-way"}};
    case 2:
        return {{"(dB)", "path loss", "2-way"}};
    case 3:
        return {{"(dB)", "prop fac", "1-way"}};
    case 4:
        return {{"(dB)", "prop fac", "2-way"}};
    case 5:
        return {{"dB", nullptr, nullptr}};
    default:
        return {{nullptr, nullptr, nullptr}};
    }
}

void DrawBox(QPainter& p, int l, int t, int r, int b) {
    if (r <= l || b <= t) {
        return;
    }
    p.drawRect(QRect(l, t, r - l - 1, b - t - 1));
}

} // namespace graphpanel
