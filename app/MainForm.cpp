// The main window's work: reading the controls, the Calculate run and the redraws of what it
// showed, the handlers of the location fields and the switches, the first activation, help
// and About. The pages are built in MainFormPages.cpp, a run's results shown in
// MainFormResults.cpp, the tables saved in MainFormSaving.cpp.

#include "MainForm.h"

#include "Aboutform.h"
#include "CoveragePanel.h"
#include "Dialogs.h"
#include "ElevationModels.h"
#include "HelpWindow.h"
#include "LinkBudgetPanel.h"
#include "Numedit.h"
#include "ProfileControls.h"
#include "terrain/DataFolders.h"
#include "terrain/Gtopo30.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace morrowen;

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
    inputs.datum = DatumOf(*DatumBox);
    // A spacing that does not read stops RunCalculate; elsewhere the standard one stands.
    inputs.spacing = SpacingOf(*SpacingBox).value_or(ProfileSpacing{});
    ReadMethodInputs(inputs);
    if (BudgetPage != nullptr) {
        inputs.budget = BudgetPage->Read();
    }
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
    if (!SpacingOf(*SpacingBox)) {
        ShowMessage(this, QString::fromStdString(
                              ProfileSpacingProblem(SpacingBox->currentText().toStdString())));
        return;
    }
    if (CheckNumericFields()) {
        Calculate(ReadInputs());
    }
}

void TMainForm::Calculate(const CalcInputs& inputs) {
    CalcRequest request;
    request.inputs = inputs;
    request.methodDrawingK = true;
    request.mapWidth = MapImage->width();
    request.mapHeight = MapImage->height();
    // The tiles and the user's elevation models, looked at afresh for each run.
    QString problem;
    request.terrain = morrowen::WindowTerrain(true, problem);
    if (!problem.isEmpty()) {
        ShowMessage(this, problem + QStringLiteral(" The terrain tiles serve alone."));
    }
    shownTerrain_ = request.terrain;
    shownTerrainKey_ = morrowen::TerrainKey(request.terrain);
    ShowResult(Run(request), inputs);
}

QString TMainForm::CurrentTerrainKey() const {
    QString ignored; // said by the next Calculate
    return morrowen::TerrainKey(morrowen::WindowTerrain(false, ignored));
}

CalcResult TMainForm::Run(const CalcRequest& request) {
    return RunCalculation(request);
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
    if (!shownInputs_ || !shownTerrain_ || MapImage->Image().isNull() ||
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
                                            shownInputs_->metric, *shownTerrain_);
        if (stage.status != MapStatus::Drawn || !ShowMapStage(stage)) {
            ClearMap();
        }
    } catch (const TileHeaderError&) {
        ClearMap(); // the next Calculate names the header
    }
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
    UpdatePathLength();
    UpdateStale();
}

void TMainForm::EndLocChange() {
    QString ignored; // said by the next Calculate
    const HeightFeedback feedback =
        EndHeightFeedback(ReadInputs(), morrowen::WindowTerrain(false, ignored));
    ShowHeight(EndHeight, feedback);
    UpdatePathLength();
    UpdateStale();
}

void TMainForm::UpdatePathLength() {
    // A location that does not parse leaves no distance of an earlier pair beside its
    // "Invalid ... Locator".
    const std::optional<PathSummary> summary = ComputePathSummary(ReadInputs());
    PathLength->setText(summary ? QString::fromStdString(summary->text)
                                : QStringLiteral("Path Length"));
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
    if (found.empty()) {
        QStringList folders{QDir::currentPath()};
        for (const std::string& folder : morrowen::XdgDataFolders()) {
            folders << QDir::cleanPath(QString::fromStdString(folder) +
                                       QStringLiteral("/morrowen"));
        }
        ShowMessage(
            this, QStringLiteral("The help file '%1' was found in none of the folders "
                                 "looked in: %2.")
                      .arg(QString::fromLatin1(HelpFileName), folders.join(QStringLiteral(", "))));
        return;
    }
    const QString file = QString::fromStdString(found);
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

namespace {

// A sentence of the core ("the radius must be ...") as a message box says it.
QString AsSentence(const std::string& text) {
    QString sentence = QString::fromStdString(text);
    if (!sentence.isEmpty()) {
        sentence[0] = sentence[0].toUpper();
        if (!sentence.endsWith(QLatin1Char('.'))) {
            sentence += QLatin1Char('.');
        }
    }
    return sentence;
}

// "53.12345 N 2.12345 W", as the degree fields read it.
QString DegreesText(double lat, double lon) {
    return QStringLiteral("%1 %2 %3 %4")
        .arg(std::fabs(lat), 0, 'f', 5)
        .arg(lat >= 0 ? QLatin1Char('N') : QLatin1Char('S'))
        .arg(std::fabs(lon), 0, 'f', 5)
        .arg(lon >= 0 ? QLatin1Char('E') : QLatin1Char('W'));
}

} // namespace

void TMainForm::CoverageClick() {
    if (!SpacingOf(*SpacingBox)) {
        ShowMessage(this, QString::fromStdString(
                              ProfileSpacingProblem(SpacingBox->currentText().toStdString())));
        return;
    }
    if (!CheckNumericFields()) {
        return;
    }
    for (TNumEdit* edit : CoveragePage->CheckedEdits()) {
        if (!edit->CheckValue()) {
            {
                const TNumEditExitCheckPause pause;
                PageControl->setCurrentWidget(CoveragePage);
            }
            edit->ShowCheckFailure();
            return;
        }
    }
    // The inputs of a Calculate, the RX's place aside; the page gives the RX mast.
    CoverageRequest request;
    request.inputs = ReadInputs();
    request.inputs.endText = request.inputs.startText;
    request.inputs.budget.reset();
    CoveragePage->ReadInto(request);
    QString problem;
    request.terrain = morrowen::WindowTerrain(true, problem);
    if (!problem.isEmpty()) {
        ShowMessage(this, problem + QStringLiteral(" The terrain tiles serve alone."));
    }
    if (!TerrainTilesPresent(request.terrain) && !SeaLevel->isChecked()) {
        // As a Calculate: no map of a world at sea level unless asked for.
        ShowMessage(this, QStringLiteral("No terrain tiles and no elevation models were found, "
                                         "so no coverage is calculated. Terrain tiles are "
                                         "looked for in: %1. To calculate anyway with every "
                                         "height at sea level, tick \"Calculate over sea level "
                                         "without terrain\" on the page Input Data.")
                              .arg(TerrainFolderList().join(QStringLiteral(", "))));
        return;
    }
    if (const std::string refusal = CheckCoverageRequest(request); !refusal.empty()) {
        ShowMessage(this, AsSentence(refusal));
        return;
    }
    const double rxGain = request.inputs.rxGain;
    const QString terrainKey = morrowen::TerrainKey(request.terrain);
    CoveragePage->Start(std::move(request), rxGain, terrainKey, SeaLevel->isChecked());
}

void TMainForm::CoverageCellChosen(double lat, double lon) {
    const CalcInputs now = ReadInputs();
    QString text;
    switch (RunLocationFormat(now.locationFormat)) {
    case LocatorFormat::Degrees: {
        const LatLon shown = FromOsgb36({lat, lon}, now.datum);
        text = DegreesText(shown.lat, shown.lon);
        break;
    }
    case LocatorFormat::NationalGrid: {
        const CLocator place(DegreesText(lat, lon).toStdString(), LocatorFormat::Degrees);
        text = QString::fromStdString(place.FormatNationalGrid());
        if (text == QLatin1String("Invalid")) {
            ShowMessage(this, QStringLiteral("The cell at %1 lies outside the national grid.")
                                  .arg(DegreesText(lat, lon)));
            return;
        }
        break;
    }
    default: {
        CLocator place(DegreesText(lat, lon).toStdString(), LocatorFormat::Degrees);
        text = QString::fromStdString(place.FormatMaidenhead());
        break;
    }
    }
    EndLoc->setText(text);
    RunCalculate();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (CoveragePage != nullptr) {
        CoveragePage->Stop();
    }
    QMainWindow::closeEvent(event);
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
        UpdateStale(); // tiles put in place or taken away meanwhile
    }
}
