#pragma once

// GraphPanel: a reusable plotting control. It draws up to ten x/y series with
// automatic axes, ticks, grid, labels and a caption, or alternatively a polar
// diagram, a duct strip or a colour-coded coverage picture, and zooms with the
// mouse. All drawing happens in paintEvent from the state below; setters and
// series operations only store and call update().

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QFontMetrics;
class QPainter;
class QPen;

class GraphPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Grid READ Grid WRITE SetGrid)
    Q_PROPERTY(bool Xauto_tick READ Xauto_tick WRITE SetXAutoTic)
    Q_PROPERTY(bool Xauto_scale READ Xauto_scale WRITE SetXAutoScal)
    Q_PROPERTY(double XMax READ XMax WRITE SetXMax)
    Q_PROPERTY(double XMin READ XMin WRITE SetXMin)
    Q_PROPERTY(double XTick READ XTick WRITE SetDX)
    Q_PROPERTY(QString XLabel READ XLabel WRITE SetXLabel)
    Q_PROPERTY(bool Yauto_tick READ Yauto_tick WRITE SetYAutoTic)
    Q_PROPERTY(bool Yauto_scale READ Yauto_scale WRITE SetYAutoScal)
    Q_PROPERTY(double YMax READ YMax WRITE SetYMax)
    Q_PROPERTY(double YMin READ YMin WRITE SetYMin)
    Q_PROPERTY(double YTick READ YTick WRITE SetDY)
    Q_PROPERTY(QString YLabel READ YLabel WRITE SetYLabel)

public:
    // A value of Missing in any x or y array marks a missing point.
    static constexpr double Missing = -1000000.0;
    static constexpr int MaxGraphs = 10;
    static constexpr int MaxLevels = 235;
    // A coverage cell holding this value (in single precision) has no data.
    static constexpr float NoCoverData = 999.9f;

    // Process-wide hooks, empty at start. PaintHook runs at the end of every
    // paint that drew the plot; CoverHook, when set, replaces CoverGraph after
    // a zoom or reset in coverage mode so the owner can recompute the matrix.
    using Hook = std::function<void()>;
    static Hook PaintHook;
    static Hook CoverHook;

    explicit GraphPanel(QWidget* parent = nullptr);
    ~GraphPanel() override;

    // ---- published properties ----
    QString Caption() const { return caption_; }
    bool Grid() const { return grid_; }
    bool Xauto_tick() const { return xAutoTick_; }
    bool Xauto_scale() const { return xAutoScale_; }
    double XMax() const { return xMax_; }
    double XMin() const { return xMin_; }
    double XTick() const { return xTick_; }
    QString XLabel() const { return xLabel_; }
    bool Yauto_tick() const { return yAutoTick_; }
    bool Yauto_scale() const { return yAutoScale_; }
    double YMax() const { return yMax_; }
    double YMin() const { return yMin_; }
    double YTick() const { return yTick_; }
    QString YLabel() const { return yLabel_; }

    void SetCaption(const QString& value);
    void SetGrid(bool value);
    void SetXAutoTic(bool value);
    void SetXAutoScal(bool value);
    void SetXMax(double value);
    void SetXMin(double value);
    void SetDX(double value);
    void SetXLabel(const QString& value);
    void SetYAutoTic(bool value);
    void SetYAutoScal(bool value);
    void SetYMax(double value);
    void SetYMin(double value);
    void SetDY(double value);
    void SetYLabel(const QString& value);

    // ---- public options and state ----
    bool ShowXAxis = true;
    bool ShowYAxis = true;
    bool ClearBack = true;
    bool NoPaint = false;
    bool InvertX = false;
    bool InvertY = false;
    bool XDependent = false;
    bool XRoundToTick = true;
    bool YRoundToTick = true;
    bool EqualScale = false;
    bool AutoMargins = true;
    int LeftMargin = 10;
    int RightMargin = 10;
    int TopMargin = 10;
    int BottomMargin = 10;
    int FixedTop = 10;
    bool FixedWidth = false;
    bool FixedHeight = false;
    int PlotWidthFix = 0;
    int PlotHeightFix = 0;
    int MinTickSpace = 30;
    int PlotWidth = 0;
    int PlotHeight = 0;
    double XScale = 1.0;
    double YScale = 1.0;
    double XSnap = 1.0;
    double YSnap = 1.0;
    bool ShowLegend = false;
    bool MouseZoom = true;
    bool LockX = false;
    bool LockY = false;

    // Polar diagram: bearings in degrees clockwise from up, radius value - PolarRef,
    // values below PolarMin raised to it.
    bool PolarMode = false;
    bool PolarMirror = false;
    double PolarMin = 0.0;
    double PolarRef = 0.0;

    // Duct strip of series 0 (x against height y).
    bool DuctMode = false;

    // Coverage picture.
    bool CoverMode = false;
    bool Curvature = false;
    double CurveFactor = 0.0; // earth rise in y units per x unit squared
    double MaxBulge = 0.0;    // bulge at mid-range, set by SetScale
    double CoverXMin = 0.0;
    double CoverXMax = 1.0;
    double CoverYMin = 0.0;
    double CoverYMax = 1.0;
    int NumLevels = 5;
    // Thresholds in Levels[1 .. NumLevels]; entries 0 and NumLevels + 1 are sentinels.
    std::array<double, MaxLevels + 2> Levels{};
    bool LevelsDescending = false;
    std::array<std::uint8_t, 250> LevelIndex{}; // palette index of level i, i + 9
    std::array<QRgb, 256> Colors{};             // colour of each palette index
    bool ShowMarker = false;
    double MarkerX = 0.0;
    double MarkerY = 0.0;
    int LegendUnits = 0;
    // Column j of CoverData is the j-th range sample, row k the k-th height from the bottom.
    std::vector<std::vector<float>> CoverData;
    int CoverCols = 0;
    int CoverRows = 0;

    // ---- series ----
    // Pen options and names of the ten slots; they stay with the slot number.
    std::array<int, MaxGraphs> GraphStyle{}; // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
    std::array<int, MaxGraphs> GraphWidth{};
    std::array<QColor, MaxGraphs> GraphColor{};
    std::array<QString, MaxGraphs> GraphName{};
    std::array<bool, MaxGraphs> GraphShow{};

    int NumGraphs() const { return numGraphs_; }
    // Index of the last stored point of slot i (points 0 .. GraphLast).
    int GraphLast(int i) const;
    const std::vector<double>& GraphX(int i) const;
    const std::vector<double>& GraphY(int i) const;

    // style or width -1, or an invalid colour, keep the slot's current value.
    // The control copies x[first .. last] and y[first .. last]; a null array,
    // first < 0 or last < first is refused.
    void AddGraph(const double* x, const double* y, int first, int last, int style = -1,
                  int width = -1, const QColor& colour = QColor());
    void UpdateGraph(int index, const double* x, const double* y, int first, int last,
                     int style = -1, int width = -1, const QColor& colour = QColor());
    void UpdateGraphOnly(int index, const double* x, const double* y, int first, int last);
    void DelGraph(int index);
    void ResetGraph(int index);
    void DelAllGraphs();

    // ---- scaling and mapping ----
    // A round step (1, 2 or 5 times a power of ten) dividing |range| into about
    // count parts; count 0 acts as 1. A zero or non-finite range gives 0 or NaN.
    static double TickMark(double range, int count);
    // The label text of a tick value: printf %g with the given significant digits.
    static QString FormatValue(double value, int digits);
    // The tick values of an axis from lo to hi with the given step: the first
    // at or above lo, the last below hi, with a thousandth of a step of slack
    // at both ends, at most 100, and a value within that slack of zero exactly 0.
    static std::vector<double> AxisTicks(double lo, double hi, double step);

    void SetScale();
    // True when the last SetScale left finite, non-empty ranges and positive ticks.
    bool ScaleUsable() const { return scaleUsable_; }
    int ToGraphX(double x) const;
    int ToGraphY(double y) const;
    double ToDataX(int px) const;
    double ToDataY(int py) const;
    double ToDataYCurv(int px, int py) const;

    // ---- drawing (onto a painter open on this control) ----
    void Paint(); // schedules a full repaint
    void DoAxis(QPainter& p);
    void PlotArray(QPainter& p, const double* x, const double* y, int first, int last, int style,
                   int width, const QColor& colour);
    void DrawLegend(QPainter& p);
    void PlotPolar(QPainter& p);
    // The label of the polar ring at tick value v: v + PolarRef and " dB".
    QString PolarLabel(double v) const;
    void PlotDuctGraph(QPainter& p);

    // The points PlotArray draws: the curve with its crossings of the range edges
    // inserted and every point outside the range marked by y = Missing.
    struct DataPoint {
        double x;
        double y;
    };
    std::vector<DataPoint> ClipToRange(const double* x, const double* y, int first, int last) const;

    // ---- coverage picture ----
    std::vector<std::vector<float>>& AllocateCoverGraph(int cols, int rows);
    void CoverGraph();
    // The 8-bit palette picture built by the last CoverGraph (null before).
    const QImage& CoverImage() const { return coverImage_; }
    // Palette index of a cell value under the current levels.
    int CoverIndex(float value) const;

    // ---- mouse zoom and clipboard ----
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void DblClick();
    void CopyToClip();

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void mouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Slot {
        std::vector<double> x;
        std::vector<double> y;
        int last = 0;
    };

    // The steps of SetScale, in the order it runs them.
    void clampLayoutSettings();
    void coverRanges();
    bool searchRanges();
    bool searchAllPoints(bool wantX, double& lo, double& hi) const;
    bool searchInsideOther(bool wantX, double& lo, double& hi) const;
    bool searchPolarRadius(double& lo, double& hi) const;
    void equalScaleRanges(bool searched);
    void automaticTicks(const QFontMetrics& fm);
    void roundRangesToSteps();
    void snapSteps();
    void margins(const QFontMetrics& fm);
    void plotArea();
    void scales();
    bool scaleFinite() const;

    void storePoints(int slot, const double* x, const double* y, int first, int last);
    void setPen(int slot, int style, int width, const QColor& colour);
    bool rangesUsable() const;
    void drawPanel(QPainter& p);
    void drawFrame(QPainter& p);
    void drawSeriesLegend(QPainter& p);
    void drawCoverPicture(QPainter& p);
    void drawMarker(QPainter& p);
    void drawRubberBand(QPainter& p);
    void buildCoverImage(int cols, int rows);
    int bulgeAt(double x) const;
    QRect bandRect() const;
    QRect stripRect() const;
    void updateBand(const QRect& before);
    void afterZoom();

    QString caption_;
    bool grid_ = false;
    bool xAutoTick_ = false;
    bool xAutoScale_ = false;
    double xMax_ = 1.0;
    double xMin_ = 0.0;
    double xTick_ = 0.1;
    QString xLabel_;
    bool yAutoTick_ = false;
    bool yAutoScale_ = false;
    double yMax_ = 1.0;
    double yMin_ = 0.0;
    double yTick_ = 0.1;
    QString yLabel_;

    std::array<Slot, MaxGraphs> slots_{};
    int numGraphs_ = 0;
    bool scaleUsable_ = false;

    QImage coverImage_;
    int coverShownCols_ = 0;
    int coverShownRows_ = 0;

    enum class Drag { None, Zoom, XStrip, YStrip };
    Drag drag_ = Drag::None;
    bool farSide_ = false;
    QPoint start_;
    QPoint current_;
};
