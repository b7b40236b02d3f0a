#include "CoveragePanel.h"

#include "Dialogs.h"
#include "Numedit.h"
#include "WindowColours.h"
#include "calc/Calculation.h"
#include "calc/MapImage.h"
#include "prediction/Prediction.h"
#ifdef MORROWEN_HAVE_GDAL
#include "terrain-gdal/GeoTiffWriter.h"
#endif

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <filesystem>
#include <limits>
#include <numbers>

using namespace morrowen;

namespace {

// The image in greys, its clear cells kept clear.
QImage Greyed(const QImage& image) {
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int g = qGray(line[x]);
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    return grey;
}

TNumEdit* NewEdit(QWidget* parent, const char* name, double min, double max, int decimals,
                  bool whole, double value, const char* hint) {
    auto* edit = new TNumEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetDecimals(decimals);
    edit->SetMinValue(min);
    edit->SetMaxValue(max);
    edit->SetEditType(whole);
    edit->SetValue(value);
    edit->setToolTip(QString::fromUtf8(hint));
    return edit;
}

QString Number(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

QColor ToColour(const Rgba& c) {
    return {c.r, c.g, c.b, c.a};
}

bool IsBlank(const TNumEdit* edit) {
    return edit->text().trimmed().isEmpty();
}

// The thread count: a whole number field that may also be left empty (one per core), which
// its leaving and Enter then take without a message.
class ThreadCountEdit : public TNumEdit {
public:
    using TNumEdit::TNumEdit;

protected:
    void focusOutEvent(QFocusEvent* event) override {
        if (Blank()) {
            QLineEdit::focusOutEvent(event);
            return;
        }
        TNumEdit::focusOutEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (Blank() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            event->accept();
            emit exitAccepted();
            return;
        }
        TNumEdit::keyPressEvent(event);
    }

private:
    bool Blank() const { return IsBlank(this); }
};

bool TakesOwnPercent(const MethodDescription& method) {
    const CommonFieldUse* use = FindCommonUse(method, PercentOption);
    return use != nullptr && use->use == CommonUse::OwnLimits && use->limits != nullptr;
}

} // namespace

// ---- CoverageView ----------------------------------------------------------------------

CoverageView::CoverageView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("COVERAGE_VIEW"));
    setMinimumSize(200, 160);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    text_ = QStringLiteral("Coverage: press \"Calculate coverage\"");
}

QSize CoverageView::sizeHint() const {
    return {420, 323};
}

void CoverageView::SetImage(const QImage& image, double cellAspect,
                            const std::vector<KeyEntry>& key) {
    image_ = image;
    cellAspect_ = cellAspect > 0 ? cellAspect : 1;
    key_ = key;
    text_.clear();
    update();
}

void CoverageView::SetText(const QString& text) {
    image_ = QImage();
    key_.clear();
    text_ = text;
    update();
}

void CoverageView::SetStale(bool stale, const QString& text) {
    if (stale != stale_ || text != staleText_) {
        stale_ = stale;
        staleText_ = text;
        update();
    }
}

int CoverageView::KeyWidth() const {
    // A swatch, a gap and the widest label.
    int widest = 0;
    for (const KeyEntry& entry : key_) {
        widest =
            std::max(widest, fontMetrics().horizontalAdvance(QString::fromStdString(entry.label)));
    }
    return 4 + 16 + 5 + widest + 6;
}

QRectF CoverageView::ImageRect() const {
    if (image_.isNull()) {
        return {};
    }
    // The image's shape on the ground: its cells are cellAspect_ as wide as they are high.
    const double groundWidth = image_.width() * cellAspect_;
    const double groundHeight = image_.height();
    const double roomWidth = std::max(1, width() - KeyWidth() - 8);
    const double roomHeight = std::max(1, height() - 8);
    const double scale = std::min(roomWidth / groundWidth, roomHeight / groundHeight);
    const double w = groundWidth * scale;
    const double h = groundHeight * scale;
    return {4 + (roomWidth - w) / 2, 4 + (roomHeight - h) / 2, w, h};
}

QPoint CoverageView::CellPosition(int row, int column) const {
    const QRectF r = ImageRect();
    if (r.isEmpty()) {
        return {-1, -1};
    }
    return QPointF(r.left() + (column + 0.5) * r.width() / image_.width(),
                   r.top() + (row + 0.5) * r.height() / image_.height())
        .toPoint();
}

void CoverageView::mousePressEvent(QMouseEvent* event) {
    const QRectF r = ImageRect();
    const QPointF at = event->position();
    if (event->button() != Qt::LeftButton || r.isEmpty() || !r.contains(at)) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int column = std::clamp(
        static_cast<int>((at.x() - r.left()) / r.width() * image_.width()), 0, image_.width() - 1);
    const int row = std::clamp(static_cast<int>((at.y() - r.top()) / r.height() * image_.height()),
                               0, image_.height() - 1);
    emit CellClicked(row, column);
}

void CoverageView::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (image_.isNull()) {
        p.setPen(Navy);
        p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, text_);
        return;
    }
    const QRectF target = ImageRect();
    // The clear cells outside the disc show the light background of a map's margin.
    p.fillRect(target, QColor(240, 240, 240));
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (stale_) {
        p.drawImage(target, Greyed(image_));
        p.fillRect(target, QColor(255, 255, 255, 120));
    } else {
        p.drawImage(target, image_);
    }
    p.setRenderHint(QPainter::Antialiasing);
    // The transmitter at the centre.
    const QPointF tx = target.center();
    p.setPen(QPen(stale_ ? StaleGrey : QColor(200, 0, 0), 2));
    p.drawLine(tx - QPointF(6, 0), tx + QPointF(6, 0));
    p.drawLine(tx - QPointF(0, 6), tx + QPointF(0, 6));
    p.drawText(tx + QPointF(7, -4), QStringLiteral("TX"));
    // The key: a swatch a colour from the top down, its label beside it.
    const QFontMetrics metrics(font());
    const int line = std::max(14, metrics.height() + 2);
    double y = 6;
    const double x = width() - KeyWidth() + 4;
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const KeyEntry& entry : key_) {
        QColor colour = ToColour(entry.colour);
        if (stale_) {
            const int g = qGray(colour.rgb());
            colour = QColor(g, g, g);
        }
        p.fillRect(QRectF(x, y, 16, line - 3), colour);
        p.setPen(stale_ ? StaleGrey : Qt::black);
        p.drawRect(QRectF(x, y, 16, line - 3));
        p.drawText(QPointF(x + 21, y + metrics.ascent()), QString::fromStdString(entry.label));
        y += line;
    }
    if (stale_ && !staleText_.isEmpty()) {
        p.setPen(WarningRed);
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.drawText(target, Qt::AlignCenter | Qt::TextWordWrap, staleText_);
    }
}

// ---- CoveragePanel ---------------------------------------------------------------------

// What a run shares with its worker thread: the request (with its cancel token) and the
// progress, written by the worker and read by the page.
struct CoveragePanel::Job {
    CoverageRequest request;
    CancelToken cancel;
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> total{0};
    std::atomic<bool> progressPosted{false};
};

CoveragePanel::CoveragePanel(QWidget* parent) : QWidget(parent) {
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(6, 6, 6, 6);
    auto* column = new QVBoxLayout();
    Group = new QGroupBox(QStringLiteral("Coverage around the TX"), this);
    auto* grid = new QGridLayout(Group);
    grid->setVerticalSpacing(3);
    int row = 0;
    const auto add = [&](const QString& caption, QWidget* field, QWidget* extra = nullptr) {
        auto* label = new QLabel(caption, Group);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        if (extra != nullptr) {
            grid->addWidget(extra, row, 1);
        }
        ++row;
    };
    Radius = NewEdit(Group, "COV_RADIUS", 0.1, MaxCoverageRadiusKm, 1, false, 20,
                     "Radius of the disc around the transmitter, km");
    Resolution = NewEdit(Group, "COV_RESOLUTION", MinCoverageArcSeconds, MaxCoverageArcSeconds, 1,
                         false, DefaultCoverageArcSeconds,
                         "Cell size in arc-seconds of latitude and longitude (30 is about "
                         "0.9 km north-south)");
    RxMast = NewEdit(Group, "COV_RX_H", 0, 30, 0, true, 8,
                     "Receiver mast height above ground at every cell, m; follows the RX mast "
                     "of Input Data until typed here");
    PercentChoice = new QComboBox(Group);
    PercentChoice->setObjectName(QStringLiteral("COV_PERCENT_CHOICE"));
    for (double p : TimePercentages) {
        PercentChoice->addItem(QString::number(p), p);
    }
    PercentChoice->setCurrentIndex(PercentChoice->count() - 1);
    PercentChoice->setToolTip(
        QStringLiteral("Time percentage of the loss (one of the method's 20)"));
    PercentEdit = NewEdit(Group, "COV_PERCENT", 0.001, 50, 3, false, 50,
                          "Time percentage of the loss, 0.001 to 50 %");
    PercentEdit->hide();
    add(QStringLiteral("Radius (km)"), Radius);
    add(QStringLiteral("Resolution (arc-s)"), Resolution);
    add(QStringLiteral("RX mast (m)"), RxMast);
    add(QStringLiteral("Time (%)"), PercentChoice, PercentEdit);
    Exact = new QCheckBox(QStringLiteral("Exact (each cell's own link)"), Group);
    Exact->setObjectName(QStringLiteral("COV_EXACT"));
    Exact->setToolTip(
        QStringLiteral("Calculate the link from the TX to the centre of every cell instead of "
                       "along rays: the reference for the ray map, and far slower"));
    grid->addWidget(Exact, row++, 0, 1, 2);
    const int cores = MaxThreads();
    Threads = new ThreadCountEdit(Group);
    Threads->setObjectName(QStringLiteral("COV_THREADS"));
    Threads->SetDecimals(0);
    Threads->SetMinValue(0);
    Threads->SetMaxValue(cores);
    Threads->SetEditType(true);
    Threads->clear();
    Threads->setPlaceholderText(QStringLiteral("one per core"));
    Threads->setToolTip(QStringLiteral("Worker threads of the run, 1 to %1; empty or 0 for one "
                                       "per core")
                            .arg(cores));
    add(QStringLiteral("Threads"), Threads);
    LevelEnabled = new QCheckBox(QStringLiteral("Received level"), Group);
    LevelEnabled->setObjectName(QStringLiteral("COV_LEVEL"));
    LevelEnabled->setToolTip(
        QStringLiteral("Judge each cell's received level, EIRP - loss + RX antenna gain, "
                       "against the threshold"));
    grid->addWidget(LevelEnabled, row++, 0, 1, 2);
    Eirp = NewEdit(Group, "COV_EIRP", -1000, 1000, 1, false, 40, "Transmitter EIRP, dBm");
    Threshold =
        NewEdit(Group, "COV_THRESHOLD", -1000, 1000, 1, false, -90, "Receiver threshold, dBm");
    add(QStringLiteral("EIRP (dBm)"), Eirp);
    add(QStringLiteral("Threshold (dBm)"), Threshold);
    PaletteBox = new QComboBox(Group);
    PaletteBox->setObjectName(QStringLiteral("COV_PALETTE"));
    PaletteBox->addItems({QStringLiteral("Loss (fixed steps)"), QStringLiteral("Pass or fail"),
                          QStringLiteral("From file...")});
    add(QStringLiteral("Palette"), PaletteBox);
    column->addWidget(Group);

    CalculateButton = new QPushButton(QStringLiteral("Calculate c&overage"), this);
    CalculateButton->setObjectName(QStringLiteral("COV_CALCULATE"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("COV_CANCEL"));
    SaveButton = new QPushButton(QStringLiteral("Save..."), this);
    SaveButton->setObjectName(QStringLiteral("COV_SAVE"));
    // Taken by Tab only: a click leaves the focus in a field, whose check then speaks first.
    for (QPushButton* button : {CalculateButton, CancelButton, SaveButton}) {
        button->setFocusPolicy(Qt::TabFocus);
    }
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(CalculateButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(SaveButton);
    column->addLayout(buttons);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("COV_PROGRESS"));
    Progress->setRange(0, 1);
    Progress->setValue(0);
    column->addWidget(Progress);
    Summary = new QLabel(this);
    Summary->setObjectName(QStringLiteral("COV_SUMMARY"));
    Summary->setWordWrap(true);
    Summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Summary->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    {
        QPalette pal = Summary->palette();
        pal.setColor(QPalette::Disabled, QPalette::WindowText, StaleGrey);
        Summary->setPalette(pal);
    }
    column->addWidget(Summary, 1);
    page->addLayout(column);
    View = new CoverageView(this);
    page->addWidget(View, 1);

    for (TNumEdit* edit : {Radius, Resolution, PercentEdit}) {
        connect(edit, &QLineEdit::textChanged, this, &CoveragePanel::Changed);
    }
    connect(RxMast, &QLineEdit::textEdited, this, [this] { rxMastTyped_ = true; });
    connect(RxMast, &QLineEdit::textChanged, this, &CoveragePanel::Changed);
    connect(PercentChoice, &QComboBox::currentIndexChanged, this, &CoveragePanel::Changed);
    connect(Exact, &QCheckBox::toggled, this, &CoveragePanel::Changed);
    connect(Threads, &QLineEdit::textChanged, this, &CoveragePanel::Changed);
    for (TNumEdit* edit : {Eirp, Threshold}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { Redraw(); });
    }
    connect(LevelEnabled, &QCheckBox::toggled, this, [this] {
        UpdateEnabled();
        if (!LevelEnabled->isChecked() && PaletteBox->currentIndex() == PassOrFail) {
            PaletteBox->setCurrentIndex(LossSteps); // redraws
        } else {
            Redraw();
        }
    });
    connect(PaletteBox, &QComboBox::activated, this, [this](int index) { PaletteChosen(index); });
    connect(PaletteBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index != FromFile) {
            paletteIndex_ = index;
            Redraw();
        }
    });
    connect(CalculateButton, &QPushButton::clicked, this, &CoveragePanel::CalculateRequested);
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        if (job_) {
            job_->cancel.Cancel();
        }
    });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(View, &CoverageView::CellClicked, this, [this](int r, int c) {
        if (result_) {
            const GeoPoint centre = result_->loss.CellCentre(r, c);
            emit CellChosen(centre.lat, centre.lon);
        }
    });
    UpdateEnabled();
    Summary->setText(QStringLiteral("No coverage yet."));
}

CoveragePanel::~CoveragePanel() {
    Stop();
}

void CoveragePanel::UpdateEnabled() {
    const bool level = LevelEnabled->isChecked();
    Eirp->setEnabled(level);
    Threshold->setEnabled(level);
    if (auto* model = qobject_cast<QStandardItemModel*>(PaletteBox->model())) {
        model->item(PassOrFail)->setEnabled(level);
    }
    CancelButton->setEnabled(running_);
    SaveButton->setEnabled(result_.has_value() && !running_);
}

double CoveragePanel::ReadPercent() const {
    if (!PercentEdit->isHidden()) {
        return PercentEdit->TextValue().value_or(0.0);
    }
    return PercentChoice->currentData().toDouble();
}

int CoveragePanel::MaxThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 64 : static_cast<int>(std::min(cores, 1024U));
}

int CoveragePanel::ReadThreads() const {
    if (IsBlank(Threads)) {
        return 0;
    }
    const double count = Threads->TextValue().value_or(0.0);
    return static_cast<int>(std::clamp(count, 0.0, static_cast<double>(MaxThreads())));
}

void CoveragePanel::ReadInto(CoverageRequest& request) const {
    request.radiusKm = Radius->TextValue().value_or(0.0);
    request.arcSeconds = Resolution->TextValue().value_or(0.0);
    request.percent = ReadPercent();
    request.exact = Exact->isChecked();
    request.refineDb = DefaultCoverageRefineDb;
    request.threads = ReadThreads();
    request.inputs.rxMast = RxMast->TextValue().value_or(0.0);
}

std::vector<TNumEdit*> CoveragePanel::CheckedEdits() const {
    std::vector<TNumEdit*> edits = {Radius, Resolution, RxMast};
    if (!IsBlank(Threads)) {
        edits.push_back(Threads);
    }
    if (!PercentEdit->isHidden()) {
        edits.push_back(PercentEdit);
    }
    if (LevelEnabled->isChecked()) {
        edits.push_back(Eirp);
        edits.push_back(Threshold);
    }
    return edits;
}

void CoveragePanel::SetMethod(const MethodDescription& method, const TNumEdit& mastField) {
    const bool own = TakesOwnPercent(method);
    if (own) {
        const InputField& limits = *FindCommonUse(method, PercentOption)->limits;
        PercentEdit->SetMinValue(limits.min);
        PercentEdit->SetMaxValue(limits.max);
        PercentEdit->SetDecimals(limits.decimals);
    }
    PercentEdit->setVisible(own);
    PercentChoice->setVisible(!own);
    RxMast->SetMinValue(mastField.Min());
    RxMast->SetMaxValue(mastField.Max());
    RxMast->SetDecimals(mastField.Decimals());
    RxMast->SetEditType(mastField.IntegerEdit());
    emit Changed();
}

void CoveragePanel::FollowRxMast(const QString& text) {
    if (!rxMastTyped_ && RxMast->text() != text) {
        RxMast->setText(text);
    }
}

CoveragePanel::ShownKey CoveragePanel::KeyOf(const CalcInputs& inputs, const QString& terrainKey,
                                             bool seaLevel) const {
    // What the losses depend on: not the receiver's place, nor the drawing switches, the
    // k-factor of the drawing or the budget. The threads and the sea-level switch are the
    // run's inputs too (the switch lets a run without terrain go on): another of either greys
    // the map as the link's results are greyed.
    ShownKey key;
    key.inputs = inputs;
    key.inputs.endText.clear();
    key.inputs.metric = true;
    key.inputs.flatEarth = false;
    key.inputs.showMechanisms = false;
    key.inputs.kFactor = 0;
    key.inputs.budget.reset();
    key.inputs.percentages.clear();
    key.inputs.tablePercentages = false;
    key.inputs.rxMast = RxMast->TextValue().value_or(0.0);
    key.terrainKey = terrainKey;
    key.seaLevel = seaLevel;
    key.radiusKm = Radius->TextValue().value_or(0.0);
    key.arcSeconds = Resolution->TextValue().value_or(0.0);
    key.percent = ReadPercent();
    key.exact = Exact->isChecked();
    key.threads = ReadThreads();
    return key;
}

void CoveragePanel::Start(CoverageRequest request, double rxGainDbi, const QString& terrainKey,
                          bool seaLevel) {
    Stop();
    ++generation_;
    ++runs_;
    ReadInto(request);
    runningKey_ = KeyOf(request.inputs, terrainKey, seaLevel);
    runningOverSea_ = !TerrainTilesPresent(request.terrain);
    auto job = std::make_shared<Job>();
    job->request = std::move(request);
    job->request.cancel = &job->cancel;
    const unsigned generation = generation_;
    Job* shared = job.get();
    // Called on a worker thread: the counts are stored, and one queued call at a time
    // brings them to the bar.
    job->request.progress = [this, shared, generation](std::size_t done, std::size_t total) {
        shared->done.store(done);
        shared->total.store(total);
        if (!shared->progressPosted.exchange(true)) {
            QMetaObject::invokeMethod(
                this,
                [this, shared, generation] {
                    if (generation != generation_ || !job_ || job_.get() != shared) {
                        return;
                    }
                    shared->progressPosted.store(false);
                    const auto total = static_cast<int>(std::min<std::size_t>(
                        shared->total.load(),
                        static_cast<std::size_t>(std::numeric_limits<int>::max())));
                    Progress->setRange(0, std::max(1, total));
                    Progress->setValue(static_cast<int>(std::min<std::size_t>(
                        shared->done.load(), static_cast<std::size_t>(total))));
                },
                Qt::QueuedConnection);
        }
    };
    rxGainDbi_ = rxGainDbi;
    job_ = job;
    running_ = true;
    Progress->setRange(0, 1);
    Progress->setValue(0);
    View->SetText(QStringLiteral("Calculating the coverage..."));
    Summary->setText(QStringLiteral("Calculating..."));
    UpdateEnabled();
    worker_ = std::thread([this, job, generation] {
        const auto start = std::chrono::steady_clock::now();
        auto result = std::make_shared<CoverageResult>();
        try {
            *result = RunCoverage(job->request);
        } catch (const std::exception& e) {
            result->end = CoverageEnd::Failed;
            result->error = e.what();
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        QMetaObject::invokeMethod(
            this,
            [this, result, generation, seconds] {
                if (generation == generation_) {
                    Finished(result, seconds);
                }
            },
            Qt::QueuedConnection);
    });
}

void CoveragePanel::Stop() {
    if (job_) {
        job_->cancel.Cancel();
    }
    if (worker_.joinable()) {
        worker_.join();
    }
    if (running_) {
        // The run's own end, still queued, is no longer wanted.
        ++generation_;
        running_ = false;
        job_.reset();
        View->SetText(QStringLiteral("Coverage cancelled."));
        Summary->setText(QStringLiteral("Coverage cancelled."));
        UpdateEnabled();
    }
}

void CoveragePanel::Finished(const std::shared_ptr<CoverageResult>& result, double seconds) {
    if (worker_.joinable()) {
        worker_.join();
    }
    running_ = false;
    job_.reset();
    switch (result->end) {
    case CoverageEnd::Completed:
        result_ = std::move(*result);
        shownKey_ = runningKey_;
        shownOverSea_ = runningOverSea_;
        seconds_ = seconds;
        Progress->setValue(Progress->maximum());
        stale_ = false;
        Redraw();
        break;
    case CoverageEnd::Cancelled:
        View->SetText(QStringLiteral("Coverage cancelled."));
        Summary->setText(QStringLiteral("Coverage cancelled."));
        break;
    case CoverageEnd::BadInput:
    case CoverageEnd::Failed:
        View->SetText(QStringLiteral("No coverage: ") + QString::fromStdString(result->error));
        Summary->setText(QStringLiteral("No coverage."));
        ShowMessage(this, QString::fromStdString(result->error));
        break;
    }
    if (result->end != CoverageEnd::Completed) {
        result_.reset();
        shownKey_.reset();
    }
    UpdateEnabled();
    emit Changed();
}

std::optional<double> CoveragePanel::LevelValue(const TNumEdit* edit) const {
    if (!LevelEnabled->isChecked()) {
        return std::nullopt;
    }
    const std::optional<double> value = edit->TextValue();
    if (!value || !(std::fabs(*value) <= 1000)) {
        return std::nullopt;
    }
    return value;
}

Palette CoveragePanel::CurrentPalette() const {
    if (paletteIndex_ == PassOrFail) {
        const std::optional<double> eirp = LevelValue(Eirp);
        const std::optional<double> threshold = LevelValue(Threshold);
        if (eirp && threshold) {
            // The received level EIRP - loss + the receiver's antenna gain.
            return PassFailPalette(*eirp + rxGainDbi_, *threshold);
        }
    }
    if (paletteIndex_ == FromFile && filePalette_) {
        return *filePalette_;
    }
    return DefaultLossPalette();
}

void CoveragePanel::Redraw() {
    if (!result_ || running_) {
        return;
    }
    const GeoGrid& grid = result_->loss;
    const Palette palette = CurrentPalette();
    const RgbaImage rgba = MapImage(grid, palette);
    QImage image(rgba.width, rgba.height, QImage::Format_RGBA8888);
    if (image.isNull() || rgba.pixels.size() != static_cast<std::size_t>(rgba.width) *
                                                    static_cast<std::size_t>(rgba.height) * 4) {
        View->SetText(QStringLiteral("Could not draw the coverage."));
        return;
    }
    for (int y = 0; y < rgba.height; ++y) {
        std::copy_n(rgba.pixels.data() + static_cast<std::size_t>(y) * rgba.width * 4,
                    static_cast<std::size_t>(rgba.width) * 4, image.scanLine(y));
    }
    const double aspect = std::cos(result_->txLat * std::numbers::pi / 180);
    View->SetImage(image, aspect, PaletteKey(palette));
    View->SetStale(stale_, QString::fromLatin1("Inputs changed: press Calculate coverage"));

    const std::optional<double> eirp = LevelValue(Eirp);
    const std::optional<double> threshold = LevelValue(Threshold);
    const CoverageSummary s = eirp && threshold
                                  ? SummariseCoverage(*result_, rxGainDbi_, eirp, threshold)
                                  : SummariseCoverage(*result_, rxGainDbi_);
    const auto db = [](const std::optional<double>& v) {
        return v ? Number(*v, 1) : QStringLiteral("-");
    };
    QString text = QStringLiteral("%1 cells (%2 within %3 km, %4 km²), loss min %5, median %6, "
                                  "max %7 dB")
                       .arg(s.cells)
                       .arg(s.cellsInDisc)
                       .arg(Number(shownKey_ ? shownKey_->radiusKm : 0, 1))
                       .arg(Number(s.discAreaKm2, 1))
                       .arg(db(s.minLossDb), db(s.medianLossDb), db(s.maxLossDb));
    if (s.aboveThresholdKm2) {
        text += QStringLiteral(", %1 km² at or above %2 dBm")
                    .arg(Number(*s.aboveThresholdKm2, 1), Number(*threshold, 1));
    }
    // The mode that made it.
    if (shownKey_ && shownKey_->exact) {
        text += QStringLiteral(", exact: each cell's own link");
    } else {
        text += QStringLiteral(", by %1 rays of %2 points, %3 cells by their own links")
                    .arg(result_->rays)
                    .arg(result_->pointsPerRay)
                    .arg(result_->cellsRefined);
    }
    if (shownOverSea_) {
        text += QStringLiteral(", over sea level (no terrain)");
    }
    text += QStringLiteral(", %1 s. Click a cell to calculate the link to it.")
                .arg(Number(seconds_, seconds_ < 10 ? 2 : 1));
    Summary->setText(text);
}

void CoveragePanel::PaletteChosen(int index) {
    if (index != FromFile) {
        return; // currentIndexChanged redraws
    }
    const std::optional<QString> file =
        AskOpenFileName(this, QStringLiteral("Palette file"),
                        QStringLiteral("Palettes (*.txt *.csv *.pal);;All files (*)"));
    std::string problem;
    std::optional<Palette> palette;
    if (file) {
        palette = ReadPalette(file->toStdString(), problem);
    }
    if (!palette) {
        // Nothing changes: the choice before stays.
        const QSignalBlocker block(PaletteBox);
        PaletteBox->setCurrentIndex(paletteIndex_);
        if (file) {
            ShowMessage(this, QString::fromStdString(problem));
        }
        return;
    }
    filePalette_ = std::move(palette);
    paletteIndex_ = FromFile;
    Redraw();
}

void CoveragePanel::UpdateStale(const CalcInputs& now, const QString& terrainKey, bool seaLevel) {
    const bool stale = shownKey_.has_value() && !(KeyOf(now, terrainKey, seaLevel) == *shownKey_);
    stale_ = stale;
    Summary->setEnabled(!stale);
    View->SetStale(stale && result_.has_value(),
                   QString::fromLatin1("Inputs changed: press Calculate coverage"));
}

QString CoveragePanel::SaveTo(const QString& path) const {
    if (!result_) {
        return QStringLiteral("There is no coverage to save.");
    }
    const GeoGrid& grid = result_->loss;
    const Palette palette = CurrentPalette();
    const QString suffix = QFileInfo(path).suffix().toLower();
    const std::filesystem::path file(path.toStdString());
    std::vector<std::string> problems;
    if (suffix == QLatin1String("kml")) {
        const std::string stem = file.stem().string();
        const std::filesystem::path folder = file.parent_path();
        problems = {WritePng(grid, palette, folder / (stem + ".png")),
                    WriteKeyPng(palette, folder / (stem + "-key.png")),
                    WriteKml(grid, stem + ".png", stem + "-key.png", file)};
    } else if (suffix == QLatin1String("png")) {
        problems = {WritePng(grid, palette, file), WriteWorldFile(grid, file)};
    } else if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) {
#ifdef MORROWEN_HAVE_GDAL
        problems = {WriteGeoTiff(grid, file.string(), {"basic transmission loss", "dB"})};
#else
        return QStringLiteral("Could not save the coverage to '%1': this program was built "
                              "without GDAL, which writes GeoTIFF files.")
            .arg(path);
#endif
    } else {
        return QStringLiteral("Could not save the coverage to '%1': give the name an extension "
                              "of .kml, .png or .tif.")
            .arg(path);
    }
    for (const std::string& problem : problems) {
        if (!problem.empty()) {
            return QString::fromStdString(problem);
        }
    }
    return {};
}

void CoveragePanel::SaveClick() {
    if (!result_) {
        return;
    }
    QString filter = QStringLiteral("KML with its image and key (*.kml);;PNG with world file "
                                    "(*.png)");
#ifdef MORROWEN_HAVE_GDAL
    filter += QStringLiteral(";;GeoTIFF of the losses (*.tif)");
#endif
    const std::optional<QString> file =
        AskSaveFileName(this, QStringLiteral("coverage.kml"), QStringLiteral("kml"), filter);
    if (!file) {
        return;
    }
    if (const QString problem = SaveTo(*file); !problem.isEmpty()) {
        ShowMessage(this, problem);
    }
}
