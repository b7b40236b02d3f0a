#include "calc/Calculation.h"

#include "calc/FormatFixed.h"
#include "geo/Path.h"
#include "terrain/Gtopo30.h"
#include "terrain/Mapfunctions.h"
#include "terrain/Terrain.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <new>
#include <system_error>

namespace {

// Point colours of the two charts.
constexpr Rgb Brown{128, 64, 0};
constexpr Rgb Silver{192, 192, 192};
constexpr Rgb Black{0, 0, 0};
constexpr Rgb Red{255, 0, 0};
constexpr Rgb Purple{128, 0, 128};
constexpr Rgb Yellow{255, 255, 0};
// The "LOS" curve: yellow dark enough to show on the chart's white plot area.
constexpr Rgb DarkYellow{176, 136, 0};
constexpr Rgb Teal{0, 128, 128};
constexpr Rgb Blue{0, 0, 255};
constexpr Rgb Lime{0, 255, 0};

// The lapse rate that the window hands to the prediction, N-units/km.
constexpr double WindowDeltaN = 12.0;

// The lookup's "no height" threshold of the height labels: the tiles' sea value -9999 and
// the outside value -10000 both count as no height.
constexpr int NoHeightLimit = -9999;

// Whole number of a double, toward zero. The values here (heights in metres or feet, masts
// within their limits) lie well inside the int range; anything else is held at its ends and
// NaN counts as 0, so that no input makes the conversion undefined.
int Truncate(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return static_cast<int>(std::trunc(std::clamp(value, lowest, highest)));
}

HeightFeedback HeightFeedbackFor(const CalcInputs& inputs, bool transmitter,
                                 const morrowen::TerrainView& terrain) {
    HeightFeedback feedback;
    CLocator own = transmitter ? MakeStartLocation(inputs) : MakeEndLocation(inputs);
    const char* side = transmitter ? "TX" : "RX";
    if (!own.IsValid()) {
        feedback.text = std::string("Invalid ") + side + " Locator";
        return feedback;
    }
    feedback.locationValid = true;
    int height = NoHeightLimit;
    try {
        CGTOPO30 source(terrain);
        height = source.GetHeight(own.GetLatitude(), own.GetLongitude(), true);
    } catch (const TileHeaderError& error) {
        feedback.error = error.what();
        height = NoHeightLimit;
    }
    if (height > NoHeightLimit) {
        feedback.heightM = height;
        const std::string number =
            inputs.metric
                ? std::to_string(height)
                : std::to_string(static_cast<long>(std::floor(height * FeetPerMetre + 0.5)));
        feedback.text = std::string(side) + " ASL " + number + (inputs.metric ? " m" : " ft");
    } else {
        feedback.text = transmitter ? "Sea or missing data" : "Invalid Data or RX located in Sea";
    }
    if (inputs.locationFormat == LocatorFormat::NationalGrid) {
        feedback.text += "  (" + own.AsText(LocatorFormat::NationalGrid) + ")";
    }
    return feedback;
}

ChartPoint Point(double x, double y, Rgb colour) {
    return ChartPoint{x, y, colour};
}

// The first input outside the window's limits, as its sentence; empty when all pass.
std::string CheckInputs(const CalcInputs& inputs) {
    const bool p452_18 = inputs.method == PredictionMethod::P452_18;
    for (const NumericField& field : NumericFields) {
        if (p452_18 && field.member == &CalcInputs::frequency) {
            continue; // the method's own limits, below
        }
        std::string problem = CheckNumericField(field, inputs.*field.member);
        if (!problem.empty()) {
            return problem;
        }
    }
    return p452_18 ? morrowen::CheckP452_18Inputs(inputs) : std::string();
}

ProfileData ProfileDataOf(const CTerrain& terrain) {
    ProfileData data;
    const int n = terrain.sampleCount;
    double pathKm = 0;
    double azimuth = 0;
    terrain.path.GetDistanceAzimuth(pathKm, azimuth);
    data.sampleCount = n;
    data.spacingKm = CTerrain::SpacingFor(pathKm).spacingKm;
    data.maxHeightM = terrain.maxHeight;
    data.midBulgeM = terrain.midBulge;
    data.txTopM = terrain.txTop;
    data.rxTopM = terrain.rxTop;
    data.hull.assign(terrain.hullIndex.begin(), terrain.hullIndex.begin() + terrain.hullCount);
    data.distanceKm.assign(terrain.distance.begin(), terrain.distance.begin() + n);
    data.heightM.assign(terrain.height.begin(), terrain.height.begin() + n);
    data.bulgeM.assign(terrain.bulge.begin(), terrain.bulge.begin() + n);
    data.losM.assign(terrain.losLine.begin(), terrain.losLine.begin() + n);
    data.fresnelM.assign(terrain.fresnel.begin(), terrain.fresnel.begin() + n);
    return data;
}

// Two locations closer than this (km) are one place: no path, no profile, no map.
constexpr double SamePlaceKm = 1e-6;

} // namespace

std::string AbsoluteFolder(const std::string& directory) {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(directory, ec);
    if (ec) {
        return directory;
    }
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

namespace {

TerrainCoverage CoverageOf(const CTerrain& terrain, const morrowen::TerrainView& view) {
    TerrainCoverage coverage;
    coverage.samples = terrain.sampleCount;
    coverage.sea = terrain.seaSamples;
    coverage.missing = terrain.missingSamples;
    coverage.tilesFound = TerrainTilesPresent(view);
    coverage.directory = AbsoluteFolder(view.Directory());
    coverage.sources = terrain.sources;
    return coverage;
}

Rgb FromDisplayed(std::uint32_t colour) {
    return Rgb{static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
               static_cast<int>(colour & 0xFF)};
}

} // namespace

bool TerrainTilesPresent(const std::string& directory) {
    return TerrainTilesPresent(morrowen::TerrainStore::Process().Refresh(directory));
}

bool TerrainTilesPresent(const morrowen::TerrainView& terrain) {
    const morrowen::ElevationSource* models = terrain.Elevation();
    return terrain.AvailableCount() > 0 || (models != nullptr && !models->Rasters().empty());
}

int MissingTerrainPercent(const TerrainCoverage& coverage) {
    if (coverage.missing <= 0 || coverage.samples <= 0) {
        return 0;
    }
    if (coverage.missing >= coverage.samples) {
        return 100;
    }
    const double percent = 100.0 * coverage.missing / coverage.samples;
    return std::clamp(static_cast<int>(std::floor(percent + 0.5)), 1, 99);
}

std::string TerrainWarningText(const TerrainCoverage& coverage) {
    if (!coverage.tilesFound) {
        return "No terrain tiles in '" + coverage.directory + "': every height counts as 0 m";
    }
    const int percent = MissingTerrainPercent(coverage);
    if (percent == 0) {
        return {};
    }
    return "No terrain data for " + std::to_string(percent) + " % of the path";
}

HeightFeedback StartHeightFeedback(const CalcInputs& inputs, const std::string& terrainDirectory) {
    return HeightFeedbackFor(inputs, true,
                             morrowen::TerrainStore::Process().Refresh(terrainDirectory));
}

HeightFeedback EndHeightFeedback(const CalcInputs& inputs, const std::string& terrainDirectory) {
    return HeightFeedbackFor(inputs, false,
                             morrowen::TerrainStore::Process().Refresh(terrainDirectory));
}

HeightFeedback StartHeightFeedback(const CalcInputs& inputs, const morrowen::TerrainView& terrain) {
    return HeightFeedbackFor(inputs, true, terrain);
}

HeightFeedback EndHeightFeedback(const CalcInputs& inputs, const morrowen::TerrainView& terrain) {
    return HeightFeedbackFor(inputs, false, terrain);
}

std::optional<PathSummary> ComputePathSummary(const CalcInputs& inputs) {
    const CLocator start = MakeStartLocation(inputs);
    const CLocator end = MakeEndLocation(inputs);
    if (!start.IsValid() || !end.IsValid()) {
        return std::nullopt;
    }
    PathSummary summary;
    double backDistance = 0;
    CPath(start, end).GetDistanceAzimuth(summary.distanceKm, summary.azimuthDeg);
    CPath(end, start).GetDistanceAzimuth(backDistance, summary.backAzimuthDeg);
    const std::string azimuths = FormatFixed(summary.azimuthDeg, 3, 0) + "/" +
                                 FormatFixed(summary.backAzimuthDeg, 3, 0) + " deg";
    if (inputs.metric) {
        summary.text = "DX = " + FormatFixed(summary.distanceKm, 6, 1) + " km  az = " + azimuths;
    } else {
        summary.text = "DX = " + FormatFixed(summary.distanceKm * MilesPerKm, 6, 1) +
                       " miles  az = " + azimuths;
    }
    return summary;
}

ProfileStage MakeProfileStage(const ProfileData& data, const CalcInputs& inputs) {
    ProfileStage stage;
    stage.data = data;
    // Never more samples than every array holds.
    const std::size_t n =
        std::min({static_cast<std::size_t>(std::max(data.sampleCount, 0)), data.distanceKm.size(),
                  data.heightM.size(), data.bulgeM.size(), data.losM.size(), data.fresnelM.size()});
    const char* titles[5] = {"Terrain", "Earth Bulge", "LOS Line", "Lower Fresnel",
                             "Upper Fresnel"};
    for (int s = 0; s < 5; ++s) {
        stage.series[s].title = titles[s];
        stage.series[s].points.reserve(n);
    }
    stage.tableLines.reserve(n + 1);
    stage.tableLines.emplace_back(inputs.metric ? ProfileHeader : ImperialProfileHeader);

    const double scale = inputs.metric ? 1.5 : 4.9;
    stage.leftAxisTitle = inputs.metric ? "Height (m)" : "Height (ft)";
    stage.bottomAxisTitle = inputs.metric ? "Range (km)" : "Range (miles)";
    stage.leftAxisMin = 0;
    stage.leftAxisMax = data.maxHeightM * scale;
    if (!inputs.flatEarth) {
        stage.leftAxisMax += data.midBulgeM * scale;
    }

    for (std::size_t i = 0; i < n; ++i) {
        // The table shows the antenna tops at both ends, the chart the ground beneath them.
        int ground = data.heightM[i];
        if (i == 0) {
            ground = Truncate(ground - inputs.txMast);
        }
        if (i == n - 1) {
            ground = Truncate(ground - inputs.rxMast);
        }
        const int b = inputs.flatEarth ? 0 : data.bulgeM[i];
        const int los = data.losM[i];
        const int fresnel = data.fresnelM[i];
        auto& series = stage.series;
        if (inputs.metric) {
            const double x = data.distanceKm[i];
            stage.tableLines.push_back(FormatFixed(x, 6, 2) + "   " +
                                       std::to_string(data.heightM[i]));
            const int ray = b + los;
            series[TerrainSeries].points.push_back(Point(x, ground + b, Brown));
            series[EarthBulgeSeries].points.push_back(Point(x, b, Silver));
            series[LosLineSeries].points.push_back(Point(x, ray, Black));
            series[LowerFresnelSeries].points.push_back(Point(x, ray + fresnel, Red));
            series[UpperFresnelSeries].points.push_back(Point(x, ray - fresnel, Red));
        } else {
            const double x = data.distanceKm[i] * MilesPerKm;
            stage.tableLines.push_back(
                FormatFixed(x, 4, 2) + "   " +
                std::to_string(Truncate(data.heightM[i] * FeetPerMetre + 0.5)) + "    " +
                std::to_string(Truncate(data.bulgeM[i] * FeetPerMetre + 0.5)));
            const int rayFt = Truncate((b + los) * FeetPerMetre + 0.5);
            series[TerrainSeries].points.push_back(
                Point(x, (ground + b) * FeetPerMetre + 0.5, Brown));
            series[EarthBulgeSeries].points.push_back(Point(x, b * FeetPerMetre + 0.5, Silver));
            series[LosLineSeries].points.push_back(Point(x, rayFt, Black));
            series[LowerFresnelSeries].points.push_back(
                Point(x, rayFt + fresnel * FeetPerMetre + 0.5, Red));
            series[UpperFresnelSeries].points.push_back(
                Point(x, rayFt - fresnel * FeetPerMetre + 0.5, Red));
        }
    }
    return stage;
}

LinkParameters MakeLinkParameters(const CalcInputs& inputs, double latitudeDeg) {
    LinkParameters link;
    link.latitudeDeg = latitudeDeg;
    link.frequencyGHz = inputs.frequency;
    link.txGainDbi = inputs.txGain;
    link.rxGainDbi = inputs.rxGain;
    link.txHeightM = inputs.txMast;
    link.rxHeightM = inputs.rxMast;
    link.n0 = inputs.surfaceRefractivity;
    link.deltaN = WindowDeltaN;
    return link;
}

// The largest "flat band" path loss of a link budget, as the window's hint puts it: 1 W
// and a 1 dB noise figure. Its terms, in the window's order:
//   txGainDbi + rxGainDbi  the antenna gains, dBi;
//   0      the transmitter power, 10 log10(1 W) = 0 dBW;
//   228.6  -10 log10 k, Boltzmann's constant k = 1.380649e-23 J/K, in dBW/(K Hz): the
//          thermal noise of 1 K in 1 Hz is -228.6 dBW;
//   -24    the noise temperature of the receiver in dBK: 10 log10 T with T of about 251 K
//          (10^2.4). The window names only the 1 dB noise figure, which alone gives
//          290 K (10^0.1 - 1) = 75 K, 18.8 dBK, and the 290 K reference itself 24.6 dBK;
//          24 is the window's figure and is kept as it stands;
//   -20    a further 20 dB that the window does not name (a bandwidth of 100 Hz, 20 dBHz,
//          or a required carrier-to-noise ratio of 20 dB, would each give it).
// So the level is the gains plus 184.6 dB.
double ReferenceLevel(double txGainDbi, double rxGainDbi) {
    return txGainDbi + rxGainDbi + 0 + 228.6 - 24 - 20;
}

Rgb MarginColour(double marginDb) {
    if (marginDb >= 20) {
        return Lime;
    }
    if (marginDb >= 0) {
        return Yellow;
    }
    return Red; // below the reference level (and a margin that is not a number)
}

std::string PredictionLine(double percentage, double total, double lineOfSight, double diffraction,
                           double troposcatter, double ducting) {
    std::string line = FormatFixed(percentage, 4, 3) + "   " + FormatFixed(total, 4, 1);
    for (double value : {lineOfSight, diffraction, troposcatter, ducting}) {
        line += ",   " + FormatFixed(value, 4, 1);
    }
    return line + " dB";
}

std::string PathTypeText(PathClass pathClass) {
    switch (pathClass) {
    case PathClass::LineOfSight:
        return "Free Space Path";
    case PathClass::SubPathDiffraction:
        return "Free Space Path with Sub-diffraction";
    case PathClass::TransHorizon:
        return "Trans Horizon Path";
    case PathClass::Failed:
        break;
    }
    return "Problem in 452 Calculation";
}

std::optional<std::string> PathTypeShortText(PathClass pathClass) {
    switch (pathClass) {
    case PathClass::LineOfSight:
        return "Line of Sight";
    case PathClass::SubPathDiffraction:
        return "Near Line of Sight";
    case PathClass::TransHorizon:
        return "Not Line of Sight";
    case PathClass::Failed:
        break;
    }
    return std::nullopt;
}

double GasLossDb(double frequencyGHz, double waterVapour, double distanceKm) {
    return GasSpecificAttenuation(frequencyGHz, waterVapour) * distanceKm;
}

std::string GasLossText(double gasLossDb) {
    return "Gas Loss = " + FormatFixed(gasLossDb, 6, 1) + " dB";
}

PredictionStage MakePredictionStage(const Prediction& prediction, const CalcInputs& inputs,
                                    double gasPathKm) {
    PredictionStage stage;
    stage.pathClass = prediction.pathClass;
    stage.analysis = prediction.analysis;
    stage.percentages = prediction.percentages;
    stage.referenceLevelDb = ReferenceLevel(inputs.txGain, inputs.rxGain);
    const char* titles[5] = {"Total Loss", "LOS", "Diffraction", "Troposcatter", "Ducting"};
    for (int s = 0; s < 5; ++s) {
        stage.series[s].title = titles[s];
    }
    stage.tableLines.emplace_back(PredictionHeader);

    const std::size_t count = prediction.percentages.size();
    const bool filled =
        prediction.pathClass != PathClass::Failed && count > 0 &&
        prediction.total.size() == count && prediction.lineOfSight.size() == count &&
        prediction.diffraction.size() == count && prediction.troposcatter.size() == count &&
        prediction.ducting.size() == count;
    if (filled) {
        stage.total = prediction.total;
        stage.lineOfSight = prediction.lineOfSight;
        stage.diffraction = prediction.diffraction;
        stage.troposcatter = prediction.troposcatter;
        stage.ducting = prediction.ducting;
        const double median = prediction.total[count - 1];
        stage.medianLossDb = median;
        stage.marginDb = stage.referenceLevelDb - median;
        stage.medianLossText = FormatFixed(median, 6, 0) + " dB";
        stage.medianLossColour = MarginColour(*stage.marginDb);
        const bool mechanisms = inputs.showMechanisms;
        stage.legendVisible = mechanisms;
        for (std::size_t i = 0; i < count; ++i) {
            const double p = prediction.percentages[i];
            stage.series[TotalLossSeries].points.push_back(Point(p, prediction.total[i], Purple));
            // Each mechanism that makes up the total of this path class; the driver's 0 dB
            // for a mechanism that does not apply is no loss to draw (it would squash the
            // real curves against the top of the axis). Within line of sight the total is the
            // line-of-sight loss, with sub-path diffraction plus an excess loss of a few dB.
            if (mechanisms && prediction.pathClass == PathClass::TransHorizon) {
                stage.series[DiffractionSeries].points.push_back(
                    Point(p, prediction.diffraction[i], Red));
                stage.series[TroposcatterSeries].points.push_back(
                    Point(p, prediction.troposcatter[i], Teal));
                stage.series[DuctingSeries].points.push_back(Point(p, prediction.ducting[i], Blue));
            } else if (mechanisms) {
                stage.series[LosSeries].points.push_back(
                    Point(p, prediction.lineOfSight[i], DarkYellow));
            }
            stage.tableLines.push_back(PredictionLine(
                p, prediction.total[i], prediction.lineOfSight[i], prediction.diffraction[i],
                prediction.troposcatter[i], prediction.ducting[i]));
        }
    } else {
        // No results to show: the median label goes back to its dashes, no series has
        // points and the table holds its header alone.
        stage.pathClass = PathClass::Failed;
        stage.medianLossText = NoMedianLossText;
    }
    stage.pathTypeText = PathTypeText(stage.pathClass);
    stage.pathTypeShortText = PathTypeShortText(stage.pathClass);
    stage.gasPathKm = gasPathKm;
    stage.gasLossDb = GasLossDb(inputs.frequency, inputs.waterVapour, gasPathKm);
    stage.gasLossText = GasLossText(stage.gasLossDb);
    return stage;
}

std::string MapHeightText(int heightM, bool metric) {
    if (metric) {
        return std::to_string(heightM) + " m";
    }
    return std::to_string(static_cast<long>(std::floor(heightM * FeetPerMetre + 0.5))) + " ft";
}

MapStage MakeMapStage(const CLocator& start, const CLocator& end, int width, int height,
                      bool metric, const std::string& terrainDirectory) {
    return MakeMapStage(start, end, width, height, metric,
                        morrowen::TerrainStore::Process().Refresh(terrainDirectory));
}

MapStage MakeMapStage(const CLocator& start, const CLocator& end, int width, int height,
                      bool metric, const morrowen::TerrainView& terrain) {
    MapStage stage;
    try {
        const TerrainMap built =
            BuildTerrainMap(start.GetLatitude(), start.GetLongitude(), end.GetLatitude(),
                            end.GetLongitude(), width, height, terrain);
        const MapWindow& window = built.window;
        stage.cellSize = window.cellSize;
        stage.west = window.west;
        stage.south = window.south;
        stage.width = window.width;
        stage.height = window.height;
        stage.widened = window.widened;
        if (built.status == TerrainMapStatus::RasterProblem) {
            stage.status = MapStatus::RasterProblem;
            return stage;
        }
        if (built.status != TerrainMapStatus::Painted) {
            stage.status = MapStatus::NoGrid;
            return stage;
        }
        stage.status = MapStatus::Drawn;
        stage.pixels.reserve(built.pixels.size());
        bool hasHeights = false; // the scale's colours never reach the path's white
        for (std::uint32_t colour : built.pixels) {
            stage.hasSea = stage.hasSea || colour == MapNoDataColour;
            stage.hasNoData = stage.hasNoData || colour == MapOutsideColour;
            hasHeights = hasHeights || (colour != MapNoDataColour && colour != MapOutsideColour &&
                                        colour != MapPathColour);
            stage.pixels.push_back(FromDisplayed(colour));
        }
        const MapPixel tx = MapPixelOf(window, start.GetLatitude(), start.GetLongitude());
        const MapPixel rx = MapPixelOf(window, end.GetLatitude(), end.GetLongitude());
        stage.txX = Truncate(tx.x);
        stage.txY = Truncate(tx.y);
        stage.rxX = Truncate(rx.x);
        stage.rxY = Truncate(rx.y);
        if (!hasHeights) {
            return stage; // sea and no data only: no height scale to show
        }
        // The key: the scale as the map paints it, 0 m to gridMax with hues 90 to 360, and
        // below sea level down to the lowest valid height (hues 0 to 30).
        const int top = std::clamp(built.gridMax, 0, 32767);
        const int bottom = std::clamp(built.gridMin, -1000, 0);
        constexpr int KeySteps = 64;
        for (int i = 0; i < KeySteps; ++i) {
            const int h = bottom + static_cast<int>(std::lround(static_cast<double>(top - bottom) *
                                                                i / (KeySteps - 1)));
            stage.keyColours.push_back(FromDisplayed(DisplayedColour(
                MapColour(static_cast<std::int16_t>(h), 0, static_cast<std::int16_t>(top)))));
        }
        stage.keyBottom = bottom;
        stage.keyTop = top;
        stage.keyBottomText = MapHeightText(bottom, metric);
        stage.keyTopText = MapHeightText(top, metric);
    } catch (const std::bad_alloc&) {
        stage.status = MapStatus::RasterProblem;
        stage.pixels.clear();
    }
    return stage;
}

CalcResult RunCalculation(const CalcRequest& request) {
    CalcResult result;
    const CalcInputs& inputs = request.inputs;
    const CLocator start = MakeStartLocation(inputs);
    const CLocator end = MakeEndLocation(inputs);
    if (!start.IsValid() || !end.IsValid()) {
        result.end = RunEnd::InvalidLocation;
        return result;
    }
    if (std::string problem = CheckInputs(inputs); !problem.empty()) {
        result.end = RunEnd::InvalidInput;
        result.message = std::move(problem);
        return result;
    }
    double pathKm = 0;
    double azimuthDeg = 0;
    CPath(start, end).GetDistanceAzimuth(pathKm, azimuthDeg);
    if (!(pathKm >= SamePlaceKm)) {
        result.end = RunEnd::SameLocation;
        result.message = SameLocationText;
        return result;
    }
    try {
        // One view for every stage: profile and map read the same sources.
        const morrowen::TerrainView view =
            request.terrain ? *request.terrain
                            : morrowen::TerrainStore::Process().Refresh(request.terrainDirectory);
        // Profile stage. The masts pass to the profile as whole metres.
        const CTerrain terrain(start, end, inputs.kFactor, inputs.frequency,
                               Truncate(inputs.txMast), Truncate(inputs.rxMast), view);
        ProfileStage profile = MakeProfileStage(ProfileDataOf(terrain), inputs);
        profile.terrain = CoverageOf(terrain, view);
        profile.terrainWarning = TerrainWarningText(profile.terrain);

        // Map stage.
        std::optional<MapStage> map;
        std::optional<std::string> message;
        if (request.drawMap) {
            MapStage stage =
                MakeMapStage(start, end, request.mapWidth, request.mapHeight, inputs.metric, view);
            if (stage.status == MapStatus::RasterProblem) {
                result.end = RunEnd::RasterProblem;
                result.message = RasterProblemText;
                result.profile = std::move(profile);
                return result;
            }
            if (stage.status == MapStatus::NoGrid) {
                message = BitmapProblemText;
            }
            map = std::move(stage);
        }

        if (inputs.method == PredictionMethod::P452_18) {
            result.p452_18 = morrowen::RunP452_18OverTerrain(terrain, inputs);
            result.end = RunEnd::Completed;
            result.message = std::move(message);
            result.profile = std::move(profile);
            result.map = std::move(map);
            result.prediction = MakeP452_18Stage(*result.p452_18, inputs);
            return result;
        }

        // Prediction stage, then the gas loss over the path length.
        const Prediction prediction = PredictTransmissionLoss(
            terrain, MakeLinkParameters(inputs, start.GetLatitude()), TimePercentages);

        result.end = RunEnd::Completed;
        result.message = std::move(message);
        result.profile = std::move(profile);
        result.map = std::move(map);
        result.prediction = MakePredictionStage(prediction, inputs, pathKm);
    } catch (const TileHeaderError& error) {
        CalcResult failed;
        failed.end = RunEnd::TileHeaderError;
        failed.message = error.what();
        return failed;
    }
    return result;
}
