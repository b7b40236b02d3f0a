#include "calc/Coverage.h"

#include "calc/Calculation.h"
#include "calc/SeaDistances.h"
#include "geo/Earth.h"
#include "geo/Path.h"
#include "terrain/Gtopo30.h"
#include "terrain/Terrain.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <limits>
#include <mutex>
#include <numbers>

namespace morrowen {

namespace {

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
// Below this a link has no path (as RunCalculation refuses it).
constexpr double SamePlaceKm = 1e-6;
// The least number of rays, for a radius smaller than a few cells.
constexpr int MinRays = 8;

double KmPerDegree() {
    return EarthRadiusKm * std::numbers::pi / 180;
}

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// The masts as the profile takes them: whole metres toward zero (RunCalculation's Truncate).
int WholeMetres(double value) {
    if (!(value == value)) {
        return 0;
    }
    return static_cast<int>(std::trunc(std::clamp(value, -1e9, 1e9)));
}

// The grid's layout round the transmitter: cells of cellDeg, the transmitter at the centre of
// the middle cell, mLat rows and mLon columns each side.
struct Layout {
    double cellDeg = 0;
    int mLat = 0;
    int mLon = 0;
    double cosPoleward = 1; // the cosine of the disc's latitude nearest a pole
    std::size_t Cells() const {
        return static_cast<std::size_t>(2 * mLat + 1) * static_cast<std::size_t>(2 * mLon + 1);
    }
};

Layout LayoutFor(double latDeg, double radiusKm, double arcSeconds) {
    Layout layout;
    layout.cellDeg = arcSeconds / 3600;
    const double spanLat = radiusKm / KmPerDegree();
    layout.cosPoleward = std::cos(Radians(std::min(89.0, std::fabs(latDeg) + spanLat)));
    const double spanLon = std::min(180.0, spanLat / layout.cosPoleward);
    layout.mLat = static_cast<int>(std::ceil(spanLat / layout.cellDeg));
    layout.mLon = static_cast<int>(std::ceil(spanLon / layout.cellDeg));
    return layout;
}

// The finest pixel of the view's elevation models, arc-seconds of latitude; 0 without any.
double FinestModelArcSeconds(const TerrainView& view) {
    const ElevationSource* models = view.Elevation();
    double finestM = 0;
    if (models != nullptr) {
        for (const ElevationRaster& raster : models->Rasters()) {
            if (raster.resolutionM > 0 && (finestM == 0 || raster.resolutionM < finestM)) {
                finestM = raster.resolutionM;
            }
        }
    }
    return finestM / 1000 / KmPerDegree() * 3600;
}

double ArcSecondsOf(const CoverageRequest& request) {
    if (request.arcSeconds) {
        return *request.arcSeconds;
    }
    const double finest = FinestModelArcSeconds(request.terrain);
    return finest > 0 ? std::max(finest, MinCoverageArcSeconds) : DefaultCoverageArcSeconds;
}

bool TakesPercent(const MethodDescription& method) {
    const CommonFieldUse* use = FindCommonUse(method, PercentOption);
    return use != nullptr && use->use == CommonUse::OwnLimits;
}

// The inputs' percentages for the request's one percentage, and its index among those the
// method is given; an empty optional when the method cannot give it.
std::optional<std::size_t> SetPercentages(const MethodDescription& method, double percent,
                                          CalcInputs& inputs) {
    inputs.tablePercentages = false;
    if (TakesPercent(method)) {
        inputs.percentages = {percent};
        return 0;
    }
    inputs.percentages.clear();
    const std::vector<double> list = PredictionPercentages(inputs);
    const auto at = std::find(list.begin(), list.end(), percent);
    if (at == list.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(at - list.begin());
}

std::string PercentageList() {
    std::string text;
    for (double p : TimePercentages) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", p);
        text += (text.empty() ? "" : ", ") + std::string(buffer);
    }
    return text;
}

// The loss at percentage `index` of a method's prediction, as a link's prediction stage
// takes it (MakePredictionStage): NaN when the method refused, failed or gave a prediction
// short of any column.
double LossOf(const MethodResult& result, std::size_t index) {
    const Prediction& p = result.prediction;
    const std::size_t count = p.percentages.size();
    const bool filled = p.pathClass != PathClass::Failed && count > 0 && p.total.size() == count &&
                        p.lineOfSight.size() == count && p.diffraction.size() == count &&
                        p.troposcatter.size() == count && p.ducting.size() == count;
    if (!filled || !result.refusal.empty() || index >= count) {
        return Nan;
    }
    return p.total[index];
}

// What every worker shares.
struct Shared {
    Shared(const CoverageRequest& request, const CalcInputs& inputs, std::size_t percentIndex)
        : request(request), inputs(inputs),
          method(*MethodOf(inputs)), percentages{PredictionPercentages(inputs).at(percentIndex)},
          tx(MakeStartLocation(request.inputs)), txPoint{tx.GetLatitude(), tx.GetLongitude()} {}
    const CoverageRequest& request;
    const CalcInputs& inputs; // with the percentages set
    const MethodDescription& method;
    // The one percentage the method is given: each percentage's loss is computed on its own,
    // so that the loss at it is the one a link's list of percentages gives there.
    const std::vector<double> percentages;
    // The loss of the method over along, as a link's prediction stage gives it.
    double Predict(const MethodProfile& along, const MethodLink& link) const {
        MethodRequest asked{along, link, inputs.methodValues, percentages};
        asked.lossesOnly = true;
        return LossOf(method.predict(asked), 0);
    }
    CLocator tx;
    itu::GeoPoint txPoint{};
    std::vector<int> bySource;
    std::mutex sourcesMutex;
    std::atomic<std::size_t> done{0};
    std::mutex progressMutex;

    void AddSources(const std::vector<int>& counts) {
        std::lock_guard<std::mutex> lock(sourcesMutex);
        for (std::size_t i = 0; i < counts.size() && i < bySource.size(); ++i) {
            bySource[i] += counts[i];
        }
    }
    // The sources of whole links (exact mode), merged by name.
    std::vector<ServedSource> served;
    void AddServed(const std::vector<ServedSource>& more) {
        std::lock_guard<std::mutex> lock(sourcesMutex);
        for (const ServedSource& source : more) {
            const auto same = std::find_if(served.begin(), served.end(),
                                           [&](const auto& s) { return s.name == source.name; });
            if (same == served.end()) {
                served.push_back(source);
            } else {
                same->samples += source.samples;
            }
        }
    }
    void Done(std::size_t total) {
        const std::size_t now = ++done;
        if (request.progress) {
            std::lock_guard<std::mutex> lock(progressMutex);
            request.progress(now, total);
        }
    }
};

// The link from the transmitter to rx exactly as a link run predicts it: the profile of
// CTerrain, the method over it.
double LinkLoss(Shared& shared, const CLocator& rx, bool countSources) {
    const CalcInputs& inputs = shared.inputs;
    const CPath path(shared.tx, rx);
    double pathKm = 0;
    double azimuthDeg = 0;
    path.GetDistanceAzimuth(pathKm, azimuthDeg);
    if (!(pathKm >= SamePlaceKm)) {
        return Nan;
    }
    const TerrainView& view = shared.request.terrain;
    const CTerrain terrain(shared.tx, rx, inputs.kFactor, inputs.frequency,
                           WholeMetres(inputs.txMast), WholeMetres(inputs.rxMast), view,
                           ProfileDetail::HeightsOnly, inputs.spacing);
    if (countSources) {
        shared.AddServed(terrain.sources);
    }
    const MethodLink link = MakeMethodLink(
        inputs, shared.txPoint, itu::GeoPoint{rx.GetLatitude(), rx.GetLongitude()}, pathKm);
    MethodProfile along = MethodProfileOf(terrain, inputs);
    along.seaDistanceKm = [&terrain, &view] { return SeaDistancesOf(terrain, view); };
    return shared.Predict(along, link);
}

enum class NoHeight { None, Sea, Missing };

NoHeight KindOf(int height, const CGTOPO30& source) {
    if (height == source.OutsideValue()) {
        return NoHeight::Missing;
    }
    return height == source.NoDataValue() ? NoHeight::Sea : NoHeight::None;
}

void Count(std::vector<int>& bySource, int source) {
    if (source >= 0 && static_cast<std::size_t>(source) < bySource.size()) {
        ++bySource[static_cast<std::size_t>(source)];
    }
}

struct RayPlan {
    int rays = 0;
    int points = 0;          // receivers per ray, at k x spacing for k = 1 .. points
    double spacingKm = 0.25; // of the rays' samples
    bool fixed = false;      // the spacing is the user's (SpacingAt), else the standard rule
};

// The spacing a link's profile of pathKm takes by the plan's rule.
CTerrain::SampleSpacing LinkSpacing(const RayPlan& plan, double pathKm) {
    return plan.fixed ? CTerrain::SpacingAt(pathKm, plan.spacingKm) : CTerrain::SpacingFor(pathKm);
}

// One ray: its samples read once, then each receiver's link over the samples before it.
void RunRay(Shared& shared, const RayPlan& plan, int j, std::vector<float>& losses,
            std::vector<CoverageRayPoint>* keep) {
    const CalcInputs& inputs = shared.inputs;
    const TerrainView& view = shared.request.terrain;
    const CLocator& tx = shared.tx;
    const int K = plan.points;
    const double s = plan.spacingKm;

    // The ray's far end on its bearing, and the sampler of the link to it.
    double farLat = 0;
    double farLon = 0;
    CPath(tx, tx).PointAtBearing(360.0 * j / plan.rays, K * s, farLat, farLon);
    CLocator far = tx;
    far.MoveTo(farLat, farLon);
    const PathSampler sampler(CPath(tx, far), tx);

    CGTOPO30 reader(view, CGTOPO30::BorrowView{});
    const ElevationSource* models = view.Elevation();
    std::vector<int> bySource(
        TileCount + (models != nullptr ? models->Rasters().size() : std::size_t{0}), 0);

    // The transmitter's ground as a link reads it (its site lookup).
    const int txMast = WholeMetres(inputs.txMast);
    const int rxMast = WholeMetres(inputs.rxMast);
    const int txGround = reader.GetHeight(tx.GetLatitude(), tx.GetLongitude(), true);
    const NoHeight txKind = KindOf(txGround, reader);
    const int txTop = txMast + (txKind == NoHeight::None ? txGround : 0);

    const auto n = static_cast<std::size_t>(K) + 1;
    std::vector<double> lat(n, 0.0);
    std::vector<double> lon(n, 0.0);
    std::vector<int> height(n, 0);
    std::vector<unsigned char> sea(n, 0);
    for (int k = 1; k <= K; ++k) {
        const auto i = static_cast<std::size_t>(k);
        sampler.PointAlongPath(k * s, lat[i], lon[i]);
        const int h = reader.GetHeight(lat[i], lon[i], true);
        Count(bySource, reader.LastSource());
        const NoHeight kind = KindOf(h, reader);
        height[i] = kind == NoHeight::None ? h : 0;
        sea[i] = kind == NoHeight::Sea ? 1 : 0;
    }
    shared.AddSources(bySource);

    SeaDistanceReader seaReader(view);
    std::vector<double> raySea; // of the ray's samples, when the method asks
    MethodProfile along;
    for (int k = 1; k <= K; ++k) {
        const auto r = static_cast<std::size_t>(k);
        CLocator rx = tx;
        rx.MoveTo(lat[r], lon[r]);
        const CPath path(tx, rx);
        double pathKm = 0;
        double azimuthDeg = 0;
        path.GetDistanceAzimuth(pathKm, azimuthDeg);
        double loss = Nan;
        const CTerrain::SampleSpacing spacing = LinkSpacing(plan, pathKm);
        const int count = spacing.count;
        if (!(pathKm >= SamePlaceKm)) {
            loss = Nan;
        } else if (spacing.spacingKm != s || count < 2 || count - 2 > k) {
            // Not the ray's samples: the link's own profile.
            loss = LinkLoss(shared, rx, false);
        } else {
            const auto m = static_cast<std::size_t>(count);
            along.distanceKm.resize(m);
            along.groundM.resize(m);
            along.sea.resize(m);
            // As CTerrain samples: i x spacing, the receiver at the path's length; the ends'
            // tops less the masts.
            for (std::size_t i = 0; i + 1 < m; ++i) {
                along.distanceKm[i] = static_cast<int>(i) * spacing.spacingKm;
            }
            along.distanceKm[m - 1] = pathKm;
            along.groundM[0] = static_cast<double>(txTop - txMast);
            along.sea[0] = txKind == NoHeight::Sea ? 1 : 0;
            for (std::size_t i = 1; i + 1 < m; ++i) {
                along.groundM[i] = static_cast<double>(height[i]);
                along.sea[i] = sea[i];
            }
            along.groundM[m - 1] = static_cast<double>((rxMast + height[r]) - rxMast);
            along.sea[m - 1] = sea[r];
            // The sea distances at the link's points: its ends on its own bearing, the ray's
            // samples between (each sample's found once for the ray).
            along.seaDistanceKm = [&, m, pathKm] {
                if (raySea.empty()) {
                    raySea.assign(n, 0.0);
                    for (std::size_t i = 1; i < n; ++i) {
                        raySea[i] = sea[i] != 0 ? 0 : seaReader.At(lat[i], lon[i]);
                    }
                }
                const PathSampler own(path, tx);
                std::vector<double> km(m);
                double la = 0;
                double lo = 0;
                own.PointAlongPath(0, la, lo);
                km[0] = along.sea[0] != 0 ? 0 : seaReader.At(la, lo);
                std::copy(raySea.begin() + 1, raySea.begin() + static_cast<std::ptrdiff_t>(m - 1),
                          km.begin() + 1);
                own.PointAlongPath(pathKm, la, lo);
                km[m - 1] = along.sea[m - 1] != 0 ? 0 : seaReader.At(la, lo);
                return km;
            };
            const MethodLink link =
                MakeMethodLink(inputs, shared.txPoint, itu::GeoPoint{lat[r], lon[r]}, pathKm);
            loss = shared.Predict(along, link);
        }
        losses[r - 1] = static_cast<float>(loss);
        if (keep != nullptr) {
            (*keep)[r - 1] = {lat[r], lon[r], pathKm, loss};
        }
    }
}

} // namespace

double CellAreaKm2(const GeoGrid& grid, int row) {
    const GeoPoint north = grid.CellCorner(row, 0);
    const GeoPoint south = grid.CellCorner(row + 1, 1);
    const double width = Radians(south.lon - north.lon);
    return EarthRadiusKm * EarthRadiusKm * width *
           std::fabs(std::sin(Radians(north.lat)) - std::sin(Radians(south.lat)));
}

namespace {

// The counts of cells in the disc by row into result: their number, and their area added
// cell by cell in row-major order.
void AddDiscCells(const GeoGrid& grid, const std::vector<std::size_t>& inDisc,
                  CoverageResult& result) {
    for (std::size_t r = 0; r < inDisc.size(); ++r) {
        if (inDisc[r] == 0) {
            continue;
        }
        const double area = CellAreaKm2(grid, static_cast<int>(r));
        result.cellsInDisc += inDisc[r];
        for (std::size_t i = 0; i < inDisc[r]; ++i) {
            result.discAreaKm2 += area;
        }
    }
}

} // namespace

int ShardStart(int items, int shard, int shards) {
    // ceil((shard - 1) items / shards), in 64 bits.
    const long long numerator = static_cast<long long>(shard - 1) * items;
    return static_cast<int>((numerator + shards - 1) / shards);
}

std::string CheckCoverageRequest(const CoverageRequest& request) {
    if (!(request.shards >= 1 && request.shards <= MaxCoverageShards && request.shard >= 1 &&
          request.shard <= request.shards)) {
        return "the shard must be K/N with whole numbers 1 <= K <= N <= " +
               std::to_string(MaxCoverageShards);
    }
    if (!(request.radiusKm > 0) || request.radiusKm > MaxCoverageRadiusKm) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g", MaxCoverageRadiusKm);
        return "the radius must be above 0 and at most " + std::string(buffer) + " km";
    }
    if (!(request.refineDb >= 0) || request.refineDb > MaxCoverageRefineDb) {
        return "the refinement must be from 0 (none) to 1000 dB";
    }
    const double arcSeconds = ArcSecondsOf(request);
    if (!(arcSeconds >= MinCoverageArcSeconds) || !(arcSeconds <= MaxCoverageArcSeconds)) {
        return "the resolution must be between 0.1 and 3600 arc-seconds";
    }
    const MethodDescription* method = MethodOf(request.inputs);
    if (method == nullptr) {
        return "the method '" + request.inputs.method + "' is not known";
    }
    if (!(request.percent > 0) || !(request.percent <= 50)) {
        return "the time percentage must be above 0 and at most 50 %";
    }
    CalcInputs inputs = request.inputs;
    if (!SetPercentages(*method, request.percent, inputs)) {
        return std::string("the method ") + method->name + " gives the time percentages " +
               PercentageList() + " % only";
    }
    const CLocator tx = MakeStartLocation(request.inputs);
    if (!tx.IsValid()) {
        return "the TX location '" + request.inputs.startText + "' is not a valid location";
    }
    const Layout layout = LayoutFor(tx.GetLatitude(), request.radiusKm, arcSeconds);
    if (layout.Cells() > MaxCoverageCells) {
        char radius[32];
        std::snprintf(radius, sizeof radius, "%g", request.radiusKm);
        return "a radius of " + std::string(radius) + " km at this resolution makes " +
               std::to_string(layout.Cells()) + " cells, more than the " +
               std::to_string(MaxCoverageCells) +
               " a map may hold: give a coarser --resolution or a smaller --radius";
    }
    if (std::string problem = CheckProfileSpacing(request.inputs.spacing, request.radiusKm * 1.01);
        !problem.empty()) {
        return problem;
    }
    return {};
}

CoverageResult RunCoverage(const CoverageRequest& request) {
    CoverageResult result;
    if (std::string problem = CheckCoverageRequest(request); !problem.empty()) {
        result.end = CoverageEnd::BadInput;
        result.error = std::move(problem);
        return result;
    }
    const MethodDescription* method = MethodOf(request.inputs);
    CalcInputs inputs = request.inputs;
    const std::size_t percentIndex = *SetPercentages(*method, request.percent, inputs);
    Shared shared(request, inputs, percentIndex);
    const TerrainView& view = request.terrain;
    const ElevationSource* models = view.Elevation();
    shared.bySource.assign(
        TileCount + (models != nullptr ? models->Rasters().size() : std::size_t{0}), 0);

    result.method = method;
    result.txLat = shared.tx.GetLatitude();
    result.txLon = shared.tx.GetLongitude();
    result.arcSeconds = ArcSecondsOf(request);
    const Layout layout = LayoutFor(result.txLat, request.radiusKm, result.arcSeconds);
    MapWindow window;
    window.cellSize = layout.cellDeg;
    window.width = 2 * layout.mLon + 1;
    window.height = 2 * layout.mLat + 1;
    window.west = result.txLon - layout.mLon * layout.cellDeg;
    window.south = result.txLat - (layout.mLat + 1) * layout.cellDeg;
    result.loss = GeoGrid(window);
    GeoGrid& grid = result.loss;

    // Each cell's distance and bearing from the transmitter, as a link computes them.
    const int rows = grid.Height();
    const int cols = grid.Width();
    const auto cellPath = [&](int r, int c, CLocator& point, double& km, double& bearing) {
        const GeoPoint centre = grid.CellCentre(r, c);
        point = shared.tx;
        point.MoveTo(centre.lat, centre.lon);
        CPath(shared.tx, point).GetDistanceAzimuth(km, bearing);
    };

    ParallelOptions options;
    options.threads = request.threads;
    options.cancel = request.cancel;
    bool complete = false;
    try {
        if (request.exact) {
            result.spacingKm = CTerrain::SpacingFor(request.radiusKm).spacingKm;
            if (request.inputs.spacing.kind == ProfileSpacing::Kind::Fixed) {
                result.spacingKm = request.inputs.spacing.km;
            }
            result.shardFirst = ShardStart(rows, request.shard, request.shards);
            result.shardEnd = ShardStart(rows, request.shard + 1, request.shards);
            const auto total = static_cast<std::size_t>(result.shardEnd - result.shardFirst);
            // The cells in the disc counted by row as they are computed, added in row order.
            std::vector<std::size_t> inDisc(static_cast<std::size_t>(rows), 0);
            complete = ForEachIndex(
                total,
                [&](std::size_t item) {
                    const int r = result.shardFirst + static_cast<int>(item);
                    for (int c = 0; c < cols; ++c) {
                        CLocator point;
                        double km = 0;
                        double bearing = 0;
                        cellPath(r, c, point, km, bearing);
                        if (km <= request.radiusKm) {
                            ++inDisc[static_cast<std::size_t>(r)];
                            grid.Set(r, c, static_cast<float>(LinkLoss(shared, point, true)));
                        }
                    }
                    shared.Done(total);
                },
                options);
            AddDiscCells(grid, inDisc, result);
        } else {
            RayPlan plan;
            const ProfileSpacing& spacing = request.inputs.spacing;
            plan.spacingKm = CTerrain::SpacingFor(request.radiusKm).spacingKm;
            if (spacing.kind == ProfileSpacing::Kind::Fixed) {
                plan.fixed = true;
                plan.spacingKm = spacing.km;
            } else if (spacing.kind == ProfileSpacing::Kind::Auto) {
                const double finestKm =
                    FinestModelArcSeconds(view) / 3600 * KmPerDegree(); // 0 without models
                if (finestKm > 0 && finestKm < plan.spacingKm) {
                    plan.fixed = true;
                    plan.spacingKm = finestKm;
                }
            }
            plan.points = static_cast<int>(std::ceil(request.radiusKm / plan.spacingKm)) + 1;
            const double cellKm = layout.cellDeg * KmPerDegree() * layout.cosPoleward;
            plan.rays = std::max(MinRays, static_cast<int>(std::ceil(2 * std::numbers::pi *
                                                                     request.radiusKm / cellKm)));
            result.spacingKm = plan.spacingKm;
            result.rays = plan.rays;
            result.pointsPerRay = plan.points;
            result.shardFirst = ShardStart(plan.rays, request.shard, request.shards);
            result.shardEnd = ShardStart(plan.rays, request.shard + 1, request.shards);
            std::vector<std::vector<float>> losses(static_cast<std::size_t>(plan.rays));
            if (request.keepRayPoints) {
                result.rayPoints.resize(static_cast<std::size_t>(plan.rays));
                for (int j = result.shardFirst; j < result.shardEnd; ++j) {
                    result.rayPoints[static_cast<std::size_t>(j)].resize(
                        static_cast<std::size_t>(plan.points));
                }
            }
            // The shard's rays, and with refinement the ray on either side of its sector.
            const bool refine = request.refineDb > 0;
            std::vector<int> todo;
            for (int j = result.shardFirst; j < result.shardEnd; ++j) {
                todo.push_back(j);
            }
            if (refine && !todo.empty()) {
                for (const int j : {(result.shardFirst + plan.rays - 1) % plan.rays,
                                    result.shardEnd % plan.rays}) {
                    if (std::find(todo.begin(), todo.end(), j) == todo.end()) {
                        todo.push_back(j);
                    }
                }
            }
            const std::size_t total = todo.size();
            complete = ForEachIndex(
                total,
                [&](std::size_t item) {
                    const auto j = static_cast<std::size_t>(todo[item]);
                    const bool own =
                        item < static_cast<std::size_t>(result.shardEnd - result.shardFirst);
                    losses[j].assign(static_cast<std::size_t>(plan.points), GeoGrid::NoValue);
                    RunRay(shared, plan, static_cast<int>(j), losses[j],
                           request.keepRayPoints && own ? &result.rayPoints[j] : nullptr);
                    shared.Done(total);
                },
                options);
            // Whether the ray point (j, k) differs by more than the refinement from one of its
            // neighbours: the same point of the rays either side, the points before and after
            // on its own ray (a loss against none counts as differing).
            const auto steep = [&](long j, long k) {
                const auto at = [&](long jj, long kk, float& value) {
                    const std::vector<float>& ray = losses[static_cast<std::size_t>(jj)];
                    if (kk < 1 || kk > plan.points || ray.empty()) {
                        return false;
                    }
                    value = ray[static_cast<std::size_t>(kk - 1)];
                    return true;
                };
                float v = 0;
                at(j, k, v);
                const long next = (j + 1) % plan.rays;
                const long before = (j + plan.rays - 1) % plan.rays;
                const std::pair<long, long> around[] = {
                    {next, k}, {before, k}, {j, k - 1}, {j, k + 1}};
                for (const auto& [jj, kk] : around) {
                    float w = 0;
                    if (!at(jj, kk, w)) {
                        continue;
                    }
                    const bool vHas = grid.HasValue(v);
                    const bool wHas = grid.HasValue(w);
                    if (vHas != wHas || (vHas && std::fabs(v - w) > request.refineDb)) {
                        return true;
                    }
                }
                return false;
            };
            // Each cell within the radius whose nearest ray is the shard's: the ray point
            // nearest by bearing and distance, or with refinement its own link where that
            // point is steep; the rows on the workers, each row's cells in the disc counted
            // and their area added in row order afterwards (as one pass).
            const double step = 360.0 / plan.rays;
            std::vector<std::size_t> inDisc(static_cast<std::size_t>(rows), 0);
            std::vector<std::size_t> refined(static_cast<std::size_t>(rows), 0);
            complete = complete &&
                       ForEachIndex(
                           static_cast<std::size_t>(rows),
                           [&](std::size_t row) {
                               const int r = static_cast<int>(row);
                               for (int c = 0; c < cols; ++c) {
                                   CLocator point;
                                   double km = 0;
                                   double bearing = 0;
                                   cellPath(r, c, point, km, bearing);
                                   if (!(km <= request.radiusKm)) {
                                       continue;
                                   }
                                   long j = std::lround(bearing / step) % plan.rays;
                                   j = j < 0 ? j + plan.rays : j;
                                   if (j < result.shardFirst || j >= result.shardEnd) {
                                       continue;
                                   }
                                   ++inDisc[row];
                                   const long k = std::clamp(std::lround(km / plan.spacingKm), 1L,
                                                             long{plan.points});
                                   float value = losses[static_cast<std::size_t>(j)]
                                                       [static_cast<std::size_t>(k - 1)];
                                   if (refine && steep(j, k)) {
                                       value = static_cast<float>(LinkLoss(shared, point, true));
                                       ++refined[row];
                                   }
                                   grid.Set(r, c, value);
                               }
                           },
                           options);
            for (const std::size_t n : refined) {
                result.cellsRefined += n;
            }
            AddDiscCells(grid, inDisc, result);
        }
    } catch (const std::exception& error) {
        result.end = CoverageEnd::Failed;
        result.error = error.what();
        return result;
    }
    if (!complete) {
        result.end = CoverageEnd::Cancelled;
        result.error = "the coverage was cancelled";
        return result;
    }
    result.sources = request.exact ? shared.served : ListServed(shared.bySource, view);
    if (!request.exact) {
        // The refined cells' own links read the terrain too.
        for (const ServedSource& source : shared.served) {
            const auto same = std::find_if(result.sources.begin(), result.sources.end(),
                                           [&](const auto& s) { return s.name == source.name; });
            if (same == result.sources.end()) {
                result.sources.push_back(source);
            } else {
                same->samples += source.samples;
            }
        }
    }
    result.end = CoverageEnd::Completed;
    return result;
}

namespace {

// A float's bits as an unsigned key in the floats' order (negative values reversed below the
// positive ones).
std::uint32_t OrderKey(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return (bits & 0x80000000U) != 0 ? ~bits : bits | 0x80000000U;
}

float FromOrderKey(std::uint32_t key) {
    return std::bit_cast<float>((key & 0x80000000U) != 0 ? key & 0x7fffffffU : ~key);
}

// The value of rank `rank` (0-based, in ascending order) of the grid's values, found without a
// copy of them: the high 16 bits of its key by a count of every value's, then the low 16
// among those that share them.
float ValueOfRank(const GeoGrid& grid, std::size_t rank) {
    std::vector<std::size_t> counts(65536, 0);
    const auto pass = [&grid](auto&& each) {
        for (int r = 0; r < grid.Height(); ++r) {
            for (int c = 0; c < grid.Width(); ++c) {
                const float v = grid.At(r, c);
                if (grid.HasValue(v)) {
                    each(OrderKey(v));
                }
            }
        }
    };
    // The bin of counts holding the rank, and the rank within it.
    const auto pick = [&counts](std::size_t& within) {
        std::uint32_t bin = 0;
        while (within >= counts[bin]) {
            within -= counts[bin];
            ++bin;
        }
        return bin;
    };
    pass([&counts](std::uint32_t key) { ++counts[key >> 16]; });
    std::size_t within = rank;
    const std::uint32_t high = pick(within);
    std::fill(counts.begin(), counts.end(), 0);
    pass([&counts, high](std::uint32_t key) {
        if (key >> 16 == high) {
            ++counts[key & 0xffffU];
        }
    });
    const std::uint32_t low = pick(within);
    return FromOrderKey(high << 16 | low);
}

} // namespace

CoverageSummary SummariseCoverage(const CoverageResult& result, double rxGainDbi,
                                  std::optional<double> eirpDbm,
                                  std::optional<double> thresholdDbm) {
    CoverageSummary summary;
    const GeoGrid& grid = result.loss;
    summary.cells =
        static_cast<std::size_t>(grid.Width()) * static_cast<std::size_t>(grid.Height());
    summary.cellsInDisc = result.cellsInDisc;
    const bool levels = eirpDbm.has_value() && thresholdDbm.has_value();
    double above = 0;
    std::size_t count = 0;
    float low = 0;
    float high = 0;
    for (int r = 0; r < grid.Height(); ++r) {
        const double area = CellAreaKm2(grid, r);
        for (int c = 0; c < grid.Width(); ++c) {
            const float v = grid.At(r, c);
            if (!grid.HasValue(v)) {
                continue;
            }
            low = count == 0 || v < low ? v : low;
            high = count == 0 || v > high ? v : high;
            ++count;
            if (levels && *eirpDbm - v + rxGainDbi >= *thresholdDbm) {
                above += area;
            }
        }
    }
    summary.cellsWithValue = count;
    summary.discAreaKm2 = result.discAreaKm2;
    if (count > 0) {
        summary.minLossDb = low;
        summary.maxLossDb = high;
        summary.medianLossDb = ValueOfRank(grid, (count - 1) / 2);
    }
    if (levels) {
        summary.aboveThresholdKm2 = above;
    }
    return summary;
}

} // namespace morrowen
