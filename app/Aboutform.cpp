#include "Aboutform.h"

#include "morrowen/Version.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace morrowen;

QPixmap AboutPicture(int width, int height) {
    QPixmap picture(width, height);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width;
    const double h = height;

    // Sky fading to white, and a hill between the two sites.
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(196, 214, 255));
    sky.setColorAt(1, Qt::white);
    p.fillRect(QRectF(0, 0, w, h), sky);
    QPainterPath hill;
    hill.moveTo(0, h);
    hill.lineTo(0, h * 0.86);
    hill.cubicTo(w * 0.30, h * 0.80, w * 0.38, h * 0.52, w * 0.52, h * 0.58);
    hill.cubicTo(w * 0.66, h * 0.64, w * 0.72, h * 0.84, w, h * 0.88);
    hill.lineTo(w, h);
    hill.closeSubpath();
    p.fillPath(hill, QColor(128, 64, 0));
    p.setPen(QPen(QColor(0, 200, 0), 2));
    p.drawPath(hill);

    // Two lattice masts with a dish near the top of each.
    const auto mast = [&](double x, double top, bool facingRight) {
        p.setPen(QPen(QColor(60, 60, 60), 1.2));
        const double base = h * 0.87;
        p.drawLine(QPointF(x - 3, base), QPointF(x, top));
        p.drawLine(QPointF(x + 3, base), QPointF(x, top));
        for (double y = top + 5; y < base; y += 5) {
            const double half = 3 * (y - top) / (base - top);
            p.drawLine(QPointF(x - half, y), QPointF(x + half, y));
        }
        p.setBrush(QColor(235, 235, 235));
        p.setPen(QPen(QColor(40, 40, 40), 1));
        const double dx = facingRight ? 3 : -7;
        p.drawEllipse(QRectF(x + dx, top + 1, 4, 9));
    };
    const double leftX = w * 0.12;
    const double rightX = w * 0.88;
    const double leftTop = h * 0.20;
    const double rightTop = h * 0.26;
    mast(leftX, leftTop, true);
    mast(rightX, rightTop, false);

    // The ray and the first Fresnel zone around it.
    const QPointF a(leftX + 6, leftTop + 5);
    const QPointF b(rightX - 6, rightTop + 5);
    QPainterPath zone;
    zone.moveTo(a);
    zone.quadTo(QPointF((a.x() + b.x()) / 2, (a.y() + b.y()) / 2 - h * 0.30), b);
    zone.quadTo(QPointF((a.x() + b.x()) / 2, (a.y() + b.y()) / 2 + h * 0.30), a);
    p.setBrush(QColor(255, 0, 0, 40));
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.drawPath(zone);
    p.setPen(QPen(Qt::black, 1.2));
    p.drawLine(a, b);
    p.end();
    return picture;
}

TAbout::TAbout(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About"));
    setModal(false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    const auto label = [&](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
        return l;
    };
    Label1 = label(QStringLiteral("Morrowen Calculator, version ") +
                   QString::fromLatin1(morrowen::Version));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Image1 = new QLabel(this);
    Image1->setPixmap(AboutPicture(105, 57));
    Image1->setFixedSize(105, 57);
    layout->addWidget(Image1, 0, Qt::AlignHCenter);
    Label2 = label(QStringLiteral("Written by the Morrowen developers"));
    Label3 = label(QStringLiteral("Made by the Morrowen project"));
    Label4 = label(QStringLiteral("Free software under the GNU GPL, version 3 or later"));
    Label4->setWordWrap(true);
    Label5 = label(QStringLiteral("morrowen.example.org"));
    Label5->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label6 = label(QString());
    Label6->setWordWrap(true);
    Label6->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Close = new QPushButton(QStringLiteral("&Close"), this);
    layout->addSpacing(4);
    layout->addWidget(Close, 0, Qt::AlignHCenter);
    connect(Close, &QPushButton::clicked, this, &TAbout::CloseClick);
    setMinimumSize(233, 236);
    resize(minimumSizeHint().expandedTo(QSize(233, 236)));
}

TAbout::~TAbout() = default;

void TAbout::SetTerrainText(const QString& text) {
    Label6->setText(text);
    adjustSize();
}

void TAbout::CloseClick() {
    hide();
}

void TAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QWidget* owner = parentWidget()) {
        const QWidget* mainWindow = owner->window();
        QRect frame = frameGeometry();
        frame.moveCenter(mainWindow->frameGeometry().center());
        move(frame.topLeft());
    }
}
