// GraphPanel: automatic ranges and ticks, margins, plot area and the
// value <-> pixel mapping.

#include "Graphpanel.h"
#include "graphpanel_internal.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <cstdio>

using graphpanel::ClampPixel;
using graphpanel::Present;
using graphpanel::SnapTo;
using graphpanel::TruncToPixel;

namespace {

// A range search: it succeeds only with a span of at least this much.
constexpr double MinSpan = 0.00001;

struct RangeSearch {
    double lo = 1e10;
    double hi = -1e10;
    void add(double v) {
        if (v > hi) {
            hi = v;
        }
        if (v < lo) {
            lo = v;
        }
    }
    bool found() const { return hi - lo >= MinSpan; }
};

// Limit for pixel sizes the owner may set, so that margin sums stay in int.
int ClampSetting(int v) {
    return std::clamp(v, -graphpanel::PixelLimit, graphpanel::PixelLimit);
}

// The width of a tick label as the margins measure it: 5 significant digits.
int LabelWidth(const QFontMetrics& fm, double v) {
    return fm.horizontalAdvance(GraphPanel::FormatValue(v, 5));
}

// lo and hi widened outwards to whole steps; an unusable step leaves them.
void RoundOut(double& lo, double& hi, double step) {
    if (!(step > 0.0) || !std::isfinite(step)) {
        return;
    }
    lo = std::floor(lo / step) * step;
    hi = std::ceil(hi / step) * step;
}

} // namespace

double GraphPanel::TickMark(double range, int count) {
    const double s = range / (count == 0 ? 1 : count);
    const double l = std::log10(std::fabs(s));
    const double e = std::floor(l);
    const double m = std::pow(10.0, l - e);
    const double p = std::pow(10.0, e);
    if (m > 7.5) {
        return 10.0 * p;
    }
    if (m > 3.5) {
        return 5.0 * p;
    }
    if (m > 1.5) {
        return 2.0 * p;
    }
    return p;
}

QString GraphPanel::FormatValue(double value, int digits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    return QString::fromLatin1(buffer);
}

std::vector<double> GraphPanel::AxisTicks(double lo, double hi, double step) {
    std::vector<double> ticks;
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(lo) || !std::isfinite(hi)) {
        return ticks;
    }
    double v = std::floor(lo / step) * step;
    if (lo - 0.001 * step > v) {
        v += step;
    }
    for (; v < hi + 0.001 * step && ticks.size() < 100; v += step) {
        if (std::fabs(v) < 0.001 * step) {
            v = 0.0;
        }
        ticks.push_back(v);
    }
    return ticks;
}

// SetScale runs its steps, numbered 1 to 15 in the functions below, in this
// order; each needs what the ones before it settled: ranges, then ticks, snap
// steps and margins, then the plot area and the scales.
void GraphPanel::SetScale() {
    clampLayoutSettings();
    const QFontMetrics fm(font());
    bool searched = false;
    if (CoverMode) {
        coverRanges();
    } else {
        searched = searchRanges();
    }
    equalScaleRanges(searched);
    automaticTicks(fm);
    roundRangesToSteps();
    snapSteps();
    margins(fm);
    plotArea();
    scales();
    scaleUsable_ = scaleFinite();
}

// Before step 1: the pixel sizes the owner may set are kept far inside int,
// so that the margin sums below cannot overflow.
void GraphPanel::clampLayoutSettings() {
    LeftMargin = ClampSetting(LeftMargin);
    RightMargin = ClampSetting(RightMargin);
    BottomMargin = ClampSetting(BottomMargin);
    FixedTop = ClampSetting(FixedTop);
    PlotWidthFix = ClampSetting(PlotWidthFix);
    PlotHeightFix = ClampSetting(PlotHeightFix);
    MinTickSpace = ClampSetting(MinTickSpace);
}

// Step 1: ranges in coverage mode: the auto-scaled ones take the coverage
// extent, and with Curvature the bulge at mid-range follows the x range.
void GraphPanel::coverRanges() {
    if (xAutoScale_) {
        xMin_ = CoverXMin;
        xMax_ = CoverXMax;
    }
    if (yAutoScale_) {
        yMin_ = CoverYMin;
        yMax_ = CoverYMax;
    }
    if (Curvature) {
        const double half = (xMax_ - xMin_) * 0.5;
        MaxBulge = half * half * CurveFactor;
    }
}

// Step 2: ranges otherwise, searched over the series in the order a to d;
// only a successful search sets a range. True when any search succeeded.
bool GraphPanel::searchRanges() {
    bool searched = false;
    if (PolarMode) {
        if (xAutoScale_) {
            searched |= searchPolarRadius(xMin_, xMax_);
        }
        if (yAutoScale_) {
            searched |= searchPolarRadius(yMin_, yMax_);
        }
        return searched;
    }
    // 2a.
    if (xAutoScale_ && (yAutoScale_ || !XDependent)) {
        searched |= searchAllPoints(true, xMin_, xMax_);
    }
    // 2b.
    if (yAutoScale_ && (xAutoScale_ || XDependent)) {
        searched |= searchAllPoints(false, yMin_, yMax_);
    }
    // 2c.
    if (ShowXAxis && xAutoScale_ && !yAutoScale_ && XDependent) {
        searched |= searchInsideOther(true, xMin_, xMax_);
    }
    // 2d.
    if (ShowYAxis && yAutoScale_ && !xAutoScale_ && !XDependent) {
        searched |= searchInsideOther(false, yMin_, yMax_);
    }
    return searched;
}

// Steps 2a and 2b: the range of x (wantX) or y over all present points of
// all series. lo and hi are set only when the search succeeds.
bool GraphPanel::searchAllPoints(bool wantX, double& lo, double& hi) const {
    if (numGraphs_ == 0) {
        return false;
    }
    RangeSearch r;
    for (int s = 0; s < numGraphs_; ++s) {
        const Slot& g = slots_[static_cast<size_t>(s)];
        for (size_t i = 0; i < g.x.size(); ++i) {
            if (Present(g.x[i]) && Present(g.y[i])) {
                r.add(wantX ? g.x[i] : g.y[i]);
            }
        }
    }
    if (!r.found()) {
        return false;
    }
    lo = r.lo;
    hi = r.hi;
    return true;
}

// Steps 2c and 2d: the range of one coordinate over the parts of the curves
// that lie inside the fixed range of the other: edge crossings and inner points.
bool GraphPanel::searchInsideOther(bool wantX, double& lo, double& hi) const {
    if (numGraphs_ == 0) {
        return false;
    }
    const double edgeLo = wantX ? yMin_ : xMin_;
    const double edgeHi = wantX ? yMax_ : xMax_;
    RangeSearch r;
    for (int s = 0; s < numGraphs_; ++s) {
        const Slot& g = slots_[static_cast<size_t>(s)];
        const std::vector<double>& a = wantX ? g.x : g.y; // wanted coordinate
        const std::vector<double>& b = wantX ? g.y : g.x; // fixed coordinate
        for (size_t j = 0; j + 1 < a.size(); ++j) {
            // A missing end would pull the range towards -1000000.
            if (!Present(a[j]) || !Present(b[j]) || !Present(a[j + 1]) || !Present(b[j + 1])) {
                continue;
            }
            for (const double edge : {edgeHi, edgeLo}) {
                if ((b[j] - edge) * (b[j + 1] - edge) <= 0.0) {
                    if (b[j] == b[j + 1]) {
                        r.add(a[j]);
                    } else {
                        r.add(a[j] + (edge - b[j]) * (a[j + 1] - a[j]) / (b[j + 1] - b[j]));
                    }
                }
            }
        }
        for (size_t i = 0; i < a.size(); ++i) {
            if (Present(a[i]) && Present(b[i]) && b[i] >= edgeLo && b[i] <= edgeHi) {
                r.add(a[i]);
            }
        }
    }
    if (!r.found()) {
        return false;
    }
    lo = r.lo;
    hi = r.hi;
    return true;
}

// Step 2 in polar mode. The series of a polar diagram hold bearings and
// values, not positions: its full view is the square round the origin that
// holds the circle through the farthest point drawn, on both axes.
bool GraphPanel::searchPolarRadius(double& lo, double& hi) const {
    if (numGraphs_ == 0) {
        return false;
    }
    RangeSearch r;
    for (int s = 0; s < numGraphs_; ++s) {
        const Slot& g = slots_[static_cast<size_t>(s)];
        for (size_t i = 0; i < g.x.size(); ++i) {
            if (!Present(g.x[i]) || !Present(g.y[i])) {
                continue;
            }
            // A value below PolarRef lies on the opposite bearing.
            const double radius = std::fabs(std::max(g.y[i], PolarMin) - PolarRef);
            r.add(radius);
            r.add(-radius);
        }
    }
    if (!r.found()) {
        return false;
    }
    lo = r.lo;
    hi = r.hi;
    return true;
}

// Steps 3 and 4: the plot area starts at the control's full size; with
// EqualScale, after a successful search, the narrower range is widened on
// both sides to the shape of that area.
void GraphPanel::equalScaleRanges(bool searched) {
    PlotHeight = height();
    PlotWidth = width();
    if (!EqualScale || !searched) {
        return;
    }
    const double dx = xMax_ - xMin_;
    const double dy = yMax_ - yMin_;
    if (PlotWidth > 0 && PlotHeight > 0 && dx > 0.0 && dy > 0.0) {
        if (PlotHeight > PlotWidth * dy / dx) {
            const double grow = (PlotHeight * dx / PlotWidth - dy) / 2.0;
            yMin_ -= grow;
            yMax_ += grow;
        } else {
            const double grow = (PlotWidth * dy / PlotHeight - dx) / 2.0;
            xMin_ -= grow;
            xMax_ += grow;
        }
    }
}

// Steps 5 and 6: label sizes, and the automatic tick steps spaced so that
// the labels fit, at most ten intervals.
void GraphPanel::automaticTicks(const QFontMetrics& fm) {
    const double xTop = std::ceil(xMax_ / xTick_) * xTick_;
    const int widest = std::max({LabelWidth(fm, xTop), LabelWidth(fm, xTop - xTick_),
                                 LabelWidth(fm, std::ceil(xMin_ / xTick_) * xTick_)});
    const auto autoTick = [this](int labelSize, int size, double lo, double hi) {
        const int spacing = std::max({MinTickSpace, labelSize * 5 / 2, 1});
        int n = size / spacing;
        if (lo * hi < 0.0 && n < 2) {
            n = 2;
        }
        if (n > 10) {
            n = 10;
        }
        return TickMark(hi - lo, n);
    };
    if (xAutoTick_) {
        xTick_ = autoTick(widest, width(), xMin_, xMax_);
    }
    if (yAutoTick_) {
        yTick_ = autoTick(fm.height(), height(), yMin_, yMax_);
    }
}

// Step 7: outside coverage mode, auto-scaled ranges are widened to whole
// tick steps, or to steps of the finer grid without RoundToTick.
void GraphPanel::roundRangesToSteps() {
    if (CoverMode) {
        return;
    }
    if (xAutoScale_) {
        RoundOut(xMin_, xMax_, XRoundToTick ? xTick_ : TickMark(xMax_ - xMin_, 100));
    }
    if (yAutoScale_) {
        RoundOut(yMin_, yMax_, YRoundToTick ? yTick_ : TickMark(yMax_ - yMin_, 100));
    }
}

// Step 8: steps for positions read back from the mouse.
void GraphPanel::snapSteps() {
    YSnap = TickMark(yMax_ - yMin_, height() / 2);
    XSnap = TickMark(xMax_ - xMin_, width() / 2);
}

// Step 9: margins made room for the labels, the caption and the legends, or
// with AutoMargins false the fixed top margin.
void GraphPanel::margins(const QFontMetrics& fm) {
    if (!AutoMargins) {
        TopMargin = FixedTop;
        return;
    }
    LeftMargin = RightMargin = TopMargin = BottomMargin = 10;
    const int lineH = fm.height() + 5;
    const int ym = std::max({LabelWidth(fm, yMax_), LabelWidth(fm, yMax_ - yTick_),
                             LabelWidth(fm, yMin_), LabelWidth(fm, yMin_ + yTick_)});
    if (ShowYAxis) {
        LeftMargin = std::max(LeftMargin, ym + 20);
    }
    if (ShowXAxis) {
        RightMargin = std::max(RightMargin, LabelWidth(fm, xMax_) + 5);
    }
    LeftMargin = std::max(LeftMargin, RightMargin);
    if (CoverMode) {
        const int n = std::clamp(NumLevels, 0, MaxLevels);
        int lw =
            std::max(LabelWidth(fm, Levels[1]), LabelWidth(fm, Levels[static_cast<size_t>(n)]));
        if (n > 1) {
            lw = std::max(lw, LabelWidth(fm, Levels[2]));
        }
        RightMargin = std::max(RightMargin, 35 + lw);
        // Room for the unit lines above the legend too, so they are not cut off.
        for (const char* line : graphpanel::LegendUnitLines(LegendUnits).line) {
            if (line != nullptr) {
                RightMargin =
                    std::max(RightMargin, 10 + fm.horizontalAdvance(QString::fromLatin1(line)) + 5);
            }
        }
    }
    TopMargin = std::max(TopMargin, 8 + (!yLabel_.isEmpty() || ShowYAxis ? lineH : 0) +
                                        (!caption_.isEmpty() ? lineH : 0));
    BottomMargin = std::max(BottomMargin, 4 + lineH + (!xLabel_.isEmpty() ? lineH : 0) +
                                              (ShowLegend && !CoverMode ? lineH : 0));
}

// Steps 10 to 12: the plot area between the margins (30 pixels wide in duct
// mode, a multiple of 4), forced sizes, and never less than 4 by 1 pixels.
void GraphPanel::plotArea() {
    const int w = width();
    const int h = height();
    PlotWidth = DuctMode ? 30 : ClampPixel(static_cast<long long>(w) - LeftMargin - RightMargin);
    PlotHeight = ClampPixel(static_cast<long long>(h) - TopMargin - BottomMargin);
    PlotWidth -= PlotWidth % 4;
    if (FixedWidth) {
        PlotWidth = PlotWidthFix;
        RightMargin = ClampPixel(static_cast<long long>(w) - PlotWidth - LeftMargin);
    }
    if (FixedHeight) {
        PlotHeight = PlotHeightFix;
        BottomMargin = ClampPixel(static_cast<long long>(h) - PlotHeight - TopMargin);
    }
    // No room left for a plot (a control smaller than its margins) counts as
    // the smallest plot area, never as a negative one.
    if (PlotHeight <= 0) {
        PlotHeight = 1;
        BottomMargin = ClampPixel(static_cast<long long>(h) - TopMargin - 1);
    }
    if (PlotWidth <= 0) {
        PlotWidth = 4;
        RightMargin = ClampPixel(static_cast<long long>(w) - LeftMargin - 4);
    }
}

// Steps 13 to 15: pixels per data unit; with EqualScale the larger scale
// gives way to the smaller and the plot area shrinks to fit; with Curvature
// room is left above the plot for the earth bulge.
void GraphPanel::scales() {
    XScale = PlotWidth / (xMax_ - xMin_);
    YScale = PlotHeight / (yMax_ - yMin_);
    if (EqualScale && PlotHeight > 1 && PlotWidth > 4) {
        if (XScale >= YScale) {
            XScale = YScale;
            PlotWidth = TruncToPixel((xMax_ - xMin_) * YScale);
            PlotWidth -= PlotWidth % 4;
            RightMargin = ClampPixel(static_cast<long long>(width()) - PlotWidth - LeftMargin);
        } else {
            YScale = XScale;
            PlotHeight = TruncToPixel((yMax_ - yMin_) * XScale);
            BottomMargin = ClampPixel(static_cast<long long>(height()) - PlotHeight - TopMargin);
        }
    }
    if (Curvature) {
        YScale = (yMax_ - yMin_) * YScale / (yMax_ + MaxBulge - yMin_);
        const int b = TruncToPixel(MaxBulge * YScale + 0.5);
        PlotHeight = ClampPixel(static_cast<long long>(PlotHeight) - b);
        TopMargin = ClampPixel(static_cast<long long>(TopMargin) + b);
    }
}

// After step 15: whether the ranges, ticks and scales can be drawn with.
bool GraphPanel::scaleFinite() const {
    const auto finite = [](double v) { return std::isfinite(v); };
    return finite(xMin_) && finite(xMax_) && finite(yMin_) && finite(yMax_) && xMax_ > xMin_ &&
           yMax_ > yMin_ && finite(xTick_) && xTick_ > 0.0 && finite(yTick_) && yTick_ > 0.0 &&
           finite(XScale) && XScale != 0.0 && finite(YScale) && YScale != 0.0 &&
           (!Curvature || finite(MaxBulge));
}

int GraphPanel::ToGraphX(double x) const {
    if (InvertX) {
        return TruncToPixel(LeftMargin + 0.5 + PlotWidth - (x - xMin_) * XScale);
    }
    return TruncToPixel(LeftMargin + (x - xMin_) * XScale + 0.5);
}

int GraphPanel::ToGraphY(double y) const {
    const long long t = TruncToPixel((y - yMin_) * YScale + 0.5);
    if (InvertY) {
        return ClampPixel(TopMargin + t);
    }
    return ClampPixel(static_cast<long long>(TopMargin) + PlotHeight - t);
}

double GraphPanel::ToDataX(int px) const {
    double v = InvertX ? xMin_ + (static_cast<double>(LeftMargin) + PlotWidth - px) / XScale
                       : xMin_ + (static_cast<double>(px) - LeftMargin) / XScale;
    v = SnapTo(v, XSnap);
    return std::clamp(v, std::min(xMin_, xMax_), std::max(xMin_, xMax_));
}

double GraphPanel::ToDataY(int py) const {
    double v = InvertY ? (static_cast<double>(py) - TopMargin) / YScale + yMin_
                       : yMax_ - (static_cast<double>(py) - TopMargin) / YScale;
    v = SnapTo(v, YSnap);
    return std::clamp(v, std::min(yMin_, yMax_), std::max(yMin_, yMax_));
}

int GraphPanel::bulgeAt(double x) const {
    return TruncToPixel(YScale * (x - xMin_) * (xMax_ - x) * CurveFactor + 0.5);
}

double GraphPanel::ToDataYCurv(int px, int py) const {
    const double x = ToDataX(px);
    return ToDataY(ClampPixel(static_cast<long long>(py) + bulgeAt(x)));
}
