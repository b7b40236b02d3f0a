#pragma once
// A small charting layer on Qt Charts with just what the window's two charts need: area and
// line series whose points carry colours, axis titles, manual or automatic limits, a
// logarithmic bottom axis with a minor grid, an inverted left axis and a legend.
//
// Points are kept here and handed to Qt Charts in one go once the current event has been
// handled (or when a reader such as AxisMinimum asks), so that a run adding thousands of
// points does not redraw the chart for each one. Automatic limits are ours too: Qt Charts
// has none, so the range of the points of the visible series is taken, widened by a margin.

#include <QChartView>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <vector>

class QAbstractAxis;
class QAreaSeries;
class QCategoryAxis;
class QLineSeries;
class QLogValueAxis;
class QValueAxis;

struct AxisRange {
    double minimum;
    double maximum;
};

class Chart : public QChartView {
    Q_OBJECT
public:
    enum class Axis { Left, Bottom };
    using SeriesId = int;

    // A two-dimensional chart with the title, linear left and bottom axes, a white plot area
    // and no legend.
    explicit Chart(const QString& title, QWidget* parent = nullptr);
    ~Chart() override;
    void SetTitle(const QString& title);
    QString Title() const;

    // An area filled from 0 up to its points in the colour of its points, without division
    // lines, with a line along its top (topLine, topLineWidth pixels). Before any point
    // arrives the fill is `fill`.
    SeriesId AddAreaSeries(const QString& title, QColor fill, QColor topLine, int topLineWidth);
    // A line in the colour of its points (before any point arrives: `colour`), 2 pixels wide.
    SeriesId AddLineSeries(const QString& title, QColor colour, bool inLegend = true);
    // The width in pixels of a line series (2 unless set).
    void SetLineWidth(SeriesId series, double widthPx);
    double LineWidth(SeriesId series) const;
    // The colour the series' line is drawn in: a line's, or the line along an area's top.
    QColor LineColour(SeriesId series);

    // Removes every point of a series.
    void Clear(SeriesId series);
    // Adds a point. When all points of a series share one colour, the line or area is drawn
    // in it; points of differing colours mark each point with its colour.
    void AddPoint(SeriesId series, double x, double y, QColor colour);

    void SetAxisTitle(Axis axis, const QString& title);
    // The two manual limits (the automatic ones of the axis are switched off).
    void SetAxisLimits(Axis axis, double minimum, double maximum);
    void SetAxisMinimum(Axis axis, double minimum);
    void SetAxisMaximum(Axis axis, double maximum);
    // Switches the automatic minimum and maximum of the axis on or off; an automatic limit
    // follows the points of the visible series, widened by `margin` of their span (for an
    // automatic limit of a logarithmic axis, of the span of their logarithms).
    void SetAxisAutomatic(Axis axis, bool automaticMinimum, bool automaticMaximum);
    void SetAutomaticMargin(Axis axis, double fractionOfSpan);

    // Makes the bottom axis logarithmic (base 10) from minimum to maximum, with major grid
    // lines solid and `minorTicks` minor ticks per decade drawn dash-dotted. The labels stand
    // at the decades and at both ends (0.001, 0.01, ..., 10, 50), and the plot reaches
    // LogEndMargin of the decades spanned beyond each end, so that no curve runs along the
    // plot's left or right edge. AxisMinimum and AxisMaximum give the two ends.
    void SetLogarithmicBottom(double minimum, double maximum, int minorTicks);
    static constexpr double LogEndMargin = 0.04;
    // The labels of the logarithmic bottom axis, left to right, and the range the plot shows.
    QStringList BottomLabels() const;
    AxisRange ShownBottomRange() const;
    // Larger values lower down.
    void SetLeftInverted(bool inverted);

    // Results that belong to other inputs: the plot is greyed behind a white veil with the
    // text over it ("Inputs changed: press Calculate"); false shows it plainly again.
    void SetStale(bool stale, const QString& text = QString());
    bool IsStale() const { return stale_; }

    // The legend lists the series that have points (and were added to it).
    void SetLegendVisible(bool visible);
    // The titles of the series the legend lists now.
    QStringList LegendTitles() const;
    void SetLegendAtBottom();
    void SetBackground(QColor colour);

    // Readers (they hand pending points to Qt Charts first).
    int SeriesCount() const { return static_cast<int>(series_.size()); }
    QString SeriesTitle(SeriesId series) const;
    int PointCount(SeriesId series) const;
    QList<QPointF> Points(SeriesId series) const;
    QList<QColor> PointColours(SeriesId series) const;
    QString AxisTitle(Axis axis) const;
    double AxisMinimum(Axis axis);
    double AxisMaximum(Axis axis);
    bool IsAxisAutomatic(Axis axis, bool maximum) const;
    bool IsLeftInverted() const;
    bool IsBottomLogarithmic() const { return logBottom_ != nullptr; }
    bool LegendVisible() const;
    QChart* Plot() const { return chart(); }

    // Hands pending points and automatic limits to Qt Charts now.
    void Flush();

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    struct Series {
        QString title;
        bool area = false;
        bool inLegend = true;
        QColor layoutColour;
        QLineSeries* line = nullptr;  // the line, or the upper edge of the area
        QLineSeries* lower = nullptr; // area only: its lower edge at 0
        QAreaSeries* fill = nullptr;  // area only
        QLineSeries* top = nullptr;   // area only: the line along its top
        QList<QPointF> points;
        QList<QColor> colours;
        bool dirty = false;
    };
    struct AxisState {
        QString title;
        bool automaticMinimum = false;
        bool automaticMaximum = false;
        double margin = 0;
        double minimum = 0;
        double maximum = 1;
    };

    Series& At(SeriesId series);
    const Series& At(SeriesId series) const;
    AxisState& State(Axis axis) { return axis == Axis::Left ? left_ : bottom_; }
    const AxisState& State(Axis axis) const { return axis == Axis::Left ? left_ : bottom_; }
    QAbstractAxis* AxisOf(Axis axis) const;
    void AttachAll(QAbstractAxis* axis);
    void ScheduleFlush();
    void ApplyRange(Axis axis);
    void ApplyLinearTicks(QValueAxis* axis, double minimum, double maximum);

    std::vector<Series> series_;
    QValueAxis* leftAxis_ = nullptr;
    QValueAxis* bottomAxis_ = nullptr;
    QLogValueAxis* logBottom_ = nullptr;
    QCategoryAxis* logLabels_ = nullptr; // the labels of the logarithmic axis
    double logMinimum_ = 0;              // its two labelled ends
    double logMaximum_ = 0;
    AxisState left_;
    AxisState bottom_;
    bool flushScheduled_ = false;
    bool stale_ = false;
    QString staleText_;
};

// The nice tick step (1, 2 or 5 times a power of ten) that cuts span into about `ticks`
// intervals; 1 for a span that is not positive and finite.
double NiceTickStep(double span, int ticks);

// The automatic range of data from low to high, widened by margin × (high - low) at each
// end; a range of no width is widened to low - 1 .. high + 1.
AxisRange AutomaticRange(double low, double high, double margin);
