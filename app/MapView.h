#pragma once
// The terrain map of the page "Input Data": the image with the marks of the path's ends and
// its colour key (MapView), in the panel that keeps it square (MapFrame).

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

// What the map image draws over the map: the two ends of the path and the colour key.
struct MapMarks {
    QPoint tx; // pixels of the map image
    QPoint rx;
    QList<QColor> keyColours; // the scale, lowest height first
    QString keyBottom;        // "0 m", "-12 ft"
    QString keyTop;           // "636 m", "2087 ft"
    bool sea = false;         // the map shows the tiles' sea (navy)
    bool noData = false;      // the map shows points without data (black)
};

// The image of the terrain map inside MapPanel: draws its image centred with the TX and RX
// marks and the colour key along its bottom, or the panel's caption "Terrain" while it has
// none. It grows with the window, and says so (Resized) so that the map can be made again
// for its new size (323 x 323 pixels by preference). A stale map is drawn in greys with
// the window's note over it.
class MapView : public QWidget {
    Q_OBJECT
public:
    explicit MapView(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    void SetImage(const QImage& image, const MapMarks& marks = {});
    const QImage& Image() const { return image_; }
    const MapMarks& Marks() const { return marks_; }
    void SetStale(bool stale, const QString& text = QString());
    bool IsStale() const { return stale_; }

signals:
    void Resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage image_;
    MapMarks marks_;
    bool stale_ = false;
    QString staleText_;
};

// The panel that holds the map: it keeps the map image square, as large as the panel
// allows, so that the map is 323 x 323 pixels with the window's default layout and grows
// with the window.
class MapFrame : public QFrame {
    Q_OBJECT
public:
    explicit MapFrame(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    void SetMapImage(QWidget* image);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void PlaceImage();
    QWidget* image_ = nullptr;
};
