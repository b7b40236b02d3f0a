#include "calc/P452_18Run.h"

#include "calc/Calculation.h"
#include "calc/FormatFixed.h"
#include "terrain/Terrain.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

namespace morrowen {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double DegToRad = Pi / 180;
constexpr double EarthRadiusKm = 6371; // P.452-18 and P.2001

// The ITU maps' grid.
constexpr int MapRows = 121;
constexpr int MapColumns = 241;
constexpr double MapSpacingDeg = 1.5;

// Land within this distance of the sea along the path is coastal land (A1), km.
constexpr double CoastalLandKm = 50;

std::string Shortest(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

} // namespace

const NumericField* FindP452_18Field(const std::string& option) {
    for (const NumericField& field : P452_18Fields) {
        if (option == field.option) {
            return &field;
        }
    }
    return nullptr;
}

std::string MethodName(PredictionMethod method) {
    return method == PredictionMethod::P452_18 ? "p452-18" : "classic";
}

std::optional<PredictionMethod> MethodFromName(const std::string& name) {
    if (name == "classic") {
        return PredictionMethod::Classic;
    }
    if (name == "p452-18") {
        return PredictionMethod::P452_18;
    }
    return std::nullopt;
}

std::string MethodTitle(PredictionMethod method) {
    return method == PredictionMethod::P452_18 ? "ITU-R P.452-18" : "ITU-R P.452 (classic)";
}

std::string CheckP452_18Inputs(const CalcInputs& inputs) {
    const P452_18Inputs& p = inputs.p452_18;
    const std::pair<const char*, std::optional<double>> values[] = {
        {"freq", inputs.frequency},
        {"delta-n", p.deltaN},
        {"n0", p.n0},
        {"pressure", p.pressureHpa},
        {"temperature", p.temperatureC}};
    for (const auto& [option, value] : values) {
        if (value) {
            std::string problem = CheckNumericField(*FindP452_18Field(option), *value);
            if (!problem.empty()) {
                return problem;
            }
        }
    }
    return {};
}

MapValue ReadItuMap(const std::string& file, double latitudeDeg, double longitudeDeg) {
    MapValue result;
    std::ifstream in(file);
    if (!in) {
        result.error = "the ITU map '" + file + "' cannot be read";
        return result;
    }
    std::vector<double> grid;
    grid.reserve(MapRows * MapColumns);
    std::string word;
    while (grid.size() < static_cast<std::size_t>(MapRows * MapColumns) && in >> word) {
        char* end = nullptr;
        const double value = std::strtod(word.c_str(), &end);
        if (end == word.c_str() || *end != '\0' || !std::isfinite(value)) {
            result.error = "the ITU map '" + file + "' holds '" + word.substr(0, 40) +
                           "', which is not a number";
            return result;
        }
        grid.push_back(value);
    }
    if (grid.size() != static_cast<std::size_t>(MapRows * MapColumns) || in >> word) {
        result.error = "the ITU map '" + file + "' is not a grid of " + std::to_string(MapRows) +
                       " rows of " + std::to_string(MapColumns) + " numbers";
        return result;
    }
    if (!(latitudeDeg >= -90 && latitudeDeg <= 90) || !std::isfinite(longitudeDeg)) {
        result.error = "the path centre lies outside the ITU maps";
        return result;
    }
    double lon = std::fmod(longitudeDeg, 360.0);
    lon = lon < 0 ? lon + 360 : lon;
    const double row = (90 - latitudeDeg) / MapSpacingDeg; // 0 .. 120
    const double column = lon / MapSpacingDeg;             // 0 .. < 240
    const int r0 = std::min(static_cast<int>(std::floor(row)), MapRows - 2);
    const int c0 = std::min(static_cast<int>(std::floor(column)), MapColumns - 2);
    const double fr = row - r0;
    const double fc = column - c0;
    const auto at = [&grid](int r, int c) {
        return grid[static_cast<std::size_t>(r * MapColumns + c)];
    };
    result.value = (1 - fr) * ((1 - fc) * at(r0, c0) + fc * at(r0, c0 + 1)) +
                   fr * ((1 - fc) * at(r0 + 1, c0) + fc * at(r0 + 1, c0 + 1));
    return result;
}

p452_18::GeoPoint PathCentre(const p452_18::GeoPoint& tx, const p452_18::GeoPoint& rx,
                             double pathKm) {
    const double phiT = tx.latitudeDeg * DegToRad;
    const double phiR = rx.latitudeDeg * DegToRad;
    const double dLon = (rx.longitudeDeg - tx.longitudeDeg) * DegToRad;
    const double bearing = std::atan2(std::cos(phiR) * std::sin(dLon),
                                      std::cos(phiT) * std::sin(phiR) -
                                          std::sin(phiT) * std::cos(phiR) * std::cos(dLon));
    const double half = 0.5 * pathKm / EarthRadiusKm;
    const double s = std::clamp(std::sin(phiT) * std::cos(half) +
                                    std::cos(phiT) * std::sin(half) * std::cos(bearing),
                                -1.0, 1.0);
    const double lat = std::asin(s);
    const double lon =
        tx.longitudeDeg * DegToRad + std::atan2(std::sin(bearing) * std::sin(half) * std::cos(phiT),
                                                std::cos(half) - std::sin(phiT) * s);
    return {lat / DegToRad, lon / DegToRad};
}

Refractivity ResolveRefractivity(const P452_18Inputs& inputs, const p452_18::GeoPoint& centre) {
    Refractivity r;
    const auto take = [&](const std::optional<double>& given, const char* file, double& value,
                          std::string& source) {
        if (given) {
            value = *given;
            source = "given";
        } else if (!inputs.mapsDirectory.empty()) {
            const std::string path = inputs.mapsDirectory + "/" + file;
            const MapValue map = ReadItuMap(path, centre.latitudeDeg, centre.longitudeDeg);
            if (!map.error.empty() && r.error.empty()) {
                r.error = map.error;
            }
            value = map.value;
            source = "ITU maps";
        }
    };
    take(inputs.deltaN, "DN50.TXT", r.deltaN, r.deltaNSource);
    take(inputs.n0, "N050.TXT", r.n0, r.n0Source);
    if (r.error.empty()) {
        // A map's value is checked as a given one would be.
        for (const auto& [option, value] : {std::pair{"delta-n", r.deltaN}, {"n0", r.n0}}) {
            std::string problem = CheckNumericField(*FindP452_18Field(option), value);
            if (!problem.empty()) {
                r.error = "the ITU maps give a value the method refuses: " + problem;
                break;
            }
        }
    }
    return r;
}

std::vector<p452_18::RadioClimaticZone> ZonesFromSea(const std::vector<double>& distanceKm,
                                                     const std::vector<unsigned char>& sea) {
    using Zone = p452_18::RadioClimaticZone;
    const std::size_t n = std::min(distanceKm.size(), sea.size());
    std::vector<Zone> zones(n, Zone::Inland);
    // The distance to the nearest sea point, in two sweeps along the path.
    const double none = std::numeric_limits<double>::infinity();
    std::vector<double> nearest(n, none);
    double last = -none;
    for (std::size_t i = 0; i < n; ++i) {
        if (sea[i] != 0) {
            last = distanceKm[i];
        }
        nearest[i] = distanceKm[i] - last;
    }
    last = none;
    for (std::size_t i = n; i-- > 0;) {
        if (sea[i] != 0) {
            last = distanceKm[i];
        }
        nearest[i] = std::min(nearest[i], last - distanceKm[i]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        zones[i] = sea[i] != 0                   ? Zone::Sea
                   : nearest[i] <= CoastalLandKm ? Zone::CoastalLand
                                                 : Zone::Inland;
    }
    return zones;
}

CoastDistances CoastDistancesOf(const p452_18::Profile& profile) {
    CoastDistances c;
    const auto& zone = profile.zone;
    const auto& d = profile.distanceKm;
    if (zone.size() != d.size() || d.empty()) {
        return c;
    }
    const double length = d.back();
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (zone[i] == p452_18::RadioClimaticZone::Sea) {
            c.txKm = d[i];
            break;
        }
    }
    for (std::size_t i = d.size(); i-- > 0;) {
        if (zone[i] == p452_18::RadioClimaticZone::Sea) {
            c.rxKm = length - d[i];
            break;
        }
    }
    return c;
}

P452_18Result RunP452_18(const p452_18::Profile& profile, const CalcInputs& inputs,
                         const p452_18::GeoPoint& tx, const p452_18::GeoPoint& rx) {
    P452_18Result result;
    result.zonesSource = profile.zone.empty() ? "inland" : "profile";
    p452_18::LinkInputs& in = result.link;
    in.profile = profile;
    in.frequencyGHz = inputs.frequency;
    in.txHeightAboveGroundM = inputs.txMast;
    in.rxHeightAboveGroundM = inputs.rxMast;
    in.tx = tx;
    in.rx = rx;
    in.txGainDbi = inputs.txGain;
    in.rxGainDbi = inputs.rxGain;
    in.polarisation = inputs.p452_18.vertical ? p452_18::Polarisation::Vertical
                                              : p452_18::Polarisation::Horizontal;
    in.pressureHpa = inputs.p452_18.pressureHpa;
    in.temperatureC = inputs.p452_18.temperatureC;
    const CoastDistances coast = CoastDistancesOf(profile);
    in.txCoastDistanceKm = coast.txKm;
    in.rxCoastDistanceKm = coast.rxKm;
    const double length = profile.distanceKm.empty() ? 0 : profile.distanceKm.back();
    result.refractivity = ResolveRefractivity(inputs.p452_18, PathCentre(tx, rx, length));
    in.deltaN = result.refractivity.deltaN;
    in.n0 = result.refractivity.n0;
    if (!result.refractivity.error.empty()) {
        result.prediction.error = result.refractivity.error;
        return result;
    }
    result.prediction = p452_18::Predict(in, p452_18::TablePercentages());
    return result;
}

P452_18Result RunP452_18OverTerrain(const CTerrain& terrain, const CalcInputs& inputs) {
    const auto n = static_cast<std::size_t>(std::max(terrain.sampleCount, 0));
    p452_18::Profile profile;
    profile.distanceKm.assign(terrain.distance.begin(), terrain.distance.begin() + n);
    profile.heightM.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The ends hold the antenna tops; the masts are whole metres (checked).
        double ground = terrain.height[i];
        if (i == 0) {
            ground -= static_cast<int>(inputs.txMast);
        } else if (i == n - 1) {
            ground -= static_cast<int>(inputs.rxMast);
        }
        profile.heightM.push_back(ground);
    }
    const std::vector<unsigned char> sea(terrain.seaSample.begin(), terrain.seaSample.begin() + n);
    profile.zone = ZonesFromSea(profile.distanceKm, sea);
    const p452_18::GeoPoint tx{terrain.txLocation.GetLatitude(), terrain.txLocation.GetLongitude()};
    const p452_18::GeoPoint rx{terrain.rxLocation.GetLatitude(), terrain.rxLocation.GetLongitude()};
    P452_18Result result = RunP452_18(profile, inputs, tx, rx);
    result.zonesSource = "tiles";
    return result;
}

std::string P452_18TableTitle(const P452_18Result& result) {
    const Refractivity& r = result.refractivity;
    return MethodTitle(PredictionMethod::P452_18) + ": DN " + Shortest(r.deltaN) + " N-units/km (" +
           r.deltaNSource + "), N0 " + Shortest(r.n0) + " N-units (" + r.n0Source + "), " +
           (result.link.polarisation == p452_18::Polarisation::Vertical ? "vertical"
                                                                        : "horizontal") +
           ", " + Shortest(result.link.pressureHpa) + " hPa, " +
           Shortest(result.link.temperatureC) + " deg C";
}

PredictionStage MakeP452_18Stage(const morrowen::P452_18Result& result, const CalcInputs& inputs) {
    using namespace morrowen;
    const p452_18::Prediction& p = result.prediction;
    // The classic stage's shape from the method's numbers: the overall loss and, for the
    // chart's mechanism curves, line of sight on a line-of-sight path and the three
    // trans-horizon mechanisms on the others.
    Prediction shaped;
    const bool ok = p.error.empty() && p.analysis && !p.losses.empty();
    shaped.percentages = p.percentages;
    if (ok) {
        shaped.pathClass = p.analysis->type == p452_18::PathType::LineOfSight
                               ? PathClass::LineOfSight
                               : PathClass::TransHorizon;
        for (const p452_18::Losses& l : p.losses) {
            shaped.total.push_back(l.lb);
            shaped.lineOfSight.push_back(l.lb0p);
            shaped.diffraction.push_back(l.lb0p + l.ldp); // Lbd, eq. (43)
            shaped.troposcatter.push_back(l.lbs);
            shaped.ducting.push_back(l.lba);
        }
    } else {
        shaped.pathClass = PathClass::Failed;
        shaped.percentages.assign(TimePercentages.begin(), TimePercentages.end());
    }
    PredictionStage stage = MakePredictionStage(shaped, inputs, 0.0);
    stage.tableLines.front() = P452_18PredictionHeader;
    stage.tableLines.insert(stage.tableLines.begin(), P452_18TableTitle(result));
    for (ChartSeries& series : stage.series) {
        series.title += " (P.452-18)";
    }
    // The gas loss is the method's own: Lbfsg less the free-space loss of eq. (8a) over the
    // slant distance, the same for every percentage.
    stage.gasPathKm = 0;
    stage.gasLossDb = 0;
    stage.gasLossText = "Gas Loss";
    if (ok) {
        const p452_18::PathAnalysis& a = *p.analysis;
        const double slantKm = std::hypot(a.d, (a.hts - a.hrs) / 1000);
        const double freeSpace =
            92.4 + 20 * std::log10(result.link.frequencyGHz) + 20 * std::log10(slantKm);
        stage.gasPathKm = a.d;
        stage.gasLossDb = p.losses.front().lbfsg - freeSpace;
        stage.gasLossText = GasLossText(stage.gasLossDb);
    }
    return stage;
}

} // namespace morrowen
