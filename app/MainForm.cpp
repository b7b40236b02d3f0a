#include "MainForm.h"

#include "Aboutform.h"
#include "Dialogs.h"
#include "ElevationModels.h"
#include "HelpWindow.h"
#include "Numedit.h"
#include "calc/SavedTable.h"
#include "terrain/DataFolders.h"
#include "terrain/Gtopo30.h"
#include "terrain/Mapfunctions.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QValidator>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace morrowen;

namespace {

const QColor Navy(0, 0, 128);
const QColor Blue(0, 0, 255);
// The line along the top of the terrain and the earth bulge: a green that shows on the
// chart's white plot area (lime did not).
const QColor TopLineGreen(0, 150, 0);
const QColor WarningRed(200, 0, 0);
const QColor ChartBackground(232, 236, 255);
// Results that belong to other inputs are written in this grey.
const QColor StaleGrey(150, 150, 150);
// The marks of the two ends on the map.
const QColor TxMarkColour(255, 40, 40);
const QColor RxMarkColour(40, 90, 255);

// Lets every text through, with its letters in upper case; the cursor stays where it was.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& /*pos*/) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

// The label's text colour; a disabled label (a result that belongs to other inputs) is grey.
void SetTextColour(QLabel* label, const QColor& colour) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::Active, QPalette::WindowText, colour);
    pal.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, StaleGrey);
    label->setPalette(pal);
}

QLabel* NewLabel(const QString& text, QWidget* parent, const QColor& colour = QColor()) {
    auto* label = new QLabel(text, parent);
    if (colour.isValid()) {
        SetTextColour(label, colour);
    }
    return label;
}

// The picture of the Calculate button: a dish on a mast sending waves.
QIcon CalculateIcon() {
    QPixmap pixmap(40, 34);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(70, 70, 70), 2));
    p.drawLine(QPointF(9, 33), QPointF(9, 14));
    p.drawLine(QPointF(3, 33), QPointF(15, 33));
    p.setBrush(QColor(220, 220, 220));
    p.setPen(QPen(QColor(40, 40, 40), 1.2));
    QPainterPath dish;
    dish.moveTo(4, 4);
    dish.quadTo(18, 12, 4, 22);
    dish.closeSubpath();
    p.drawPath(dish);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 0, 0), 2));
    for (int r = 0; r < 3; ++r) {
        const double radius = 7 + 6 * r;
        p.drawArc(QRectF(12 - radius, 13 - radius, 2 * radius, 2 * radius), -40 * 16, 80 * 16);
    }
    p.end();
    return QIcon(pixmap);
}

// Wide enough for the field's widest text, whatever the window's size: its limits and
// default as SetValue writes them and, for the general form of 2 or more decimals, the most
// digits it shows (Decimals + 2 significant digits and the separator, "0.00012" and
// "355.25" among them).
int NumericFieldMinimumWidth(const TNumEdit* edit, const NumericField& field) {
    const QChar separator = NumEditDecimalSeparator();
    QStringList texts = {
        FormatNumEditValue(field.max, field.decimals, field.wholeNumber, separator),
        FormatNumEditValue(field.min, field.decimals, field.wholeNumber, separator),
        FormatNumEditValue(field.defaultValue, field.decimals, field.wholeNumber, separator)};
    if (!field.wholeNumber && field.decimals >= 2) {
        texts << QString(field.decimals + 3, u'8') + separator;
    }
    int widest = 0;
    for (const QString& text : texts) {
        widest = std::max(widest, edit->fontMetrics().horizontalAdvance(text));
    }
    QStyleOptionFrame option;
    option.initFrom(edit);
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QMargins margins = edit->textMargins();
    // The line edit's own 2-pixel margin at each end, and a little air.
    return widest + 2 * frame + margins.left() + margins.right() + 2 * 2 + 6;
}

QFrame* NewPanel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(1, 1, 1, 1);
    return panel;
}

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

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QString::fromLatin1(MainFormCaption));
    SaveDialog1 = {QString(), QStringLiteral("profile.dat"), QStringLiteral("dat"),
                   QStringLiteral("path profile (*.dat)")};
    SaveDialog2 = {QString(), QStringLiteral("452.dat"), QStringLiteral("dat"), QString()};
    PageControl = new QTabWidget(this);
    setCentralWidget(PageControl);
    StaleNote = NewLabel(QString::fromLatin1(StaleResultsText), PageControl, WarningRed);
    QFont staleFont = StaleNote->font();
    staleFont.setBold(true);
    StaleNote->setFont(staleFont);
    StaleNote->setContentsMargins(0, 0, 6, 0);
    StaleNote->hide();
    PageControl->setCornerWidget(StaleNote, Qt::TopRightCorner);
    BuildInputPage();
    BuildProfilePage();
    BuildPredictionPage();
    BuildTablePage();
    BuildMenu();
    PageControl->setCurrentWidget(InputPage);

    // The controls that start work by a click take the focus only by Tab: a click on them
    // then leaves the focus in a numeric field, and CheckNumericFields speaks for it,
    // instead of the field's own exit check interrupting the click half-way.
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn1, FlatEarth, Mechanisms, Metric,
                                                      Imperial, DEG, NGR, LOC}) {
        w->setFocusPolicy(Qt::TabFocus);
    }
    resize(QSize(679, 414).expandedTo(sizeHint()));
}

TMainForm::~TMainForm() = default;

void TMainForm::BuildInputPage() {
    InputPage = new QWidget(PageControl);
    PageControl->addTab(InputPage, QStringLiteral("Input Data"));
    auto* grid = new QGridLayout(InputPage);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    BuildLocationsGroup();
    BuildParameterGroups();
    BuildPathDataGroup();
    QHBoxLayout* calculateRow = BuildCalculateRow();
    BuildMapPanel();

    grid->addWidget(GroupBox3, 0, 0);
    grid->addWidget(GroupBox4, 1, 0);
    grid->addWidget(GroupBox1, 0, 1);
    auto* atmosphereColumn = new QVBoxLayout();
    atmosphereColumn->addWidget(GroupBox2);
    BuildMethodInputs(atmosphereColumn);
    grid->addLayout(atmosphereColumn, 1, 1);
    grid->addLayout(calculateRow, 2, 0, 1, 2);
    grid->addWidget(MapPanel, 0, 2, 4, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1); // a taller window gives its room to the map, not the groups
}

// The group "Locations": the two location fields and the three format switches.
void TMainForm::BuildLocationsGroup() {
    GroupBox3 = new QGroupBox(QStringLiteral("Locations"), InputPage);
    auto* locations = new QGridLayout(GroupBox3);
    locations->setVerticalSpacing(3);
    Label2 = NewLabel(QStringLiteral("&TX Location"), GroupBox3);
    StartLoc = new QLineEdit(QStringLiteral("STARTLOC"), GroupBox3);
    StartLoc->setToolTip(QStringLiteral("Enter the start location in the format selected below"));
    Label3 = NewLabel(QStringLiteral("&RX Location"), GroupBox3);
    EndLoc = new QLineEdit(QStringLiteral("ENDLOC"), GroupBox3);
    EndLoc->setToolTip(QStringLiteral("Enter the end location in the format selected below"));
    for (QLineEdit* e : {StartLoc, EndLoc}) {
        e->setValidator(new UpperCaseValidator(e));
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("SU5500088000MM")));
    }
    Label2->setBuddy(StartLoc);
    Label3->setBuddy(EndLoc);
    DEG = new QRadioButton(QStringLiteral("&Degrees Lat Long"), GroupBox3);
    DEG->setToolTip(QStringLiteral("Selects Lat Long Format"));
    NGR = new QRadioButton(QStringLiteral("UK &NGR"), GroupBox3);
    NGR->setToolTip(QStringLiteral("Selects UK OSGB Format"));
    LOC = new QRadioButton(QStringLiteral("&Locator"), GroupBox3);
    LOC->setToolTip(QStringLiteral("Selects Maidenhead Locator format"));
    DEG->setChecked(true);
    formatGroup_ = new QButtonGroup(this);
    for (QRadioButton* b : {DEG, NGR, LOC}) {
        formatGroup_->addButton(b);
    }
    locations->addWidget(Label2, 0, 0);
    locations->addWidget(StartLoc, 0, 1);
    locations->addWidget(Label3, 1, 0);
    locations->addWidget(EndLoc, 1, 1);
    locations->addWidget(DEG, 2, 0, 1, 2);
    locations->addWidget(NGR, 3, 0, 1, 2);
    locations->addWidget(LOC, 4, 0, 1, 2);
    locations->setRowStretch(5, 1);
    connect(StartLoc, &QLineEdit::textChanged, this, [this] { StartLocChange(); });
    connect(EndLoc, &QLineEdit::textChanged, this, [this] { EndLocChange(); });
    // Enter in a location field calculates.
    connect(StartLoc, &QLineEdit::returnPressed, this, [this] { BitBtn1Click(); });
    connect(EndLoc, &QLineEdit::returnPressed, this, [this] { BitBtn1Click(); });
    connect(DEG, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            DEGClick();
        }
    });
    connect(NGR, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            NGRClick();
        }
    });
    connect(LOC, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            LOCClick();
        }
    });
}

// The groups "Radio Parameters" and "Atmospheric Parameters": the numeric fields, set up from
// NumericFields (the k-factor's field goes to the page "Profile").
void TMainForm::BuildParameterGroups() {
    GroupBox1 = new QGroupBox(QStringLiteral("Radio Parameters"), InputPage);
    auto* radio = new QGridLayout(GroupBox1);
    radio->setVerticalSpacing(3);
    GroupBox2 = new QGroupBox(QStringLiteral("Atmospheric Parameters"), InputPage);
    auto* atmosphere = new QGridLayout(GroupBox2);
    atmosphere->setVerticalSpacing(3);
    std::array<QLabel*, NumericFields.size()> labels{};
    int radioRows = 0;
    int atmosphereRows = 0;
    for (std::size_t i = 0; i < NumericFields.size(); ++i) {
        const NumericField& f = NumericFields[i];
        const QString control = QString::fromLatin1(f.control);
        auto* edit = new TNumEdit(InputPage);
        edit->setObjectName(control);
        edit->SetDecimals(f.decimals);
        edit->SetMinValue(f.min);
        edit->SetMaxValue(f.max);
        edit->SetEditType(f.wholeNumber);
        edit->SetValue(f.defaultValue);
        edit->setToolTip(QString::fromUtf8(f.hint));
        edit->setMinimumWidth(NumericFieldMinimumWidth(edit, f));
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateStale(); });
        numericEdits_[i] = edit;
        labels[i] = NewLabel(QString::fromUtf8(f.label), InputPage);
        labels[i]->setBuddy(edit);
        // The k-factor sits on the page "Profile", next to the chart it bends (placed there
        // by BuildProfilePage).
        if (control == QLatin1String("N_O") || control == QLatin1String("WVD")) {
            atmosphere->addWidget(labels[i], atmosphereRows, 0);
            atmosphere->addWidget(edit, atmosphereRows++, 1);
        } else if (control != QLatin1String("Kfact")) {
            radio->addWidget(labels[i], radioRows, 0);
            radio->addWidget(edit, radioRows++, 1);
        }
    }
    radio->setRowStretch(radioRows, 1);
    atmosphere->setRowStretch(atmosphereRows, 1);
    const auto field = [&](const char* name, QLabel*& label) {
        for (std::size_t i = 0; i < NumericFields.size(); ++i) {
            if (QLatin1String(NumericFields[i].control) == QLatin1String(name)) {
                label = labels[i];
                return numericEdits_[i];
            }
        }
        throw std::logic_error(std::string("no numeric field ") + name);
    };
    FREQ = field("FREQ", Label9);
    TX_G = field("TX_G", Label7);
    RX_G = field("RX_G", Label8);
    TX_H = field("TX_H", Label5);
    RX_H = field("RX_H", Label6);
    N_O = field("N_O", Label11);
    WVD = field("WVD", Label12);
    Kfact = field("Kfact", Label1);
}

// The group "Path Data": path type, length and bearings, the two heights, the gas loss and
// the terrain's notes.
void TMainForm::BuildPathDataGroup() {
    GroupBox4 = new QGroupBox(QStringLiteral("Path Data"), InputPage);
    auto* pathData = new QVBoxLayout(GroupBox4);
    pathData->setSpacing(2);
    PTYPE = NewLabel(QStringLiteral("Path Type"), GroupBox4, Navy);
    PathLength = NewLabel(QStringLiteral("Path Length"), GroupBox4, Navy);
    StartHeight = NewLabel(QStringLiteral("TX ASL"), GroupBox4, Navy);
    EndHeight = NewLabel(QStringLiteral("RX ASL"), GroupBox4, Navy);
    GasLoss = NewLabel(QStringLiteral("Gas Loss"), GroupBox4, Navy);
    // Always in the layout, empty while there is nothing to say, so that the window keeps
    // its size when the warning comes and goes.
    TerrainNote = NewLabel(QString(), GroupBox4, WarningRed);
    TerrainSources = NewLabel(QString(), GroupBox4, Navy);
    // Wide enough for the usual summary; longer texts (an end at sea, in grid references)
    // wrap instead of pushing the columns about.
    GroupBox4->setMinimumWidth(std::max(PathLength->fontMetrics().horizontalAdvance(
                                            QStringLiteral("DX = 1234.5 km  az = 360/360 deg")),
                                        PathLength->fontMetrics().horizontalAdvance(QStringLiteral(
                                            "No terrain data for 100 % of the path"))) +
                               30);
    for (QLabel* l :
         {PTYPE, PathLength, StartHeight, EndHeight, GasLoss, TerrainNote, TerrainSources}) {
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setWordWrap(true);
        pathData->addWidget(l);
    }
    pathData->addStretch(1);
}

// Calculate and the median path loss beside it.
QHBoxLayout* TMainForm::BuildCalculateRow() {
    BitBtn1 = new QToolButton(InputPage);
    BitBtn1->setText(QStringLiteral("&Calculate"));
    BitBtn1->setIcon(CalculateIcon());
    BitBtn1->setIconSize(QSize(40, 34));
    BitBtn1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    BitBtn1->setToolTip(QStringLiteral("Calculate the path loss"));
    BitBtn1->setFixedSize(121, 81);
    QFont buttonFont = BitBtn1->font();
    buttonFont.setBold(true);
    BitBtn1->setFont(buttonFont);
    connect(BitBtn1, &QToolButton::clicked, this, [this] { BitBtn1Click(); });
    Label13 = NewLabel(QStringLiteral("Median Path Loss"), InputPage, Blue);
    Label13->setAlignment(Qt::AlignCenter);
    MPL = NewLabel(QStringLiteral("------ dB"), InputPage, Blue);
    MPL->setToolTip(
        QStringLiteral("Calulated \"flat band\" path loss assuming 1 dB NF and 1 Watt"));
    QFont mplFont = MPL->font();
    mplFont.setBold(true);
    mplFont.setPixelSize(16);
    MPL->setFont(mplFont);
    MPL->setAlignment(Qt::AlignCenter);
    MPL->setMargin(2);
    MPL->setMinimumWidth(QFontMetrics(mplFont).horizontalAdvance(QStringLiteral("-888.8 dB")) + 16);
    auto* result = new QVBoxLayout();
    result->addStretch(1);
    result->addWidget(Label13, 0, Qt::AlignHCenter);
    result->addWidget(MPL, 0, Qt::AlignHCenter);
    result->addStretch(1);
    auto* calculateRow = new QHBoxLayout();
    calculateRow->addWidget(BitBtn1);
    calculateRow->addSpacing(8);
    calculateRow->addLayout(result, 1);
    return calculateRow;
}

// The terrain map: the panel's caption shows until the first map arrives.
void TMainForm::BuildMapPanel() {
    MapPanel = new MapFrame(InputPage);
    MapImage = new MapView(MapPanel);
    MapImage->setToolTip(QStringLiteral("Terrain height map"));
    MapPanel->SetMapImage(MapImage);
    connect(MapImage, &MapView::Resized, this, [this] { MapResized(); });
}

void TMainForm::BuildProfilePage() {
    ProfilePage = new QWidget(PageControl);
    PageControl->addTab(ProfilePage, QStringLiteral("Profile"));
    auto* page = new QVBoxLayout(ProfilePage);
    page->setContentsMargins(6, 6, 6, 6);
    Panel1 = NewPanel(ProfilePage);
    Chart1 = new Chart(QStringLiteral("Path Profile"), Panel1);
    Panel1->layout()->addWidget(Chart1);
    Panel1->setMinimumSize(300, 150);
    page->addWidget(Panel1, 1);

    Chart1->SetBackground(ChartBackground);
    Chart1->SetAxisTitle(Chart::Axis::Bottom, QStringLiteral("Range"));
    Chart1->SetAxisTitle(Chart::Axis::Left, QStringLiteral("Height"));
    Chart1->SetAxisAutomatic(Chart::Axis::Bottom, true, true);
    // The profile's ends stand a little way in from the plot's edges.
    Chart1->SetAutomaticMargin(Chart::Axis::Bottom, 0.02);
    Chart1->SetAxisLimits(Chart::Axis::Left, 459, 794);
    Series1 = Chart1->AddAreaSeries(QStringLiteral("Terrain"), QColor(128, 64, 0), TopLineGreen, 5);
    Series2 =
        Chart1->AddAreaSeries(QStringLiteral("Earth Bulge"), QColor(128, 0, 0), TopLineGreen, 2);
    Series8 = Chart1->AddLineSeries(QStringLiteral("LOS Line"), QColor(255, 0, 0), false);
    Series9 = Chart1->AddLineSeries(QStringLiteral("Lower Fresnel"), QColor(0, 128, 0));
    Series10 = Chart1->AddLineSeries(QStringLiteral("Upper Fresnel"), QColor(255, 255, 0));
    Chart1->SetLegendVisible(false);

    auto* controls = new QHBoxLayout();
    FlatEarth = new QCheckBox(QStringLiteral("&Flat earth plot"), ProfilePage);
    FlatEarth->setLayoutDirection(Qt::RightToLeft); // the caption left of the box
    FlatEarth->setToolTip(QStringLiteral("Shows profile ignoring earth curvature"));
    Metric = new QRadioButton(QStringLiteral("m&etric plot"), ProfilePage);
    Imperial = new QRadioButton(QStringLiteral("&imperial plot"), ProfilePage);
    Metric->setChecked(true);
    unitGroup_ = new QButtonGroup(this);
    unitGroup_->addButton(Metric);
    unitGroup_->addButton(Imperial);
    controls->addWidget(FlatEarth);
    controls->addSpacing(24);
    controls->addWidget(Metric);
    controls->addWidget(Imperial);
    controls->addSpacing(24);
    Label1->setText(QStringLiteral("&K Factor"));
    controls->addWidget(Label1);
    controls->addWidget(Kfact);
    controls->addStretch(1);
    page->addLayout(controls);
    connect(Kfact, &TNumEdit::exitAccepted, this, [this] { KfactChange(); });
    connect(FlatEarth, &QCheckBox::toggled, this, [this] { FlatEarthClick(); });
    for (QRadioButton* b : {Metric, Imperial}) {
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on) {
                MetricClick();
            }
        });
    }
}

void TMainForm::BuildPredictionPage() {
    PredictionPage = new QWidget(PageControl);
    PageControl->addTab(PredictionPage, QStringLiteral("Prediction"));
    auto* page = new QVBoxLayout(PredictionPage);
    page->setContentsMargins(6, 6, 6, 6);
    Panel2 = NewPanel(PredictionPage);
    Chart2 = new Chart(QStringLiteral("Path Prediction"), Panel2);
    Chart2->setToolTip(QStringLiteral("Predicted path loss against probability"));
    Panel2->layout()->addWidget(Chart2);
    Panel2->setMinimumSize(300, 150);
    page->addWidget(Panel2, 1);

    Chart2->SetBackground(ChartBackground);
    Chart2->SetLogarithmicBottom(0.001, 50, 8);
    Chart2->SetAxisTitle(Chart::Axis::Bottom, QStringLiteral("Probability  Loss Not Exceeded (%)"));
    Chart2->SetAxisTitle(Chart::Axis::Left, QStringLiteral("Loss (dB)"));
    Chart2->SetLeftInverted(true);
    Chart2->SetAutomaticMargin(Chart::Axis::Left, 0.05);
    Chart2->SetAxisLimits(Chart::Axis::Left, 0, 300);
    Chart2->SetLegendAtBottom();
    Series3 = Chart2->AddLineSeries(QStringLiteral("Total Loss"), QColor(128, 0, 64));
    Series4 = Chart2->AddLineSeries(QStringLiteral("LOS"), QColor(176, 136, 0));
    Series5 = Chart2->AddLineSeries(QStringLiteral("Diffraction"), QColor(255, 0, 0));
    Series6 = Chart2->AddLineSeries(QStringLiteral("Troposcatter"), QColor(0, 128, 64));
    Series7 = Chart2->AddLineSeries(QStringLiteral("Ducting"), QColor(0, 0, 255));
    // The total follows the mechanism that dominates at each percentage and is drawn first:
    // wider than the mechanisms' lines, it still shows on either side of the one it follows.
    Chart2->SetLineWidth(Series3, 5);
    Chart2->SetLegendVisible(false);

    auto* controls = new QHBoxLayout();
    Mechanisms = new QCheckBox(QStringLiteral("Show &Mechanisms"), PredictionPage);
    Mechanisms->setLayoutDirection(Qt::RightToLeft);
    Mechanisms->setToolTip(
        QStringLiteral("Shows the path loss for each contributing clear air mechanism"));
    PathType = NewLabel(QStringLiteral("Path Type"), PredictionPage, Navy);
    QFont bold = PathType->font();
    bold.setBold(true);
    PathType->setFont(bold);
    controls->addWidget(Mechanisms);
    controls->addSpacing(24);
    controls->addWidget(PathType, 1);
    page->addLayout(controls);
    connect(Mechanisms, &QCheckBox::toggled, this, [this] { MechanismsClick(); });
}

void TMainForm::BuildTablePage() {
    TablePage = new QWidget(PageControl);
    PageControl->addTab(TablePage, QStringLiteral("Tabulated Data"));
    auto* grid = new QGridLayout(TablePage);
    grid->setContentsMargins(6, 6, 6, 6);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    Label4 = NewLabel(QStringLiteral("Profile Data (double click to save)"), TablePage);
    Profile = new QListWidget(TablePage);
    Profile->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Label10 = NewLabel(QStringLiteral("452 Data (double click to save)"), TablePage);
    PredictionList = new QListWidget(TablePage);
    for (QListWidget* list : {Profile, PredictionList}) {
        // The tables line their columns up with blanks: a fixed-pitch font keeps them
        // aligned.
        list->setFont(fixed);
        list->setUniformItemSizes(true);
        list->viewport()->installEventFilter(this);
    }
    Profile->setMinimumWidth(200);
    PredictionList->setMinimumWidth(300);
    grid->addWidget(Label4, 0, 0);
    grid->addWidget(Profile, 1, 0);
    grid->addWidget(Label10, 0, 1);
    grid->addWidget(PredictionList, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);
}

void TMainForm::BuildMenu() {
    // The two commands sit at the right-hand end of the bar, "Help" outermost.
    QMenuBar* bar = menuBar();
    bar->setLayoutDirection(Qt::RightToLeft);
    Help1 = bar->addAction(QStringLiteral("&Help"));
    Help1->setShortcut(QKeySequence(Qt::Key_F1));
    Help1->setShortcutContext(Qt::WindowShortcut);
    About1 = bar->addAction(QStringLiteral("&About"));
    connect(Help1, &QAction::triggered, this, [this] { Help1Click(); });
    connect(About1, &QAction::triggered, this, [this] { About1Click(); });
    ElevationModels1 = bar->addAction(QStringLiteral("Ele&vation models..."));
    connect(ElevationModels1, &QAction::triggered, this, [this] {
        morrowen::ElevationModelsDialog dialog(this);
        dialog.exec();
    });
}

void TMainForm::SetLabelBackground(QLabel* label, const QColor& colour) {
    QPalette pal = label->palette();
    if (colour.isValid()) {
        pal.setColor(QPalette::Window, colour);
    } else {
        pal.setColor(QPalette::Window,
                     label->parentWidget()
                         ? label->parentWidget()->palette().color(QPalette::Window)
                         : QApplication::palette().color(QPalette::Window));
    }
    label->setPalette(pal);
    label->setAutoFillBackground(colour.isValid());
}

CalcInputs TMainForm::ReadInputs() const {
    CalcInputs inputs;
    inputs.startText = StartLoc->text().toStdString();
    inputs.endText = EndLoc->text().toStdString();
    inputs.locationFormat = LocationFormatFromButtons(NGR->isChecked(), DEG->isChecked());
    for (std::size_t i = 0; i < NumericFields.size(); ++i) {
        inputs.*(NumericFields[i].member) = numericEdits_[i]->TextValue().value_or(0.0);
    }
    inputs.metric = Metric->isChecked();
    inputs.flatEarth = FlatEarth->isChecked();
    inputs.showMechanisms = Mechanisms->isChecked();
    ReadMethodInputs(inputs);
    return inputs;
}

bool TMainForm::CheckNumericFields() {
    for (TNumEdit* edit : CheckedEdits()) {
        if (edit->CheckValue()) {
            continue;
        }
        {
            // Another field that loses the focus to the page change says nothing.
            const TNumEditExitCheckPause pause;
            for (int i = 0; i < PageControl->count(); ++i) {
                if (PageControl->widget(i)->isAncestorOf(edit)) {
                    PageControl->setCurrentIndex(i);
                }
            }
        }
        edit->ShowCheckFailure();
        return false;
    }
    return true;
}

void TMainForm::RunCalculate() {
    // A refused calculation leaves no results of earlier inputs beside the field's message.
    const std::vector<TNumEdit*> edits = CheckedEdits();
    const bool allPass = std::all_of(edits.begin(), edits.end(),
                                     [](const TNumEdit* edit) { return edit->CheckValue(); });
    if (!allPass) {
        ClearProfile();
        ClearMap();
        ClearPrediction();
        shownInputs_.reset();
        UpdateStale();
    }
    if (CheckNumericFields()) {
        Calculate(ReadInputs());
    }
}

void TMainForm::Calculate(const CalcInputs& inputs) {
    CalcRequest request;
    request.inputs = inputs;
    request.mapWidth = MapImage->width();
    request.mapHeight = MapImage->height();
    // The tiles and the user's elevation models, looked at afresh for each run.
    QString problem;
    request.terrain = morrowen::WindowTerrain(true, problem);
    if (!problem.isEmpty()) {
        ShowMessage(this, problem + QStringLiteral(" The terrain tiles serve alone."));
    }
    const morrowen::ElevationSource* models = request.terrain->Elevation();
    modelsInUse_ = models != nullptr && !models->Rasters().empty();
    ShowResult(Run(request), inputs);
}

CalcResult TMainForm::Run(const CalcRequest& request) {
    return RunCalculation(request);
}

void TMainForm::ShowResult(const CalcResult& result, const CalcInputs& inputs) {
    std::optional<QString> message;
    if (!result.profile) {
        // An invalid location or input, TX = RX, or a tile header that cannot be read: no
        // stage ran, so nothing of an earlier run may stay beside these inputs. (An invalid
        // location has no message: its height label already names the field.)
        ClearProfile();
        ClearMap();
        ClearPrediction();
        shownInputs_.reset();
        if (result.message) {
            message = QString::fromStdString(*result.message);
        }
    } else {
        ShowProfileStage(*result.profile);
        shownInputs_ = inputs;
        if (result.end == RunEnd::RasterProblem) {
            ClearMap();
            ClearPrediction();
            message = QString::fromStdString(result.message.value_or(RasterProblemText));
        } else {
            const bool drawn =
                result.map && result.map->status == MapStatus::Drawn && ShowMapStage(*result.map);
            if (!drawn) {
                ClearMap();
                message = QString::fromLatin1(BitmapProblemText);
            }
            if (result.prediction) {
                ShowPredictionStage(*result.prediction);
                Chart2->SetTitle(result.p452_18 ? QStringLiteral("Path Prediction (ITU-R P.452-18)")
                                                : QStringLiteral("Path Prediction"));
            } else {
                ClearPrediction();
            }
        }
    }
    UpdateStale();
    if (message) {
        ShowMessage(this, *message);
    }
}

void TMainForm::ClearProfile() {
    Profile->clear();
    for (Chart::SeriesId id : {Series1, Series2, Series8, Series9, Series10}) {
        Chart1->Clear(id);
    }
    ShowTerrainNote({});
    TerrainSources->clear();
}

void TMainForm::ClearMap() {
    MapBitmap = QImage();
    MapImage->SetImage(QImage());
}

void TMainForm::ClearPrediction() {
    MPL->setText(QString::fromLatin1(NoMedianLossText));
    mplColour_ = QColor();
    SetLabelBackground(MPL, QColor());
    Chart2->SetLegendVisible(false);
    for (Chart::SeriesId id : {Series3, Series4, Series5, Series6, Series7}) {
        Chart2->Clear(id);
    }
    PredictionList->clear();
    PathType->setText(QStringLiteral("Path Type"));
    PTYPE->setText(QStringLiteral("Path Type"));
    GasLoss->setText(QStringLiteral("Gas Loss"));
}

void TMainForm::ShowTerrainNote(const std::string& text) {
    TerrainNote->setText(QString::fromStdString(text));
}

void TMainForm::UpdateStale() {
    if (StaleNote == nullptr || PredictionList == nullptr) {
        return; // still being built
    }
    stale_ = shownInputs_.has_value() && !(ReadInputs() == *shownInputs_);
    StaleNote->setVisible(stale_);
    for (QLabel* label : {MPL, PTYPE, GasLoss, PathType, TerrainNote}) {
        label->setEnabled(!stale_);
    }
    SetLabelBackground(MPL, stale_ ? QColor() : mplColour_);
    const QString note = QString::fromLatin1(StaleResultsText);
    Chart1->SetStale(stale_, note);
    Chart2->SetStale(stale_, note);
    MapImage->SetStale(stale_, note);
    for (QListWidget* list : {Profile, PredictionList}) {
        QPalette pal = list->palette();
        pal.setColor(QPalette::Text,
                     stale_ ? StaleGrey : QApplication::palette(list).color(QPalette::Text));
        list->setPalette(pal);
    }
}

void TMainForm::Redraw(bool calculateWithoutResults) {
    if (!shownInputs_) {
        if (calculateWithoutResults) {
            RunCalculate();
        } else {
            UpdateStale();
        }
        return;
    }
    // The shown results' own inputs with the drawing settings of the controls; the other
    // inputs wait for Calculate (the results stay greyed while they differ).
    CalcInputs redraw = *shownInputs_;
    const CalcInputs now = ReadInputs();
    redraw.metric = now.metric;
    redraw.flatEarth = now.flatEarth;
    redraw.showMechanisms = now.showMechanisms;
    if (Kfact->CheckValue()) {
        redraw.kFactor = now.kFactor;
    }
    if (redraw == *shownInputs_) {
        UpdateStale();
        return;
    }
    Calculate(redraw);
}

void TMainForm::KfactChange() {
    Redraw(false);
}

void TMainForm::MapResized() {
    // Once the resizing has settled (a drag sends many sizes), the map is made for the last.
    if (!mapRedrawPending_) {
        mapRedrawPending_ = true;
        QTimer::singleShot(150, this, [this] { RedrawMap(); });
    }
}

void TMainForm::RedrawMap() {
    mapRedrawPending_ = false;
    if (!shownInputs_ || MapImage->Image().isNull() ||
        MapImage->Image().size() == MapImage->size()) {
        return;
    }
    const CLocator start = MakeStartLocation(*shownInputs_);
    const CLocator end = MakeEndLocation(*shownInputs_);
    if (!start.IsValid() || !end.IsValid()) {
        return;
    }
    try {
        const MapStage stage = MakeMapStage(start, end, MapImage->width(), MapImage->height(),
                                            shownInputs_->metric, ".");
        if (stage.status != MapStatus::Drawn || !ShowMapStage(stage)) {
            ClearMap();
        }
    } catch (const TileHeaderError&) {
        ClearMap(); // the next Calculate names the header
    }
}

namespace {

QColor ToColour(const Rgb& c) {
    return {c.red, c.green, c.blue};
}

QStringList ToLines(const std::vector<std::string>& lines) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) {
        list.append(QString::fromStdString(line));
    }
    return list;
}

void FillSeries(Chart* chart, Chart::SeriesId id, const ChartSeries& series) {
    for (const ChartPoint& p : series.points) {
        chart->AddPoint(id, p.x, p.y, ToColour(p.colour));
    }
}

} // namespace

void TMainForm::ShowProfileStage(const ProfileStage& stage) {
    const std::array<Chart::SeriesId, 5> ids = {Series1, Series2, Series8, Series9, Series10};
    Profile->clear();
    for (Chart::SeriesId id : ids) {
        Chart1->Clear(id);
    }
    Profile->addItems(ToLines(stage.tableLines));
    ShowTerrainNote(stage.terrainWarning);
    TerrainSources->setText(modelsInUse_ ? morrowen::ServedSourcesText(true, stage.terrain.sources)
                                         : QString());
    Chart1->SetAxisAutomatic(Chart::Axis::Left, false, false);
    Chart1->SetAxisTitle(Chart::Axis::Left, QString::fromStdString(stage.leftAxisTitle));
    Chart1->SetAxisMinimum(Chart::Axis::Left, stage.leftAxisMin);
    Chart1->SetAxisMaximum(Chart::Axis::Left, stage.leftAxisMax);
    Chart1->SetAxisTitle(Chart::Axis::Bottom, QString::fromStdString(stage.bottomAxisTitle));
    for (std::size_t s = 0; s < ids.size(); ++s) {
        FillSeries(Chart1, ids[s], stage.series[s]);
    }
}

bool TMainForm::ShowMapStage(const MapStage& stage) {
    const int width = stage.window.width;
    const int height = stage.window.height;
    if (width <= 0 || height <= 0 ||
        stage.pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return false;
    }
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        return false; // no memory for the picture
    }
    // The painted map's 0xRRGGBB is the picture's pixel format without its opaque alpha.
    const std::uint32_t* pixel = stage.pixels.data();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x, ++pixel) {
            line[x] = 0xFF000000u | *pixel;
        }
    }
    MapMarks marks;
    marks.tx = QPoint(stage.txX, stage.txY);
    marks.rx = QPoint(stage.rxX, stage.rxY);
    for (const Rgb& colour : stage.keyColours) {
        marks.keyColours.append(ToColour(colour));
    }
    marks.keyBottom = QString::fromStdString(stage.keyBottomText);
    marks.keyTop = QString::fromStdString(stage.keyTopText);
    marks.sea = stage.hasSea;
    marks.noData = stage.hasNoData;
    MapBitmap = image;
    MapImage->SetImage(image, marks);
    return true;
}

void TMainForm::ShowPredictionStage(const PredictionStage& stage) {
    MPL->setText(QString::fromStdString(stage.medianLossText));
    mplColour_ = stage.medianLossColour ? ToColour(*stage.medianLossColour) : QColor();
    SetLabelBackground(MPL, mplColour_);

    const std::array<Chart::SeriesId, 5> ids = {Series3, Series4, Series5, Series6, Series7};
    Chart2->SetAxisAutomatic(Chart::Axis::Left, true, true);
    Chart2->SetLegendVisible(false);
    for (Chart::SeriesId id : ids) {
        Chart2->Clear(id);
    }
    PredictionList->clear();
    for (std::size_t s = 0; s < ids.size(); ++s) {
        FillSeries(Chart2, ids[s], stage.series[s]);
    }
    Chart2->SetLegendVisible(stage.legendVisible);
    PredictionList->addItems(ToLines(stage.tableLines));

    PathType->setText(QString::fromStdString(stage.pathTypeText));
    if (stage.pathTypeShortText) {
        PTYPE->setText(QString::fromStdString(*stage.pathTypeShortText));
    }
    GasLoss->setText(QString::fromStdString(stage.gasLossText));
}

namespace {

void ShowHeight(QLabel* label, const HeightFeedback& feedback) {
    label->setText(QString::fromStdString(feedback.text));
    // A tile whose header cannot be read shows as "no height"; the sentence says why. The
    // next Calculate shows it in a message box.
    label->setToolTip(QString::fromStdString(feedback.error));
}

} // namespace

void TMainForm::StartLocChange() {
    QString ignored; // said by the next Calculate
    const HeightFeedback feedback =
        StartHeightFeedback(ReadInputs(), morrowen::WindowTerrain(false, ignored));
    ShowHeight(StartHeight, feedback);
    if (feedback.locationValid) {
        UpdatePathLength();
    }
    UpdateStale();
}

void TMainForm::EndLocChange() {
    QString ignored; // said by the next Calculate
    const HeightFeedback feedback =
        EndHeightFeedback(ReadInputs(), morrowen::WindowTerrain(false, ignored));
    ShowHeight(EndHeight, feedback);
    if (feedback.locationValid) {
        UpdatePathLength();
    }
    UpdateStale();
}

void TMainForm::UpdatePathLength() {
    if (const std::optional<PathSummary> summary = ComputePathSummary(ReadInputs())) {
        PathLength->setText(QString::fromStdString(summary->text));
    }
}

void TMainForm::SaveTable(SaveDialogState& dialog, const QListWidget* list) {
    const QString proposed = dialog.fileName.isEmpty() ? dialog.proposed : dialog.fileName;
    const std::optional<QString> name =
        AskSaveFileName(this, proposed, dialog.defaultSuffix, dialog.filter);
    if (!name || name->isEmpty()) {
        return; // cancelled: nothing written, the last name kept
    }
    dialog.fileName = *name;
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(list->count()));
    for (int i = 0; i < list->count(); ++i) {
        lines.push_back(list->item(i)->text().toStdString());
    }
    const std::string problem =
        WriteSavedTable(std::filesystem::path(QFile::encodeName(*name).toStdString()), lines);
    if (!problem.empty()) {
        ShowMessage(this, QString::fromStdString(problem));
    }
}

void TMainForm::ProfileDblClick() {
    SaveTable(SaveDialog1, Profile);
}

void TMainForm::PredictionListDblClick() {
    SaveTable(SaveDialog2, PredictionList);
}

void TMainForm::BitBtn1Click() {
    RunCalculate();
}

void TMainForm::FlatEarthClick() {
    Redraw(true);
}

void TMainForm::MechanismsClick() {
    Redraw(true);
}

void TMainForm::MetricClick() {
    StartLocChange();
    EndLocChange();
    Redraw(true);
}

void TMainForm::NGRClick() {
    LOCClick();
}

void TMainForm::DEGClick() {
    LOCClick();
}

void TMainForm::LOCClick() {
    // The field set first is parsed while the other still holds the previous format's text.
    if (NGR->isChecked()) {
        EndLoc->setText(QStringLiteral("SD620100"));
        StartLoc->setText(QStringLiteral("SU550880"));
    } else if (DEG->isChecked()) {
        EndLoc->setText(QStringLiteral("51.5N 1.2 W"));
        StartLoc->setText(QStringLiteral("53.0 N 2.2 W"));
    } else {
        StartLoc->setText(QStringLiteral("JO30EM55"));
        EndLoc->setText(QStringLiteral("KN09CE55"));
    }
}

void TMainForm::FormActivate() {
    if (activated_) {
        return;
    }
    activated_ = true;
    NGRClick();
    BitBtn1Click();
}

void TMainForm::Help1Click() {
    // The working directory's, then the data folders' (an installed program's).
    const std::string found = morrowen::FindHelpFile();
    const QString file =
        found.empty() ? QString::fromLatin1(HelpFileName) : QString::fromStdString(found);
    qApp->setProperty("HelpFile", file);
    if (!helpWindow_) {
        helpWindow_ = new HelpWindow(this);
    }
    helpWindow_->OpenHelpFile(file);
}

void TMainForm::About1Click() {
    if (!About) {
        About = new TAbout(this);
    }
    QString ignored;
    About->SetTerrainText(morrowen::TileFoldersText(morrowen::WindowTerrain(false, ignored)));
    About->show();
    About->raise();
    About->activateWindow();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Some desktops never activate a new window (no window manager, or one that keeps the
    // focus where it was): the first shown window then does what its first activation
    // would have done, once the show has been handled.
    if (!activated_) {
        QMetaObject::invokeMethod(this, &TMainForm::FormActivate, Qt::QueuedConnection);
    }
}

void TMainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FormActivate();
    }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Profile->viewport()) {
            ProfileDblClick();
        } else if (watched == PredictionList->viewport()) {
            PredictionListDblClick();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
