// What the window shows of a run: the profile table and chart, the map, the prediction page
// and the labels of the path data, each cleared when the run did not make it, and greyed
// while the controls hold other inputs.

#include "MainForm.h"
#include "calc/Escape.h"

#include "CoveragePanel.h"
#include "Dialogs.h"
#include "ElevationModels.h"
#include "LinkBudgetPanel.h"
#include "MapView.h"
#include "WindowColours.h"
#include "calc/FormatFixed.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using namespace morrowen;

// Paints the label in the given colour. An invalid QColor means "no colour": the Window role goes
// back to the surroundings and the automatic fill is switched off, so the label shows what lies
// behind it. UpdateStale and ClearPrediction pass QColor() for exactly this.
void TMainForm::SetLabelBackground(QLabel* label, const QColor& colour) {
    QPalette pal = label->palette();
    if (colour.isValid()) {
        pal.setColor(QPalette::Window, colour);
    } else {
        // A label without a parent takes the application's palette instead, so the parent pointer
        // is never followed when it is null.
        pal.setColor(QPalette::Window,
                     label->parentWidget()
                         ? label->parentWidget()->palette().color(QPalette::Window)
                         : QApplication::palette().color(QPalette::Window));
    }
    label->setPalette(pal);
    label->setAutoFillBackground(colour.isValid());
}

namespace {

// No tile and no elevation model had a height anywhere along the path.
bool NoTerrainForPath(const TerrainCoverage& coverage) {
    // The percentage counts only when tiles were found at all; a path with heights for even part
    // of its length, say 99 percent missing, still counts as having terrain.
    return !coverage.tilesFound || MissingTerrainPercent(coverage) == 100;
}

} // namespace

// Takes a finished run through one of three ways: refused for want of terrain, no profile made, or
// a profile with whatever later stages exist. Each stage that is not filled is cleared, so figures
// of two runs never stand side by side. The text for the user is gathered in message and shown at
// the very end.
void TMainForm::ShowResult(const CalcResult& result, const CalcInputs& inputs) {
    std::optional<QString> message;
    noTerrainShown_ = false;
    // Set before anything is drawn, because ShowProfileStage, the chart titles and UpdateStale all
    // read this member rather than the box.
    shownSeaLevel_ = SeaLevel->isChecked();
    if (result.profile && NoTerrainForPath(result.profile->terrain) && !shownSeaLevel_) {
        // Without any terrain the figures would be those of a path at sea level: no answer
        // is shown as one unless the user asks for exactly that.
        ClearProfile();
        ClearMap();
        ClearPrediction();
        // With no shown inputs UpdateStale finds nothing to be stale, so the emptied pages are not
        // marked as old results.
        shownInputs_.reset();
        ShowNoTerrain(result.profile->terrain);
        // Has to follow ShowNoTerrain, which sets noTerrainShown_; UpdateStale reads that flag to
        // put the no-terrain text on both charts.
        UpdateStale();
        return;
    }
    // Undoes the swap of panels that an earlier refused run made in ShowNoTerrain.
    NoTerrainPanel->hide();
    MapPanel->show();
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
        // These are the inputs UpdateStale compares the controls with, so they are recorded only
        // once a profile of the run is on show.
        shownInputs_ = inputs;
        // The profile stays in this case, since it was made before the run ended; only the map and
        // the prediction are emptied.
        if (result.end == RunEnd::RasterProblem) {
            ClearMap();
            ClearPrediction();
            message = QString::fromStdString(result.message.value_or(RasterProblemText));
        } else {
            // The tests run left to right, so ShowMapStage is called only for a map marked as
            // drawn. When it returns false it has left the former picture in place, which is why
            // ClearMap follows.
            const bool drawn =
                result.map && result.map->status == MapStatus::Drawn && ShowMapStage(*result.map);
            if (!drawn) {
                ClearMap();
                message = QString::fromLatin1(BitmapProblemText);
            }
            // Does not depend on the map: a prediction is shown even when the picture could not be
            // made. In that case the picture's message is already set and is kept in preference to
            // a refusal by the method.
            if (result.prediction) {
                ShowPredictionStage(*result.prediction);
                const MethodDescription* method = result.prediction->method;
                // A method that refused its inputs says why (its table shows no numbers).
                if (!result.prediction->refusal.empty() && !message) {
                    message = QString::fromStdString(result.prediction->refusal);
                }
                const QString title =
                    method != nullptr ? QString::fromUtf8(method->title) : QString();
                // The two-argument arg fills both places in one pass, so a percent sign and digit
                // inside a method's title would not be taken for a place marker.
                Chart2->SetTitle(QStringLiteral("Path Prediction: %1%2")
                                     .arg(title, shownSeaLevel_ ? QStringLiteral(", over sea level")
                                                                : QString()));
                MethodName->setText(QStringLiteral("Method: ") + title);
                Label10->setText(QStringLiteral("452 Data, %1 (double click to save)").arg(title));
            } else {
                ClearPrediction();
            }
        }
    }
    // Comes after the branches above because ClearPrediction empties the budget page; done
    // earlier, the run's budget would be wiped again.
    BudgetPage->Show(result.budget);
    UpdateStale();
    // Relies on the stale_ that UpdateStale has just worked out, so the two must stay in this
    // order.
    if (result.end == RunEnd::Completed && !stale_) {
        // The labels of the run's own terrain, which the last keystroke may not have read
        // (a redraw of stale results leaves the labels of the fields as they are).
        for (const auto& [label, feedback] :
             {std::pair{StartHeight, &result.tx}, std::pair{EndHeight, &result.rx}}) {
            label->setText(QString::fromStdString(feedback->text));
            label->setToolTip(QString::fromStdString(feedback->error));
        }
    }
    if (message) {
        ShowMessage(this, *message);
    }
}

// Chart1 holds series 1, 2, 8, 9 and 10, while 3 to 7 belong to Chart2. The same five are listed
// in ShowProfileStage, and the two lists must agree.
void TMainForm::ClearProfile() {
    Profile->clear();
    for (Chart::SeriesId id : {Series1, Series2, Series8, Series9, Series10}) {
        Chart1->Clear(id);
    }
    ShowTerrainNote({});
    TerrainSources->clear();
    Chart1->SetTitle(QStringLiteral("Path Profile"));
}

// The picture is held twice, in MapBitmap and in the view, and both have to go together.
void TMainForm::ClearMap() {
    MapBitmap = QImage();
    MapImage->SetImage(QImage());
}

void TMainForm::ClearPrediction() {
    MPL->setText(QString::fromLatin1(NoMedianLossText));
    // Forgotten along with the label's background, because UpdateStale repaints MPL from this
    // member and would otherwise bring the old colour back.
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
    MethodName->clear();
    ReferenceLevel->clear();
    Chart2->SetTitle(QStringLiteral("Path Prediction"));
    Label10->setText(QStringLiteral("452 Data (double click to save)"));
    if (BudgetPage != nullptr) {
        BudgetPage->Show(std::nullopt);
    }
}

// Called after the three Clear methods, since it writes over labels they reset, such as PTYPE and
// TerrainNote. It puts the explanation in the place of the map.
void TMainForm::ShowNoTerrain(const TerrainCoverage& coverage) {
    noTerrainShown_ = true;
    const QString what =
        coverage.tilesFound
            ? QStringLiteral("No terrain tile and no elevation model has a height anywhere "
                             "along this path.")
            : QStringLiteral("No terrain tiles and no elevation models were found.");
    // The arg call binds to the literal alone, not to the joined text. The folders are joined with
    // a line break and four spaces, so each stands on its own line under the first.
    NoTerrainText->setText(
        what +
        QStringLiteral(" Without terrain the loss would be that of a path at sea level, so no "
                       "result is shown.\n\nTerrain tiles are looked for in:\n    %1\n\nPut the "
                       "tiles in one of these folders, or add your own elevation models "
                       "(SRTM .hgt, GeoTIFF) under \"Elevation models...\", then press "
                       "Calculate. To calculate anyway with every height at sea level, tick "
                       "\"Calculate over sea level without terrain\".")
            .arg(TerrainFolderList().join(QStringLiteral("\n    "))));
    MapPanel->hide();
    NoTerrainPanel->show();
    MPL->setText(QString::fromLatin1(NoMedianLossText));
    PTYPE->setText(QStringLiteral("No terrain for this path"));
    TerrainNote->setText(QStringLiteral("No terrain data for this path"));
    if (BudgetPage != nullptr) {
        BudgetPage->Show(std::nullopt);
    }
}

void TMainForm::ShowTerrainNote(const std::string& text) {
    TerrainNote->setText(QString::fromStdString(morrowen::EscapeControlBytes(text)));
}

// Compares the controls with what the shown run used and greys or restores every result to match.
// It can be called at any time, and calling it again without a change gives the same look.
void TMainForm::UpdateStale() {
    if (StaleNote == nullptr || PredictionList == nullptr || BudgetPage == nullptr) {
        return; // still being built
    }
    // Values are compared, not keystrokes: typing a new height and then the old one again makes
    // the results current once more. Ticking the sea level box or a different terrain key is
    // enough to make them stale.
    stale_ = shownInputs_.has_value() &&
             (!(ReadInputs() == *shownInputs_) || SeaLevel->isChecked() != shownSeaLevel_ ||
              CurrentTerrainKey() != shownTerrainKey_);
    StaleNote->setVisible(stale_);
    for (QLabel* label :
         {MPL, PTYPE, GasLoss, PathType, TerrainNote, TerrainSources, MethodName, ReferenceLevel}) {
        label->setEnabled(!stale_);
    }
    // The colour is only hidden while stale; mplColour_ keeps it for the moment the inputs match
    // again.
    SetLabelBackground(MPL, stale_ ? QColor() : mplColour_);
    BudgetPage->SetStale(stale_);
    if (CoveragePage != nullptr) {
        CoveragePage->UpdateStale(ReadInputs(), CurrentTerrainKey(), SeaLevel->isChecked());
    }
    const QString note = QString::fromLatin1(StaleResultsText);
    // Refused for want of terrain: the charts say so in place of a picture.
    const QString noTerrain = QStringLiteral("No terrain data for this path: see Input Data");
    // The no-terrain text takes precedence over the stale note. The map needs no such text, as its
    // panel is hidden then.
    Chart1->SetStale(stale_ || noTerrainShown_, noTerrainShown_ ? noTerrain : note);
    Chart2->SetStale(stale_ || noTerrainShown_, noTerrainShown_ ? noTerrain : note);
    MapImage->SetStale(stale_, note);
    for (QListWidget* list : {Profile, PredictionList}) {
        QPalette pal = list->palette();
        pal.setColor(QPalette::Text,
                     stale_ ? StaleGrey : QApplication::palette(list).color(QPalette::Text));
        list->setPalette(pal);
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

// Only appends, so the caller must clear the series first or the points of two runs would mix.
void FillSeries(Chart* chart, Chart::SeriesId id, const ChartSeries& series) {
    for (const ChartPoint& p : series.points) {
        chart->AddPoint(id, p.x, p.y, ToColour(p.colour));
    }
}

} // namespace

// The place in ids is the index into stage.series: series[2] goes to Series8, for instance. The
// order here must follow the order in which the stage fills its series.
void TMainForm::ShowProfileStage(const ProfileStage& stage) {
    const std::array<Chart::SeriesId, 5> ids = {Series1, Series2, Series8, Series9, Series10};
    Profile->clear();
    for (Chart::SeriesId id : ids) {
        Chart1->Clear(id);
    }
    Profile->addItems(ToLines(stage.tableLines));
    // The ticked box alone is not enough: where the path does have terrain, the usual title,
    // warning and sources are shown.
    const bool seaLevel = shownSeaLevel_ && NoTerrainForPath(stage.terrain);
    // Over sea level by choice, the warning is the choice itself, said on every result.
    ShowTerrainNote(seaLevel ? std::string() : stage.terrainWarning);
    TerrainSources->setText(seaLevel ? QStringLiteral("Terrain: none, all heights at sea level")
                                     : morrowen::ServedSourcesText(true, stage.terrain.sources));
    Chart1->SetTitle(seaLevel ? QStringLiteral("Path Profile (over sea level, no terrain)")
                              : QStringLiteral("Path Profile"));
    // Automatic scaling is turned off so that the stage's own minimum and maximum decide the axis.
    Chart1->SetAxisAutomatic(Chart::Axis::Left, false, false);
    Chart1->SetAxisTitle(Chart::Axis::Left, QString::fromStdString(stage.leftAxisTitle));
    Chart1->SetAxisMinimum(Chart::Axis::Left, stage.leftAxisMin);
    Chart1->SetAxisMaximum(Chart::Axis::Left, stage.leftAxisMax);
    Chart1->SetAxisTitle(Chart::Axis::Bottom, QString::fromStdString(stage.bottomAxisTitle));
    for (std::size_t s = 0; s < ids.size(); ++s) {
        FillSeries(Chart1, ids[s], stage.series[s]);
    }
}

// Returns false before touching any member, so on failure the caller decides what becomes of the
// old picture.
bool TMainForm::ShowMapStage(const MapStage& stage) {
    const int width = stage.window.width;
    const int height = stage.window.height;
    // The copy loop below reads exactly width times height pixels, so the sizes must match. Each
    // side is widened before multiplying: 50000 by 50000 is 2,500,000,000, more than a 32-bit int
    // can hold.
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
    // The source is one unbroken run of rows: with a width of 4, x = 1 in row 2 is element 9. The
    // target row is fetched through scanLine each time, as QImage decides where its rows begin.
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
    // QImage shares its pixels until one side is changed, so keeping it here and in the view costs
    // no second picture.
    MapBitmap = image;
    MapImage->SetImage(image, marks);
    return true;
}

void TMainForm::ShowPredictionStage(const PredictionStage& stage) {
    MPL->setText(QString::fromStdString(stage.medianLossText));
    // As the command line prints them: "Reference level 224.6 dB, margin -1.6 dB".
    QString level = QStringLiteral("Reference level ") +
                    QString::fromStdString(FormatFixed(stage.referenceLevelDb, 6, 1)) +
                    QStringLiteral(" dB");
    if (stage.marginDb) {
        level += QStringLiteral(", margin ") +
                 QString::fromStdString(FormatFixed(*stage.marginDb, 6, 1)) + QStringLiteral(" dB");
    }
    ReferenceLevel->setText(level);
    // Stored before painting, so that UpdateStale can take the colour away and give it back
    // without the stage.
    mplColour_ = stage.medianLossColour ? ToColour(*stage.medianLossColour) : QColor();
    SetLabelBackground(MPL, mplColour_);

    const std::array<Chart::SeriesId, 5> ids = {Series3, Series4, Series5, Series6, Series7};
    // Unlike the profile chart, this one fits its left axis to the points.
    Chart2->SetAxisAutomatic(Chart::Axis::Left, true, true);
    // The legend stays hidden while the series are emptied and refilled, and takes the stage's
    // setting afterwards.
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
