#include "Chart.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// About this many tick intervals on a linear axis.
constexpr int LinearTicks = 6;

bool SameColours(const QList<QColor>& colours) {
    return std::all_of(colours.begin(), colours.end(),
                       [&](const QColor& c) { return c == colours.front(); });
}

template <class S> QAbstractSeries* LegendSeries(const S& s) {
    return s.area ? static_cast<QAbstractSeries*>(s.fill) : static_cast<QAbstractSeries*>(s.line);
}

void HideFromLegend(QChart* chart, QAbstractSeries* series) {
    for (QLegendMarker* marker : chart->legend()->markers(series)) {
        marker->setVisible(false);
    }
}

} // namespace

double NiceTickStep(double span, int ticks) {
    if (!(span > 0) || !std::isfinite(span) || ticks < 1) {
        return 1;
    }
    const double raw = span / ticks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double normalised = raw / magnitude;
    double step = 10;
    if (normalised < 1.5) {
        step = 1;
    } else if (normalised < 3) {
        step = 2;
    } else if (normalised < 7) {
        step = 5;
    }
    return step * magnitude;
}

AxisRange AutomaticRange(double low, double high, double margin) {
    if (!(high > low)) {
        return {low - 1, high + 1};
    }
    const double span = high - low;
    return {low - margin * span, high + margin * span};
}

// The chart is handed over at construction: a view made without one makes its own, which
// setChart would later release without deleting.
Chart::Chart(const QString& title, QWidget* parent) : QChartView(new QChart(), parent) {
    QChart* plot = chart();
    plot->setTitle(title);
    plot->legend()->hide();
    plot->setBackgroundRoundness(0);
    plot->setMargins(QMargins(4, 4, 8, 4));
    plot->layout()->setContentsMargins(0, 0, 0, 0);
    plot->setPlotAreaBackgroundBrush(Qt::white);
    plot->setPlotAreaBackgroundVisible(true);
    QFont titleFont = plot->titleFont();
    titleFont.setBold(true);
    plot->setTitleFont(titleFont);

    leftAxis_ = new QValueAxis();
    bottomAxis_ = new QValueAxis();
    plot->addAxis(bottomAxis_, Qt::AlignBottom);
    plot->addAxis(leftAxis_, Qt::AlignLeft);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    ApplyRange(Axis::Left);
    ApplyRange(Axis::Bottom);
}

Chart::~Chart() = default;

Chart::Series& Chart::At(SeriesId series) {
    if (series < 0 || series >= SeriesCount()) {
        throw std::out_of_range("Chart: no such series");
    }
    return series_[static_cast<std::size_t>(series)];
}

const Chart::Series& Chart::At(SeriesId series) const {
    if (series < 0 || series >= SeriesCount()) {
        throw std::out_of_range("Chart: no such series");
    }
    return series_[static_cast<std::size_t>(series)];
}

QAbstractAxis* Chart::AxisOf(Axis axis) const {
    if (axis == Axis::Left) {
        return leftAxis_;
    }
    return logBottom_ ? static_cast<QAbstractAxis*>(logBottom_) : bottomAxis_;
}

Chart::SeriesId Chart::AddAreaSeries(const QString& title, QColor fill, QColor topLine,
                                     int topLineWidth) {
    Series s;
    s.title = title;
    s.area = true;
    s.layoutColour = fill;
    s.line = new QLineSeries(this);
    s.lower = new QLineSeries(this);
    s.fill = new QAreaSeries(s.line, s.lower);
    s.fill->setName(title);
    s.fill->setPen(Qt::NoPen);
    s.fill->setBrush(fill);
    s.top = new QLineSeries();
    s.top->setName(title);
    s.top->setPen(QPen(topLine, topLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    chart()->addSeries(s.fill);
    chart()->addSeries(s.top);
    for (QAbstractSeries* part :
         {static_cast<QAbstractSeries*>(s.fill), static_cast<QAbstractSeries*>(s.top)}) {
        part->attachAxis(AxisOf(Axis::Bottom));
        part->attachAxis(leftAxis_);
    }
    HideFromLegend(chart(), s.top);
    series_.push_back(s);
    return SeriesCount() - 1;
}

Chart::SeriesId Chart::AddLineSeries(const QString& title, QColor colour, bool inLegend) {
    Series s;
    s.title = title;
    s.layoutColour = colour;
    s.inLegend = inLegend;
    s.line = new QLineSeries();
    s.line->setName(title);
    s.line->setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    chart()->addSeries(s.line);
    s.line->attachAxis(AxisOf(Axis::Bottom));
    s.line->attachAxis(leftAxis_);
    if (!inLegend) {
        HideFromLegend(chart(), s.line);
    }
    series_.push_back(s);
    return SeriesCount() - 1;
}

void Chart::SetLineWidth(SeriesId series, double widthPx) {
    Series& s = At(series);
    QPen pen = s.line->pen();
    pen.setWidthF(widthPx);
    s.line->setPen(pen);
}

double Chart::LineWidth(SeriesId series) const {
    return At(series).line->pen().widthF();
}

QColor Chart::LineColour(SeriesId series) {
    Flush();
    const Series& s = At(series);
    return s.area ? s.top->pen().color() : s.line->pen().color();
}

void Chart::Clear(SeriesId series) {
    Series& s = At(series);
    s.points.clear();
    s.colours.clear();
    s.dirty = true;
    ScheduleFlush();
}

void Chart::AddPoint(SeriesId series, double x, double y, QColor colour) {
    Series& s = At(series);
    s.points.append(QPointF(x, y));
    s.colours.append(colour);
    s.dirty = true;
    ScheduleFlush();
}

void Chart::ScheduleFlush() {
    if (!flushScheduled_) {
        flushScheduled_ = true;
        QMetaObject::invokeMethod(this, &Chart::Flush, Qt::QueuedConnection);
    }
}

void Chart::Flush() {
    flushScheduled_ = false;
    for (Series& s : series_) {
        if (!s.dirty) {
            continue;
        }
        s.dirty = false;
        const bool uniform = !s.colours.isEmpty() && SameColours(s.colours);
        const QColor colour = s.colours.isEmpty() ? s.layoutColour : s.colours.front();
        s.line->replace(s.points);
        if (s.area) {
            QList<QPointF> base;
            base.reserve(s.points.size());
            for (const QPointF& p : s.points) {
                base.append(QPointF(p.x(), 0));
            }
            s.lower->replace(base);
            s.top->replace(s.points);
            // An area can have one fill only: the colour of its first point.
            s.fill->setBrush(colour);
            continue;
        }
        QPen pen = s.line->pen();
        pen.setColor(colour);
        s.line->setPen(pen);
        s.line->clearPointsConfiguration();
        s.line->setPointsVisible(!uniform && !s.colours.isEmpty());
        if (!uniform) {
            for (int i = 0; i < s.colours.size(); ++i) {
                s.line->setPointConfiguration(i, QXYSeries::PointConfiguration::Color,
                                              s.colours[i]);
            }
        }
    }
    // The legend lists what is drawn: a series without points has no entry.
    for (const Series& s : series_) {
        for (QLegendMarker* marker : chart()->legend()->markers(LegendSeries(s))) {
            marker->setVisible(s.inLegend && !s.points.isEmpty());
        }
    }
    ApplyRange(Axis::Left);
    ApplyRange(Axis::Bottom);
}

QStringList Chart::LegendTitles() const {
    QStringList titles;
    if (!chart()->legend()->isVisible()) {
        return titles;
    }
    // As Flush sets the markers (Qt shows a marker only once the legend has been laid out).
    for (const Series& s : series_) {
        if (s.inLegend && !s.points.isEmpty()) {
            titles << s.title;
        }
    }
    return titles;
}

void Chart::SetStale(bool stale, const QString& text) {
    if (stale == stale_ && text == staleText_) {
        return;
    }
    stale_ = stale;
    staleText_ = text;
    resetCachedContent();
    viewport()->update();
}

void Chart::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    if (!stale_) {
        return;
    }
    // A white veil over the whole chart greys every curve, axis and label; the text sits in
    // the middle of the plot.
    painter->save();
    painter->fillRect(sceneRect(), QColor(255, 255, 255, 175));
    const QRectF plot = chart()->mapToScene(chart()->plotArea()).boundingRect();
    QFont font = painter->font();
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(QColor(200, 0, 0));
    painter->drawText(plot, Qt::AlignCenter | Qt::TextWordWrap, staleText_);
    painter->restore();
}

void Chart::ApplyLinearTicks(QValueAxis* axis, double minimum, double maximum) {
    const double step = NiceTickStep(maximum - minimum, LinearTicks);
    const int decimals = std::clamp(static_cast<int>(-std::floor(std::log10(step))), 0, 10);
    // Qt Charts lays the ticks out at once on every change: the new range with the old step
    // (or the new step over the old range) could mean thousands of ticks, so the coarser
    // step always goes with the wider range.
    const bool finer = axis->tickType() == QValueAxis::TicksDynamic && step < axis->tickInterval();
    if (finer) {
        axis->setRange(minimum, maximum);
    }
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(std::ceil(minimum / step) * step);
    axis->setTickInterval(step);
    axis->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
    axis->setMinorTickCount(0);
    if (!finer) {
        axis->setRange(minimum, maximum);
    }
}

void Chart::ApplyRange(Axis axis) {
    AxisState& state = State(axis);
    double minimum = state.minimum;
    double maximum = state.maximum;
    if (state.automaticMinimum || state.automaticMaximum) {
        const bool log = axis == Axis::Bottom && logBottom_;
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        for (const Series& s : series_) {
            const bool visible = s.area ? s.fill->isVisible() : s.line->isVisible();
            if (!visible) {
                continue;
            }
            for (const QPointF& p : s.points) {
                double v = axis == Axis::Left ? p.y() : p.x();
                if (log) {
                    if (!(v > 0)) {
                        continue;
                    }
                    v = std::log10(v);
                }
                if (std::isfinite(v)) {
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
            }
            if (s.area && axis == Axis::Left && !s.points.isEmpty()) {
                low = std::min(low, 0.0); // the fill reaches down to 0
                high = std::max(high, 0.0);
            }
        }
        if (low <= high) {
            AxisRange r = AutomaticRange(low, high, state.margin);
            if (log) {
                r = {std::pow(10.0, r.minimum), std::pow(10.0, r.maximum)};
            }
            if (state.automaticMinimum) {
                minimum = r.minimum;
            }
            if (state.automaticMaximum) {
                maximum = r.maximum;
            }
        }
    }
    if (!std::isfinite(minimum) || !std::isfinite(maximum)) {
        minimum = 0;
        maximum = 1;
    }
    if (axis == Axis::Bottom && logBottom_) {
        if (!(minimum > 0)) {
            minimum = 1e-3;
        }
        if (!(maximum > minimum)) {
            maximum = minimum * 10;
        }
        logMinimum_ = minimum;
        logMaximum_ = maximum;
        const double low = std::log10(minimum);
        const double high = std::log10(maximum);
        const double margin = LogEndMargin * (high - low);
        logBottom_->setRange(std::pow(10.0, low - margin), std::pow(10.0, high + margin));
        // The labels, on an axis of the logarithms below the grid's own (whose labels are
        // hidden): one at each decade within the range and one at each end.
        const QStringList old = logLabels_->categoriesLabels();
        for (const QString& label : old) {
            logLabels_->remove(label);
        }
        logLabels_->setRange(low - margin, high + margin);
        logLabels_->setStartValue(low - margin);
        const auto label = [this](double value) {
            logLabels_->append(QString::number(std::pow(10.0, value), 'g', 6), value);
        };
        const double firstDecade = std::ceil(low - 1e-9);
        if (firstDecade - low > 1e-9) {
            label(low);
        }
        for (double decade = firstDecade; decade <= high + 1e-9; decade += 1) {
            label(decade);
        }
        if (high - std::floor(high + 1e-9) > 1e-9) {
            label(high);
        }
        return;
    }
    if (!(maximum > minimum)) {
        maximum = minimum + 1;
    }
    ApplyLinearTicks(axis == Axis::Left ? leftAxis_ : bottomAxis_, minimum, maximum);
}

void Chart::SetAxisTitle(Axis axis, const QString& title) {
    State(axis).title = title;
    // Qt Charts lays titles out as HTML, which would fold a run of blanks into one.
    QString html = title.toHtmlEscaped();
    html.replace(QStringLiteral("  "), QStringLiteral(" &nbsp;"));
    if (axis == Axis::Bottom && logLabels_) {
        logLabels_->setTitleText(html);
        return;
    }
    AxisOf(axis)->setTitleText(html);
}

QString Chart::AxisTitle(Axis axis) const {
    return State(axis).title;
}

void Chart::SetAxisLimits(Axis axis, double minimum, double maximum) {
    AxisState& state = State(axis);
    state.automaticMinimum = false;
    state.automaticMaximum = false;
    state.minimum = minimum;
    state.maximum = maximum;
    ApplyRange(axis);
}

void Chart::SetAxisMinimum(Axis axis, double minimum) {
    State(axis).minimum = minimum;
    ApplyRange(axis);
}

void Chart::SetAxisMaximum(Axis axis, double maximum) {
    State(axis).maximum = maximum;
    ApplyRange(axis);
}

void Chart::SetAxisAutomatic(Axis axis, bool automaticMinimum, bool automaticMaximum) {
    AxisState& state = State(axis);
    state.automaticMinimum = automaticMinimum;
    state.automaticMaximum = automaticMaximum;
    ApplyRange(axis);
}

void Chart::SetAutomaticMargin(Axis axis, double fractionOfSpan) {
    State(axis).margin = fractionOfSpan;
    ApplyRange(axis);
}

bool Chart::IsAxisAutomatic(Axis axis, bool maximum) const {
    const AxisState& state = State(axis);
    return maximum ? state.automaticMaximum : state.automaticMinimum;
}

double Chart::AxisMinimum(Axis axis) {
    Flush();
    if (axis == Axis::Bottom && logBottom_) {
        return logMinimum_;
    }
    return static_cast<QValueAxis*>(AxisOf(axis))->min();
}

double Chart::AxisMaximum(Axis axis) {
    Flush();
    if (axis == Axis::Bottom && logBottom_) {
        return logMaximum_;
    }
    return static_cast<QValueAxis*>(AxisOf(axis))->max();
}

QStringList Chart::BottomLabels() const {
    return logLabels_ ? logLabels_->categoriesLabels() : QStringList();
}

AxisRange Chart::ShownBottomRange() const {
    if (logBottom_) {
        return {logBottom_->min(), logBottom_->max()};
    }
    return {bottomAxis_->min(), bottomAxis_->max()};
}

void Chart::AttachAll(QAbstractAxis* axis) {
    for (Series& s : series_) {
        if (s.area) {
            s.fill->attachAxis(axis);
            s.top->attachAxis(axis);
        } else {
            s.line->attachAxis(axis);
        }
    }
}

void Chart::SetLogarithmicBottom(double minimum, double maximum, int minorTicks) {
    if (!logBottom_) {
        const QString title = bottomAxis_->titleText(); // as laid out, see SetAxisTitle
        logBottom_ = new QLogValueAxis();
        logBottom_->setBase(10);
        // Qt's logarithmic axis labels its decades only (never 50, the last percentage):
        // its labels are hidden and an axis of the logarithms below it carries them.
        logBottom_->setLabelsVisible(false);
        chart()->removeAxis(bottomAxis_);
        delete bottomAxis_;
        bottomAxis_ = nullptr;
        chart()->addAxis(logBottom_, Qt::AlignBottom);
        AttachAll(logBottom_);
        logLabels_ = new QCategoryAxis();
        logLabels_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        logLabels_->setGridLineVisible(false);
        logLabels_->setMinorGridLineVisible(false);
        logLabels_->setLineVisible(false);
        logLabels_->setTitleText(title);
        chart()->addAxis(logLabels_, Qt::AlignBottom);
    }
    logBottom_->setMinorTickCount(minorTicks);
    logBottom_->setGridLineVisible(true);
    logBottom_->setMinorGridLineVisible(true);
    logBottom_->setGridLinePen(QPen(QColor(170, 170, 170), 1, Qt::SolidLine));
    logBottom_->setMinorGridLinePen(QPen(QColor(190, 190, 190), 1, Qt::DashDotLine));
    SetAxisLimits(Axis::Bottom, minimum, maximum);
}

void Chart::SetLeftInverted(bool inverted) {
    leftAxis_->setReverse(inverted);
}

bool Chart::IsLeftInverted() const {
    return leftAxis_->isReverse();
}

void Chart::SetLegendVisible(bool visible) {
    chart()->legend()->setVisible(visible);
}

bool Chart::LegendVisible() const {
    return chart()->legend()->isVisible();
}

void Chart::SetLegendAtBottom() {
    chart()->legend()->setAlignment(Qt::AlignBottom);
}

void Chart::SetBackground(QColor colour) {
    chart()->setBackgroundBrush(colour);
}

QString Chart::SeriesTitle(SeriesId series) const {
    return At(series).title;
}

int Chart::PointCount(SeriesId series) const {
    return static_cast<int>(At(series).points.size());
}

QList<QPointF> Chart::Points(SeriesId series) const {
    return At(series).points;
}

QList<QColor> Chart::PointColours(SeriesId series) const {
    return At(series).colours;
}

void Chart::SetTitle(const QString& title) {
    chart()->setTitle(title);
}

QString Chart::Title() const {
    return chart()->title();
}
