// GraphPanel: construction, properties, series, painting order, clipped
// curves and the two legends.

#include "Graphpanel.h"
#include "graphpanel_internal.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

using graphpanel::DrawBox;
using graphpanel::DrawText;
using graphpanel::HAlign;
using graphpanel::Present;
using graphpanel::SeriesPen;
using graphpanel::VAlign;

GraphPanel::Hook GraphPanel::PaintHook;
GraphPanel::Hook GraphPanel::CoverHook;

namespace {

const std::vector<double> NoPoints;

// Default pens of the ten slots.
const QColor SlotColours[GraphPanel::MaxGraphs] = {
    QColor(0, 0, 255),   QColor(255, 0, 0),    QColor(0, 255, 0),   QColor(128, 0, 128),
    QColor(0, 255, 255), QColor(255, 255, 0),  QColor(255, 0, 255), QColor(0, 0, 0),
    QColor(0, 0, 128),   QColor(128, 128, 128)};

// Colours of the coverage levels 1 to 18, palette indices 10 to 27; every
// later index is white.
const QRgb LevelColours[18] = {qRgb(255, 255, 0),   qRgb(0, 0, 255),     qRgb(0, 255, 0),
                               qRgb(255, 0, 0),     qRgb(0, 255, 255),   qRgb(255, 0, 255),
                               qRgb(0, 128, 128),   qRgb(192, 192, 192), qRgb(128, 0, 128),
                               qRgb(128, 128, 128), qRgb(0, 0, 128),     qRgb(128, 128, 0),
                               qRgb(0, 0, 0),       qRgb(255, 255, 255), qRgb(128, 128, 128),
                               qRgb(0, 128, 0),     qRgb(128, 0, 0),     qRgb(192, 192, 192)};

} // namespace

GraphPanel::GraphPanel(QWidget* parent) : QWidget(parent) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setCursor(Qt::CrossCursor);
    resize(200, 200);

    for (int i = 0; i < MaxGraphs; ++i) {
        const auto s = static_cast<size_t>(i);
        GraphStyle[s] = 0;
        GraphWidth[s] = 1;
        GraphColor[s] = SlotColours[i];
        GraphShow[s] = true;
    }
    Levels[0] = -10000000.0;
    Levels[static_cast<size_t>(NumLevels) + 1] = 10000000.0;
    for (size_t i = 0; i < LevelIndex.size(); ++i) {
        LevelIndex[i] = static_cast<std::uint8_t>(i + 9);
    }
    Colors.fill(qRgb(255, 255, 255));
    for (size_t i = 0; i < 18; ++i) {
        Colors[10 + i] = LevelColours[i];
    }
}

GraphPanel::~GraphPanel() = default;

// ---- properties ----

void GraphPanel::SetCaption(const QString& value) {
    caption_ = value;
    update();
}
void GraphPanel::SetGrid(bool value) {
    grid_ = value;
    update();
}
void GraphPanel::SetXAutoTic(bool value) {
    xAutoTick_ = value;
    update();
}
void GraphPanel::SetXAutoScal(bool value) {
    xAutoScale_ = value;
    update();
}
void GraphPanel::SetXMax(double value) {
    xMax_ = value;
    update();
}
void GraphPanel::SetXMin(double value) {
    xMin_ = value;
    update();
}
void GraphPanel::SetDX(double value) {
    xTick_ = value;
    update();
}
void GraphPanel::SetXLabel(const QString& value) {
    xLabel_ = value;
    update();
}
void GraphPanel::SetYAutoTic(bool value) {
    yAutoTick_ = value;
    update();
}
void GraphPanel::SetYAutoScal(bool value) {
    yAutoScale_ = value;
    update();
}
void GraphPanel::SetYMax(double value) {
    yMax_ = value;
    update();
}
void GraphPanel::SetYMin(double value) {
    yMin_ = value;
    update();
}
void GraphPanel::SetDY(double value) {
    yTick_ = value;
    update();
}
void GraphPanel::SetYLabel(const QString& value) {
    yLabel_ = value;
    update();
}

void GraphPanel::Paint() {
    update();
}

// ---- series ----

int GraphPanel::GraphLast(int i) const {
    return i >= 0 && i < MaxGraphs ? slots_[static_cast<size_t>(i)].last : 0;
}

const std::vector<double>& GraphPanel::GraphX(int i) const {
    return i >= 0 && i < MaxGraphs ? slots_[static_cast<size_t>(i)].x : NoPoints;
}

const std::vector<double>& GraphPanel::GraphY(int i) const {
    return i >= 0 && i < MaxGraphs ? slots_[static_cast<size_t>(i)].y : NoPoints;
}

void GraphPanel::storePoints(int slot, const double* x, const double* y, int first, int last) {
    Slot& g = slots_[static_cast<size_t>(slot)];
    g.last = last - first;
    g.x.assign(x + first, x + last + 1);
    g.y.assign(y + first, y + last + 1);
}

void GraphPanel::setPen(int slot, int style, int width, const QColor& colour) {
    const auto s = static_cast<size_t>(slot);
    if (style != -1) {
        GraphStyle[s] = style;
    }
    if (width != -1) {
        GraphWidth[s] = width;
    }
    if (colour.isValid()) {
        GraphColor[s] = colour;
    }
}

namespace {
bool PointsUsable(const double* x, const double* y, int first, int last) {
    return x != nullptr && y != nullptr && first >= 0 && last >= first;
}
} // namespace

void GraphPanel::AddGraph(const double* x, const double* y, int first, int last, int style,
                          int width, const QColor& colour) {
    if (numGraphs_ == MaxGraphs || !PointsUsable(x, y, first, last)) {
        return;
    }
    const int slot = numGraphs_++;
    storePoints(slot, x, y, first, last);
    setPen(slot, style, width, colour);
    CoverMode = false;
    update();
}

void GraphPanel::UpdateGraph(int index, const double* x, const double* y, int first, int last,
                             int style, int width, const QColor& colour) {
    if (index < 0 || !PointsUsable(x, y, first, last)) {
        return;
    }
    int slot = index;
    if (index > numGraphs_ - 1) {
        if (numGraphs_ == MaxGraphs) {
            return;
        }
        slot = numGraphs_++;
    }
    storePoints(slot, x, y, first, last);
    setPen(slot, style, width, colour);
    CoverMode = false;
    update();
}

void GraphPanel::UpdateGraphOnly(int index, const double* x, const double* y, int first, int last) {
    if (index < 0 || index >= numGraphs_ || !PointsUsable(x, y, first, last)) {
        return;
    }
    storePoints(index, x, y, first, last);
    // The whole control is drawn again from the new state, so no trace of the
    // old curve (nor a gap where it crossed others) is left behind.
    update();
}

void GraphPanel::DelGraph(int index) {
    if (index < 0 || index >= numGraphs_) {
        return;
    }
    for (int i = index; i < numGraphs_ - 1; ++i) {
        const auto s = static_cast<size_t>(i);
        slots_[s].x = std::move(slots_[s + 1].x);
        slots_[s].y = std::move(slots_[s + 1].y);
        slots_[s].last = slots_[s + 1].last;
        GraphName[s] = GraphName[s + 1];
    }
    Slot& freed = slots_[static_cast<size_t>(numGraphs_ - 1)];
    freed = Slot{};
    --numGraphs_;
    update();
}

void GraphPanel::ResetGraph(int index) {
    if (index < 0 || index >= numGraphs_) {
        return;
    }
    Slot& g = slots_[static_cast<size_t>(index)];
    std::vector<double>& dependent = XDependent ? g.x : g.y;
    std::fill(dependent.begin(), dependent.end(), 0.0);
    update();
}

void GraphPanel::DelAllGraphs() {
    for (Slot& g : slots_) {
        g = Slot{};
    }
    numGraphs_ = 0;
    update();
}

// ---- painting ----

bool GraphPanel::rangesUsable() const {
    return (xMax_ > xMin_ || xAutoScale_) && (yMax_ > yMin_ || yAutoScale_) &&
           (xTick_ > 0.0 || xAutoTick_) && (yTick_ > 0.0 || yAutoTick_);
}

void GraphPanel::paintEvent(QPaintEvent* /*event*/) {
    if (NoPaint) {
        return;
    }
    QPainter p(this);
    drawPanel(p);
    drawRubberBand(p);
}

void GraphPanel::drawPanel(QPainter& p) {
    const QColor back = palette().color(QPalette::Window);
    if (ClearBack) {
        p.fillRect(rect(), back);
    }
    p.setFont(font());
    p.setPen(Qt::black);

    scaleUsable_ = false;
    if (rangesUsable()) {
        // The second pass measures the labels of the ticks the first one chose.
        SetScale();
        SetScale();
    }
    if (!scaleUsable_) {
        DrawText(p, width() / 2, height() / 2, QStringLiteral("Check data limits!"), HAlign::Centre,
                 VAlign::Bottom);
        return;
    }

    if (CoverMode) {
        drawCoverPicture(p);
        DrawLegend(p);
    } else if (DuctMode && numGraphs_ > 0) {
        PlotDuctGraph(p);
    }

    if (PolarMode) {
        PlotPolar(p);
    } else {
        DoAxis(p);
        drawFrame(p);
        if (!CoverMode && !DuctMode) {
            for (int i = 0; i < numGraphs_; ++i) {
                const auto s = static_cast<size_t>(i);
                if (!GraphShow[s]) {
                    continue;
                }
                PlotArray(p, slots_[s].x.data(), slots_[s].y.data(), 0, slots_[s].last,
                          GraphStyle[s], GraphWidth[s], GraphColor[s]);
            }
        }
    }
    if (CoverMode && ShowMarker) {
        drawMarker(p);
    }
    if (PaintHook) {
        PaintHook();
    }
}

void GraphPanel::drawFrame(QPainter& p) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    const QPoint topLeft(ToGraphX(xMin_), ToGraphY(yMax_));
    const QPoint topRight(ToGraphX(xMax_), ToGraphY(yMax_));
    const QPoint bottomRight(ToGraphX(xMax_), ToGraphY(yMin_));
    const QPoint bottomLeft(ToGraphX(xMin_), ToGraphY(yMin_));
    if (Curvature) {
        p.drawLine(bottomLeft, topLeft);
        p.drawLine(bottomRight, topRight);
    } else {
        const QPoint frame[5] = {topLeft, topRight, bottomRight, bottomLeft, topLeft};
        p.drawPolyline(frame, 5);
    }
}

void GraphPanel::drawMarker(QPainter& p) {
    p.setPen(QPen(Qt::black, 1));
    const int mx = ToGraphX(MarkerX);
    if (Curvature) {
        const int r = bulgeAt(MarkerX);
        p.drawLine(mx, ToGraphY(yMin_) - r, mx, ToGraphY(yMax_) - r);
    } else {
        p.drawLine(mx, ToGraphY(yMin_), mx, ToGraphY(yMax_));
        const int my = ToGraphY(MarkerY);
        p.drawLine(ToGraphX(xMin_), my, ToGraphX(xMax_), my);
    }
}

void GraphPanel::DoAxis(QPainter& p) {
    const QFontMetrics fm = p.fontMetrics();
    const int textHeight = fm.height();
    const QPen tickPen(Qt::black, 1);
    const QPen gridPen(QColor(192, 192, 192), 1);
    p.setBrush(Qt::NoBrush);

    const int plotBottom = TopMargin + PlotHeight;

    if (ShowXAxis) {
        for (const double v : AxisTicks(xMin_, xMax_, xTick_)) {
            const int px = ToGraphX(v);
            const int r = Curvature ? bulgeAt(v) : 0;
            if (grid_) {
                p.setPen(gridPen);
                p.drawLine(px, TopMargin - r, px, plotBottom - r);
            }
            p.setPen(tickPen);
            p.drawLine(px, plotBottom - r, px, plotBottom - r + 6);
            DrawText(p, px, plotBottom - r + 5, FormatValue(v, 7), HAlign::Centre, VAlign::Top);
        }
    }

    const int lineH = textHeight + 5;
    p.setPen(tickPen);
    if (!xLabel_.isEmpty()) {
        const int lift = Curvature ? graphpanel::TruncToPixel(YScale * MaxBulge + 0.5 - 5.0) : 0;
        DrawText(p, LeftMargin + PlotWidth / 2, plotBottom + lineH - lift, xLabel_, HAlign::Centre,
                 VAlign::Top);
    }

    if (ShowYAxis) {
        for (const double v : AxisTicks(yMin_, yMax_, yTick_)) {
            const int py = ToGraphY(v);
            if (grid_ && !Curvature) {
                p.setPen(gridPen);
                p.drawLine(LeftMargin + PlotWidth, py, LeftMargin, py);
            }
            p.setPen(tickPen);
            p.drawLine(LeftMargin, py, LeftMargin - 7, py);
            DrawText(p, LeftMargin - 5, py + textHeight / 3, FormatValue(v, 7), HAlign::Right,
                     VAlign::Bottom);
        }
    }

    p.setPen(tickPen);
    if (!yLabel_.isEmpty()) {
        if (CoverMode && Curvature) {
            // Right-aligned on the axis, but never pushed past the control's left edge.
            const int left = std::max(2, LeftMargin + 3 - fm.horizontalAdvance(yLabel_));
            DrawText(p, left, TopMargin - 10, yLabel_, HAlign::Left, VAlign::Bottom);
        } else {
            DrawText(p, LeftMargin - 5, TopMargin - 10, yLabel_, HAlign::Left, VAlign::Bottom);
        }
    }
    if (!caption_.isEmpty()) {
        DrawText(p, LeftMargin + PlotWidth / 2, textHeight, caption_, HAlign::Centre,
                 VAlign::Bottom);
    }
    if (ShowLegend && !CoverMode) {
        drawSeriesLegend(p);
    }
}

void GraphPanel::drawSeriesLegend(QPainter& p) {
    const QFontMetrics fm = p.fontMetrics();
    const int textRow = height() - 5;
    const int lineRow = height() - fm.height() / 2 - 5;
    int x = 3;
    for (int i = 0; i < numGraphs_; ++i) {
        const auto s = static_cast<size_t>(i);
        if (GraphName[s].isEmpty()) {
            continue;
        }
        p.setPen(SeriesPen(GraphStyle[s], GraphWidth[s], GraphColor[s]));
        p.drawLine(x, lineRow, x + 35, lineRow);
        x += 40;
        p.setPen(Qt::black);
        DrawText(p, x, textRow, GraphName[s], HAlign::Left, VAlign::Bottom);
        x += fm.horizontalAdvance(GraphName[s]) + 20;
    }
}

// ---- clipped curves ----

std::vector<GraphPanel::DataPoint> GraphPanel::ClipToRange(const double* x, const double* y,
                                                           int first, int last) const {
    std::vector<DataPoint> out;
    if (!PointsUsable(x, y, first, last)) {
        return out;
    }
    out.reserve(3 * (static_cast<size_t>(last - first) + 1));
    // Strictly on opposite sides of an edge.
    const auto crosses = [](double a, double b, double edge) {
        return (a < edge && b > edge) || (a > edge && b < edge);
    };
    for (int i = first; i < last; ++i) {
        const double x0 = x[i], y0 = y[i], x1 = x[i + 1], y1 = y[i + 1];
        out.push_back({x0, y0});
        if (!Present(x0) || !Present(y0) || !Present(x1) || !Present(y1)) {
            continue;
        }
        for (const double edge : {xMin_, xMax_}) {
            if (crosses(x0, x1, edge) && std::fabs(x1 - x0) > 1e-10) {
                const double yc = y0 + (edge - x0) * (y1 - y0) / (x1 - x0);
                if (yc >= yMin_ && yc <= yMax_) {
                    out.push_back({edge, yc});
                }
            }
        }
        for (const double edge : {yMin_, yMax_}) {
            if (crosses(y0, y1, edge) && std::fabs(y1 - y0) > 1e-10) {
                const double xc = x0 + (edge - y0) * (x1 - x0) / (y1 - y0);
                if (xc >= xMin_ && xc <= xMax_) {
                    out.push_back({xc, edge});
                }
            }
        }
    }
    if (Present(x[last]) && Present(y[last])) {
        out.push_back({x[last], y[last]});
    }
    for (DataPoint& pt : out) {
        if (pt.x < xMin_ || pt.x > xMax_ || pt.y < yMin_ || pt.y > yMax_) {
            pt.y = Missing;
        }
    }
    return out;
}

void GraphPanel::PlotArray(QPainter& p, const double* x, const double* y, int first, int last,
                           int style, int width, const QColor& colour) {
    const std::vector<DataPoint> pts = ClipToRange(x, y, first, last);
    if (pts.size() < 2) {
        return;
    }
    p.save();
    p.setClipRect(graphpanel::EdgeRect(LeftMargin + 1, TopMargin + 1, LeftMargin + PlotWidth,
                                       TopMargin + PlotHeight + 1));
    p.setPen(SeriesPen(style, width, colour));
    p.setBrush(Qt::NoBrush);
    std::vector<QPoint> run;
    const auto flush = [&] {
        if (run.size() >= 2) {
            p.drawPolyline(run.data(), static_cast<int>(run.size()));
        }
        run.clear();
    };
    for (const DataPoint& pt : pts) {
        if (!Present(pt.x) || !Present(pt.y)) {
            flush();
            continue;
        }
        run.emplace_back(ToGraphX(pt.x), ToGraphY(pt.y));
    }
    flush();
    p.restore();
}

// ---- coverage colour legend ----

void GraphPanel::DrawLegend(QPainter& p) {
    const int levels = std::clamp(NumLevels, 0, MaxLevels);
    const int blockHeight = levels * 20 + 20;
    const int x0 = LeftMargin + PlotWidth + 10;
    const int y0 = PlotHeight / 2 + TopMargin - blockHeight / 2;
    const int h = height();
    const QPen boxPen(QColor(128, 128, 128), 1);
    for (int i = 1; i <= levels; ++i) {
        const int top = y0 + (i - 1) * 20;
        const int bottom = y0 + i * 20;
        if (top < 0 || bottom + 1 > h) {
            continue;
        }
        p.setPen(boxPen);
        p.setBrush(QColor(Colors[LevelIndex[static_cast<size_t>(i)]]));
        DrawBox(p, x0, top, x0 + 12, bottom + 1);
        p.drawLine(x0 + 12, bottom, x0 + 14, bottom);
        p.setPen(Qt::black); // the values in the text colour, as every other text
        DrawText(p, x0 + 18, bottom + 3, FormatValue(Levels[static_cast<size_t>(i)], 5),
                 HAlign::Left, VAlign::Baseline);
    }
    if (y0 + levels * 20 > 0 && y0 + (levels + 1) * 20 + 1 < h) {
        p.setPen(boxPen);
        p.setBrush(Qt::white);
        DrawBox(p, x0, y0 + levels * 20, x0 + 12, y0 + (levels + 1) * 20);
    }
    p.setBrush(Qt::NoBrush);
    if (y0 >= 30) {
        const graphpanel::UnitLines units = graphpanel::LegendUnitLines(LegendUnits);
        p.setPen(Qt::black);
        for (int k = 0; k < 3; ++k) {
            if (units.line[k] != nullptr) {
                DrawText(p, x0, y0 - 15 * k, QString::fromLatin1(units.line[k]), HAlign::Left,
                         VAlign::Bottom);
            }
        }
    }
}
