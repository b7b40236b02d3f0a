#include "MapView.h"

#include "WindowColours.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {

// The marks of the two ends on the map.
const QColor TxMarkColour(255, 40, 40);
const QColor RxMarkColour(40, 90, 255);

} // namespace

MapView::MapView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(160, 160);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize MapView::sizeHint() const {
    return {323, 323};
}

MapFrame::MapFrame(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame); // paintEvent frames the square image alone
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(162, 162);
}

QSize MapFrame::sizeHint() const {
    return {325, 325};
}

void MapFrame::SetMapImage(QWidget* image) {
    image_ = image;
    PlaceImage();
}

void MapFrame::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    PlaceImage();
}

// A square of the panel's smaller side, less a one-pixel frame, centred horizontally and
// at the top.
void MapFrame::PlaceImage() {
    if (image_ == nullptr) {
        return;
    }
    const int side = std::max(1, std::min(width(), height()) - 2);
    image_->setGeometry((width() - side) / 2, 1, side, side);
}

void MapFrame::paintEvent(QPaintEvent* /*event*/) {
    if (image_ == nullptr) {
        return;
    }
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(image_->geometry().adjusted(-1, -1, 0, 0));
}

void MapView::SetImage(const QImage& image, const MapMarks& marks) {
    image_ = image;
    marks_ = marks;
    update();
}

void MapView::SetStale(bool stale, const QString& text) {
    if (stale != stale_ || text != staleText_) {
        stale_ = stale;
        staleText_ = text;
        update();
    }
}

void MapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit Resized();
}

namespace {

// A text with a light box behind it, so that it reads on any colour of the map.
void BoxedText(QPainter& p, const QRectF& box, const QString& text, const QColor& colour) {
    p.fillRect(box, QColor(255, 255, 255, 215));
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, text);
}

// One end of the path: a ring in the end's colour with its name beside it, kept inside area.
void DrawEnd(QPainter& p, const QPointF& at, const QString& name, const QColor& colour,
             const QRectF& area) {
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(at, 5, 5);
    p.setPen(QPen(colour, 2));
    p.setBrush(colour);
    p.drawEllipse(at, 3, 3);
    const QFontMetricsF fm(p.font());
    const QSizeF size(fm.horizontalAdvance(name) + 6, fm.height() + 2);
    QPointF corner(at.x() + 7, at.y() - size.height() - 3);
    if (corner.x() + size.width() > area.right()) {
        corner.setX(at.x() - 7 - size.width());
    }
    if (corner.y() < area.top()) {
        corner.setY(at.y() + 4);
    }
    BoxedText(p, QRectF(corner, size), name, colour.darker(150));
}

// The colour key along the bottom of the map: the sea and no-data swatches when the map
// shows them, then the height scale from its lowest to its highest height (when it shows
// any height). A stale map's key is grey like the map.
void DrawKey(QPainter& p, const MapMarks& marks, const QRectF& area, bool grey) {
    if (marks.keyColours.isEmpty() && !marks.sea && !marks.noData) {
        return;
    }
    const auto shade = [grey](const QColor& colour) {
        const int g = qGray(colour.rgb());
        return grey ? QColor(g, g, g) : colour;
    };
    const QFontMetricsF fm(p.font());
    const double h = fm.height() + 6;
    const QRectF strip(area.left(), area.bottom() - h, area.width(), h);
    p.fillRect(strip, QColor(255, 255, 255, 215));
    const double baseline = strip.center().y() + (fm.ascent() - fm.descent()) / 2;
    double x = strip.left() + 4;
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    const auto swatch = [&](const QColor& colour, const QString& text) {
        const QRectF box(x, strip.center().y() - 5, 10, 10);
        p.fillRect(box, shade(colour));
        p.drawRect(box);
        x += 13;
        p.drawText(QPointF(x, baseline), text);
        x += fm.horizontalAdvance(text) + 8;
    };
    if (marks.sea) {
        swatch(QColor(0, 0, 128), QStringLiteral("sea"));
    }
    if (marks.noData) {
        swatch(Qt::black, QStringLiteral("no data"));
    }
    if (marks.keyColours.isEmpty()) {
        return;
    }
    p.drawText(QPointF(x, baseline), marks.keyBottom);
    x += fm.horizontalAdvance(marks.keyBottom) + 4;
    const double right = strip.right() - 4 - fm.horizontalAdvance(marks.keyTop);
    const QRectF bar(x, strip.center().y() - 5, std::max(8.0, right - 4 - x), 10);
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    const auto n = marks.keyColours.size();
    for (qsizetype i = 0; i < n; ++i) {
        gradient.setColorAt(n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0,
                            shade(marks.keyColours[i]));
    }
    p.fillRect(bar, gradient);
    p.drawRect(bar);
    p.drawText(QPointF(bar.right() + 4, baseline), marks.keyTop);
}

} // namespace

void MapView::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    if (image_.isNull()) {
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Terrain"));
        return;
    }
    // Made for the widget's size at the last calculation (and made again soon after it
    // changes): centred, and scaled down to fit meanwhile.
    QSize size = image_.size();
    const double factor = std::min({1.0, static_cast<double>(width()) / image_.width(),
                                    static_cast<double>(height()) / image_.height()});
    if (factor < 1) {
        size = QSize(std::max(1, static_cast<int>(image_.width() * factor)),
                     std::max(1, static_cast<int>(image_.height() * factor)));
        p.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    if (stale_) {
        p.drawImage(target, image_.convertToFormat(QImage::Format_Grayscale8));
        p.fillRect(target, QColor(255, 255, 255, 120));
    } else {
        p.drawImage(target, image_);
    }
    const double scale = static_cast<double>(size.width()) / image_.width();
    const auto at = [&](const QPoint& pixel) {
        return QPointF(target.left() + (pixel.x() + 0.5) * scale,
                       target.top() + (pixel.y() + 0.5) * scale);
    };
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(target);
    DrawEnd(p, at(marks_.rx), QStringLiteral("RX"), stale_ ? StaleGrey : RxMarkColour, area);
    DrawEnd(p, at(marks_.tx), QStringLiteral("TX"), stale_ ? StaleGrey : TxMarkColour, area);
    DrawKey(p, marks_, area, stale_);
    if (stale_ && !staleText_.isEmpty()) {
        QFont bold = p.font();
        bold.setBold(true);
        p.setFont(bold);
        const QFontMetricsF fm(bold);
        const QSizeF box(std::min(area.width(), fm.horizontalAdvance(staleText_) + 12),
                         fm.height() + 6);
        BoxedText(p, QRectF(area.center() - QPointF(box.width() / 2, box.height() / 2), box),
                  staleText_, WarningRed);
    }
}
