// The charting layer: tick steps, automatic ranges, limits and the colours of points.

#include "Chart.h"

#include <QAreaSeries>
#include <QChart>
#include <QLineSeries>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ChartScale, NiceTickStep) {
    struct Case {
        double span;
        int ticks;
        double step;
    };
    // span / ticks, then the next of 1, 2, 5, 10 (times a power of ten) (1.5, 3 and 7 the borders).
    const Case cases[] = {
        {335, 6, 50},   // 55.8 -> 5.58 x 10 -> 5 x 10
        {300, 6, 50},   // 50 -> 5 x 10
        {1, 6, 0.2},    // 0.167 -> 1.67 x 0.1 -> 2 x 0.1
        {12, 6, 2},     // 2
        {7, 6, 1},      // 1.17 -> 1
        {1000, 6, 200}, // 166.7 -> 1.67 x 100 -> 2 x 100
        {90, 6, 20},    // 15 -> 1.5 x 10: halfway between 1 and 2 goes to 2 x 10
        {0, 6, 1},      // no span
        {-5, 6, 1},     {std::numeric_limits<double>::quiet_NaN(), 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span);
        EXPECT_DOUBLE_EQ(NiceTickStep(c.span, c.ticks), c.step);
    }
}

TEST(ChartScale, AutomaticRange) {
    struct Case {
        double low, high, margin, min, max;
    };
    const Case cases[] = {
        {100, 200, 0.05, 95, 205}, // 5 % of 100 dB at each end
        {0, 50, 0, 0, 50},
        {5, 5, 0.05, 4, 6}, // no width: one unit each side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low);
        const AxisRange r = AutomaticRange(c.low, c.high, c.margin);
        EXPECT_DOUBLE_EQ(r.minimum, c.min);
        EXPECT_DOUBLE_EQ(r.maximum, c.max);
    }
}

TEST(ChartLimits, AutomaticAndManual) {
    Chart chart("Test");
    const Chart::SeriesId line = chart.AddLineSeries("Loss", Qt::red);
    chart.SetAutomaticMargin(Chart::Axis::Left, 0.05);
    chart.SetAxisLimits(Chart::Axis::Left, 0, 300);
    chart.AddPoint(line, 0.001, 120, Qt::red);
    chart.AddPoint(line, 50, 220, Qt::red);
    // Manual: the points do not move the limits.
    EXPECT_EQ(chart.AxisMinimum(Chart::Axis::Left), 0);
    EXPECT_EQ(chart.AxisMaximum(Chart::Axis::Left), 300);
    // Automatic: 120 .. 220 widened by 5 dB at each end.
    chart.SetAxisAutomatic(Chart::Axis::Left, true, true);
    EXPECT_DOUBLE_EQ(chart.AxisMinimum(Chart::Axis::Left), 115);
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(Chart::Axis::Left), 225);
    // Only the maximum manual again.
    chart.SetAxisAutomatic(Chart::Axis::Left, true, false);
    chart.SetAxisMaximum(Chart::Axis::Left, 400);
    EXPECT_DOUBLE_EQ(chart.AxisMinimum(Chart::Axis::Left), 115);
    EXPECT_EQ(chart.AxisMaximum(Chart::Axis::Left), 400);
    // The points of a cleared series no longer count.
    chart.SetAxisAutomatic(Chart::Axis::Left, true, true);
    chart.Clear(line);
    chart.AddPoint(line, 1, 10, Qt::red);
    chart.AddPoint(line, 2, 30, Qt::red);
    EXPECT_EQ(chart.PointCount(line), 2);
    EXPECT_DOUBLE_EQ(chart.AxisMinimum(Chart::Axis::Left), 9);
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(Chart::Axis::Left), 31);
}

TEST(ChartLimits, AnAreaReachesDownToZero) {
    Chart chart("Profile");
    const Chart::SeriesId terrain = chart.AddAreaSeries("Terrain", Qt::darkYellow, Qt::green, 5);
    chart.SetAxisAutomatic(Chart::Axis::Left, true, true);
    chart.SetAxisAutomatic(Chart::Axis::Bottom, true, true);
    chart.AddPoint(terrain, 0, 120, Qt::darkYellow);
    chart.AddPoint(terrain, 37.5, 310, Qt::darkYellow);
    EXPECT_EQ(chart.AxisMinimum(Chart::Axis::Left), 0);
    EXPECT_EQ(chart.AxisMaximum(Chart::Axis::Left), 310);
    EXPECT_EQ(chart.AxisMinimum(Chart::Axis::Bottom), 0);
    EXPECT_EQ(chart.AxisMaximum(Chart::Axis::Bottom), 37.5);
}

TEST(ChartLimits, LogarithmicBottomAndInvertedLeft) {
    Chart chart("Prediction");
    chart.SetLogarithmicBottom(0.001, 50, 8);
    chart.SetLeftInverted(true);
    const Chart::SeriesId line = chart.AddLineSeries("Total Loss", Qt::magenta);
    chart.AddPoint(line, 0.001, 150, Qt::magenta);
    chart.AddPoint(line, 50, 140, Qt::magenta);
    EXPECT_TRUE(chart.IsBottomLogarithmic());
    EXPECT_TRUE(chart.IsLeftInverted());
    EXPECT_DOUBLE_EQ(chart.AxisMinimum(Chart::Axis::Bottom), 0.001);
    EXPECT_EQ(chart.AxisMaximum(Chart::Axis::Bottom), 50);
    // Labels at the decades and at both ends (Qt's own axis labels decades only, so 50 had
    // none), and a plot that reaches 4 % of the 4.7 decades past each end: 10^(-3 - 0.188)
    // = 0.000648 to 10^(1.699 + 0.188) = 77.1, so no curve runs along the plot's edge.
    EXPECT_EQ(chart.BottomLabels(), QStringList({"0.001", "0.01", "0.1", "1", "10", "50"}));
    const AxisRange shown = chart.ShownBottomRange();
    EXPECT_NEAR(shown.minimum, 0.000648, 0.000001);
    EXPECT_NEAR(shown.maximum, 77.1, 0.1);
}

// The legend lists only what is drawn: a series without points has no entry.
TEST(ChartLegend, ListsTheSeriesThatHavePoints) {
    Chart chart("Prediction");
    const Chart::SeriesId total = chart.AddLineSeries("Total Loss", Qt::magenta);
    const Chart::SeriesId los = chart.AddLineSeries("LOS", QColor(176, 136, 0));
    chart.AddLineSeries("Diffraction", Qt::red);
    chart.AddLineSeries("LOS Line", Qt::black, false);
    chart.SetLegendVisible(true);
    chart.AddPoint(total, 1, 150, Qt::magenta);
    chart.AddPoint(los, 1, 140, QColor(176, 136, 0));
    chart.Flush();
    EXPECT_EQ(chart.LegendTitles(), QStringList({"Total Loss", "LOS"}));
    chart.SetLegendVisible(false);
    EXPECT_TRUE(chart.LegendTitles().isEmpty());
}

TEST(ChartColours, TheLineTakesTheColourOfItsPoints) {
    Chart chart("Colours");
    const Chart::SeriesId los = chart.AddLineSeries("LOS Line", Qt::red, false);
    const Chart::SeriesId terrain =
        chart.AddAreaSeries("Terrain", QColor(128, 64, 0), Qt::green, 5);
    const QColor black(0, 0, 0);
    const QColor silver(192, 192, 192);
    chart.AddPoint(los, 0, 10, black);
    chart.AddPoint(los, 1, 12, black);
    chart.AddPoint(terrain, 0, 5, silver);
    chart.AddPoint(terrain, 1, 7, silver);
    chart.Flush();
    EXPECT_EQ(chart.PointColours(los), QList<QColor>({black, black}));
    QLineSeries* line = nullptr;
    QAreaSeries* area = nullptr;
    for (QAbstractSeries* s : chart.Plot()->series()) {
        if (s->name() == "LOS Line") {
            line = qobject_cast<QLineSeries*>(s);
        }
        if (auto* a = qobject_cast<QAreaSeries*>(s)) {
            area = a;
        }
    }
    ASSERT_NE(line, nullptr);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(line->pen().color(), black);
    EXPECT_FALSE(line->pointsVisible());
    EXPECT_EQ(area->brush().color(), silver);
    EXPECT_EQ(area->pen().style(), Qt::NoPen); // no division lines

    // Points of differing colours are marked one by one.
    chart.AddPoint(los, 2, 14, Qt::blue);
    chart.Flush();
    EXPECT_TRUE(line->pointsVisible());
    EXPECT_EQ(
        line->pointConfiguration(2).value(QXYSeries::PointConfiguration::Color).value<QColor>(),
        QColor(Qt::blue));
}

} // namespace
