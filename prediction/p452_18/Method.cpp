// P.452-18 as a method of the run: the inputs of its own, how it takes the common ones, and
// the prediction over a run's profile with what its results show (the table's first line,
// its own column names, its gas loss, its analysis and loss terms for JSON).

#include "prediction/p452_18/Method.h"

#include "prediction/itu/DigitalMaps.h"
#include "prediction/itu/EffectiveEarth.h"
#include "prediction/p452_18/Clutter.h"
#include "prediction/p452_18/Detail.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace morrowen::p452_18 {

namespace {

constexpr MethodChoice Polarisations[] = {{"h", "Horizontal"}, {"v", "Vertical"}};

// The inputs of the method's own, in the order the command line lists them. N0 takes the
// value of the common --n0 (CommonUse::OwnField); the clutter of both ends follows (Clutter.h).
const MethodField Fields[] = {
    {MethodFieldKind::Number,
     {"DELTA_N", "delta-n", "\xCE\x94N (N-units/km)",
      "Average radio-refractive index lapse-rate through the lowest 1 km of the atmosphere",
      "refractivity lapse rate \xCE\x94N", "N-units/km", DefaultDeltaN, detail::MinDeltaN,
      detail::MaxDeltaN, 3, false},
     "N",
     "refractivity lapse rate, N-units/km, 0 to 150 (default: from --itu-maps at the path "
     "centre, else 45)",
     {},
     nullptr,
     "itu-maps"},
    {MethodFieldKind::Number,
     {"N0_18", "n0", "N0 (N-units)", "Sea-level surface refractivity", "surface refractivity N0",
      "N-units", DefaultN0, detail::MinN0, detail::MaxN0, 3, false},
     "N",
     "sea-level surface refractivity, N-units, 200 to 500 (default: from --itu-maps at the path "
     "centre, else 325)",
     {},
     nullptr,
     "itu-maps"},
    {MethodFieldKind::Folder,
     {"ITU_MAPS", "itu-maps", "ITU maps folder", "Folder of the ITU maps DN50.TXT and N050.TXT",
      "ITU maps folder", "", 0, 0, 0, 0, false},
     "DIR",
     "folder of the ITU maps DN50.TXT and N050.TXT, read at the path centre for delta-n and n0 "
     "not given (default: none; delta-n 45, n0 325)",
     {},
     &itu::CheckRefractivityMaps},
    {MethodFieldKind::Choice,
     {"POL", "pol", "Polarisation", "Polarisation of both antennas", "polarisation", "", 0, 0, 0, 0,
      false},
     "h|v",
     "polarisation, horizontal (default) or vertical",
     Polarisations},
    {MethodFieldKind::Number,
     {"PRESS", "pressure", "Pressure (hPa)", "Dry-air pressure, for the gaseous attenuation",
      "pressure", "hPa", 1013.25, detail::MinPressureHpa, detail::MaxPressureHpa, 4, false},
     "HPA",
     "dry-air pressure, hPa, 100 to 1100 (default 1013.25)"},
    {MethodFieldKind::Number,
     {"TEMP", "temperature",
      "Temperature (\xC2\xB0"
      "C)",
      "Air temperature, for the gaseous attenuation", "temperature", "deg C", 15,
      detail::MinTemperatureC, detail::MaxTemperatureC, 1, false},
     "DEG_C",
     "air temperature, deg C, -100 to 60 (default 15)"},
};

// The frequency range of the method (P.452-18 § 1).
constexpr InputField Frequency = {
    "FREQ", "freq", "Frequency (GHz)",       "Frequency in GHz",      "frequency",
    "GHz",  1.2968, detail::MinFrequencyGHz, detail::MaxFrequencyGHz, 3,
    false};

// Antenna heights above ground (htg, hrg): P.452-18 takes any height of a real tower, in
// decimals; the older method's 0 to 30 m in whole metres do not bind it.
constexpr double MaxMastM = 1000.0;
constexpr InputField TxMast = {"TX_H",
                               "tx-mast",
                               "TX Mast Height (m)",
                               "Height of transmitter antenna above ground, 0 to 1000 m",
                               "transmitter mast height",
                               "m",
                               15,
                               0,
                               MaxMastM,
                               2,
                               false};
constexpr InputField RxMast = {"RX_H",
                               "rx-mast",
                               "RX Mast Height (m)",
                               "Height of receiver antenna above ground, 0 to 1000 m",
                               "receiver mast height",
                               "m",
                               8,
                               0,
                               MaxMastM,
                               2,
                               false};

// The time percentages a user may ask for (--percent), P.452-18 § 1: 0.001 to 50 %.
constexpr InputField Percent = {
    "",   "percent", "Time (%)",    "Time percentage", "time percentage",
    "%",  50,        MinPercentage, MaxPercentage,     3,
    false};

// Distances over land from each antenna to the coast along the path (dct, dcr of § 4.4,
// eq. (49)), for `predict`'s profile of the user's own; physical bounds as the method's.
constexpr InputField TxCoast = {"",
                                "dct",
                                "dct (km)",
                                "Distance over land from the transmitter to the coast",
                                "transmitter distance to the coast dct",
                                "km",
                                500,
                                0,
                                detail::MaxCoastKm,
                                3,
                                false};
constexpr InputField RxCoast = {"",
                                "dcr",
                                "dcr (km)",
                                "Distance over land from the receiver to the coast",
                                "receiver distance to the coast dcr",
                                "km",
                                500,
                                0,
                                detail::MaxCoastKm,
                                3,
                                false};

const CommonFieldUse Common[] = {
    {"percent", CommonUse::OwnLimits, &Percent},
    {"dct", CommonUse::OwnLimits, &TxCoast},
    {"dcr", CommonUse::OwnLimits, &RxCoast},
    {"freq", CommonUse::OwnLimits, &Frequency},
    {"tx-mast", CommonUse::OwnLimits, &TxMast},
    {"rx-mast", CommonUse::OwnLimits, &RxMast},
    {"n0", CommonUse::OwnField},
    {"wvd", CommonUse::Refused, nullptr, "P.452-18 sets the water vapour density itself"},
};

// The clutter of both ends (Clutter.h): its fields after the method's own, its profile and
// what the results say of it.
std::span<const MethodField> AllFields() {
    static const std::vector<MethodField> all = [] {
        std::vector<MethodField> fields(std::begin(Fields), std::end(Fields));
        const std::span<const MethodField> clutter = EndClutterFields();
        fields.insert(fields.end(), clutter.begin(), clutter.end());
        return fields;
    }();
    return all;
}

// The end clutter of the values into the profile; the sentence refusing it, or empty.
std::string ApplyEndClutter(const MethodValues& values, Profile& profile) {
    const EndClutterValues clutter = EndClutterOf(values);
    const bool profileClutter =
        std::any_of(profile.clutterHeightM.begin(), profile.clutterHeightM.end(),
                    [](double h) { return h != 0; });
    if (std::string problem = CheckEndClutter(clutter, profile.distanceKm, profileClutter);
        !problem.empty()) {
        return problem;
    }
    if (clutter.Any()) {
        profile.clutterHeightM = EndClutterProfile(profile.distanceKm, clutter.tx, clutter.rx);
    }
    return {};
}

const InputField& FieldLimits(const char* option) {
    return FindMethodField(Description(), option)->input;
}

double ValueOr(const MethodValues& values, const char* option) {
    return values.Number(option).value_or(FieldLimits(option).defaultValue);
}

std::string Shortest(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// What a prediction used, for the table's first line and the JSON record.
struct Run {
    LinkInputs link;
    Refractivity refractivity;
    Prediction prediction; // error set when the method refused the inputs
    std::string zonesSource;
};

// The first line of the table: the method and what it used, e.g. "ITU-R P.452-18: DN 45
// N-units/km (default), N0 325 N-units (default), horizontal, 1013.25 hPa, 15 deg C".
std::string TableTitle(const Run& run) {
    const Refractivity& r = run.refractivity;
    return std::string(Description().title) + ": DN " + Shortest(r.deltaN) + " N-units/km (" +
           r.deltaNSource + "), N0 " + Shortest(r.n0) + " N-units (" + r.n0Source + "), " +
           (run.link.polarisation == Polarisation::Vertical ? "vertical" : "horizontal") + ", " +
           Shortest(run.link.pressureHpa) + " hPa, " + Shortest(run.link.temperatureC) + " deg C";
}

Record AnalysisRecord(const PathAnalysis& a) {
    return {{"ae", a.ae},
            {"d", a.d},
            {"hts", a.hts},
            {"hrs", a.hrs},
            {"thetaT", a.thetaT},
            {"thetaR", a.thetaR},
            {"theta", a.theta},
            {"hm", a.hm},
            {"hte", a.hte},
            {"hre", a.hre},
            {"hstd", a.hstd},
            {"hsrd", a.hsrd},
            {"dlt", a.dlt},
            {"dlr", a.dlr},
            {"path", a.type == PathType::LineOfSight ? "LineOfSight" : "TransHorizon"},
            {"dtm", a.dtm},
            {"dlm", a.dlm},
            {"omega", a.omega},
            {"beta0", a.beta0},
            {"centre_lat", a.centreLatitudeDeg}};
}

RecordValue Series(const std::vector<Losses>& losses, double Losses::*member) {
    if (losses.empty()) {
        return nullptr;
    }
    std::vector<double> values;
    values.reserve(losses.size());
    for (const Losses& l : losses) {
        values.push_back(l.*member);
    }
    return values;
}

// What the run used and gave: {"inputs": {...}, "percentages": [...], "Lbfsg": [...], ...,
// "Lb": [...], "error": null}.
Record DetailsRecord(const Run& run) {
    const LinkInputs& in = run.link;
    const Refractivity& r = run.refractivity;
    Record inputs = {{"delta_n", r.deltaN},
                     {"delta_n_source", r.deltaNSource},
                     {"n0", r.n0},
                     {"n0_source", r.n0Source},
                     {"polarisation", in.polarisation == Polarisation::Vertical ? "v" : "h"},
                     {"pressure_hpa", in.pressureHpa},
                     {"temperature_c", in.temperatureC},
                     {"dct_km", in.txCoastDistanceKm},
                     {"dcr_km", in.rxCoastDistanceKm},
                     {"zones", run.zonesSource},
                     {"tx", Record{{"lat", in.tx.latitudeDeg}, {"lon", in.tx.longitudeDeg}}},
                     {"rx", Record{{"lat", in.rx.latitudeDeg}, {"lon", in.rx.longitudeDeg}}}};
    Record record = {{"inputs", std::move(inputs)}, {"percentages", run.prediction.percentages}};
    const std::pair<const char*, double Losses::*> terms[] = {
        {"Lbfsg", &Losses::lbfsg}, {"Lb0p", &Losses::lb0p}, {"Lb0b", &Losses::lb0b},
        {"Ldsph", &Losses::ldsph}, {"Ld50", &Losses::ld50}, {"Ldp", &Losses::ldp},
        {"Lbs", &Losses::lbs},     {"Lba", &Losses::lba},   {"Lb", &Losses::lb}};
    for (const auto& [name, member] : terms) {
        record.emplace_back(name, Series(run.prediction.losses, member));
    }
    record.emplace_back("error", run.prediction.error.empty() ? RecordValue(nullptr)
                                                              : RecordValue(run.prediction.error));
    return record;
}

Run PredictRun(const MethodRequest& request) {
    const MethodProfile& from = request.profile;
    const MethodLink& link = request.link;
    Run run;
    LinkInputs& in = run.link;
    Profile& profile = in.profile;
    profile.distanceKm = from.distanceKm;
    profile.heightM = from.groundM;
    profile.clutterHeightM = from.clutterM;
    const std::string clutterProblem = ApplyEndClutter(request.values, profile);
    if (!from.zones.empty()) {
        profile.zone = from.zones;
        run.zonesSource = "profile";
    } else if (!from.sea.empty() && from.seaDistanceKm) {
        // Table 3: the tiles' sea, and coastal land up to 100 m high within 50 km of the
        // nearest sea in any direction.
        profile.zone = itu::ZonesFromCoast(from.sea, from.seaDistanceKm(), from.groundM);
        run.zonesSource = "tiles";
    } else if (!from.sea.empty()) {
        profile.zone = itu::ZonesFromSea(from.distanceKm, from.sea); // along the path only
        run.zonesSource = "tiles";
    } else {
        run.zonesSource = "inland"; // not given: every point inland
    }
    in.frequencyGHz = link.frequencyGHz;
    in.txHeightAboveGroundM = link.txHeightM;
    in.rxHeightAboveGroundM = link.rxHeightM;
    in.tx = link.tx;
    in.rx = link.rx.value_or(link.tx);
    in.txGainDbi = link.txGainDbi;
    in.rxGainDbi = link.rxGainDbi;
    in.polarisation =
        request.values.Text("pol") == "v" ? Polarisation::Vertical : Polarisation::Horizontal;
    in.pressureHpa = ValueOr(request.values, "pressure");
    in.temperatureC = ValueOr(request.values, "temperature");
    const itu::CoastDistances coast = itu::CoastDistancesOf(profile.distanceKm, profile.zone);
    in.txCoastDistanceKm = from.txCoastKm.value_or(coast.txKm);
    in.rxCoastDistanceKm = from.rxCoastKm.value_or(coast.rxKm);
    const double length = profile.distanceKm.empty() ? 0 : profile.distanceKm.back();
    run.refractivity = ResolveRefractivity(request.values, itu::PathCentre(in.tx, in.rx, length));
    in.deltaN = run.refractivity.deltaN;
    in.n0 = run.refractivity.n0;
    if (!run.refractivity.error.empty()) {
        run.prediction.error = run.refractivity.error;
        return run;
    }
    if (!clutterProblem.empty()) {
        run.prediction.error = clutterProblem;
        return run;
    }
    run.prediction = Predict(in, request.percentages);
    return run;
}

MethodResult PredictOverProfile(const MethodRequest& request) {
    const Run run = PredictRun(request);
    const Prediction& p = run.prediction;
    MethodResult result;
    // The common shape from the method's numbers: the overall loss and, for the chart's
    // mechanism curves, line of sight on a line-of-sight path and the three trans-horizon
    // mechanisms on the others.
    morrowen::Prediction& shaped = result.prediction;
    const bool ok = p.error.empty() && p.analysis && !p.losses.empty();
    shaped.percentages = p.percentages;
    if (ok) {
        shaped.pathClass = p.analysis->type == PathType::LineOfSight ? PathClass::LineOfSight
                                                                     : PathClass::TransHorizon;
        for (const Losses& l : p.losses) {
            shaped.total.push_back(l.lb);
            shaped.lineOfSight.push_back(l.lb0p);
            shaped.diffraction.push_back(l.lb0p + l.ldp); // Lbd, eq. (43)
            shaped.troposcatter.push_back(l.lbs);
            shaped.ducting.push_back(l.lba);
        }
    } else {
        shaped.pathClass = PathClass::Failed;
        shaped.percentages.assign(request.percentages.begin(), request.percentages.end());
    }
    if (!p.error.empty()) {
        result.refusal = "the P.452-18 method refuses the inputs: " + p.error;
    }
    // The gas loss is the method's own: Lbfsg less the free-space loss of eq. (8) over the
    // slant distance, the same for every percentage.
    result.gasKnown = ok;
    if (ok) {
        const PathAnalysis& a = *p.analysis;
        const double slantKm = std::hypot(a.d, (a.hts - a.hrs) / 1000);
        const double freeSpace = detail::FreeSpaceLossConstantDb +
                                 20 * std::log10(run.link.frequencyGHz) +
                                 20 * std::log10(slantKm); // eq. (8)
        result.gasPathKm = a.d;
        result.gasLossDb = p.losses.front().lbfsg - freeSpace;
    }
    if (request.lossesOnly) {
        return result;
    }
    const EndClutterValues clutter = EndClutterOf(request.values);
    result.tableTitle = {TableTitle(run) + (clutter.Any() ? EndClutterTitle(clutter) : "")};
    // The overall loss, then line of sight (Lb0p), diffraction (Lbd = Lb0p + Ldp, eq. (43)),
    // troposcatter (Lbs) and ducting (Lba).
    result.tableHeader = "%Time, Lb, LOS Lb0p, Diffraction Lbd, Troposcatter Lbs, Ducting Lba";
    result.seriesSuffix = " (P.452-18)";
    if (p.analysis) {
        result.analysis = AnalysisRecord(*p.analysis);
    }
    result.details = DetailsRecord(run);
    if (clutter.Any()) {
        result.details->insert(result.details->begin() + 1,
                               {"end_clutter", EndClutterRecord(clutter)});
    }
    return result;
}

// The median k50 = 157 / (157 - ΔN) the prediction takes (P.452-18 § 3.2.1 eq. (5)), with ΔN
// as the prediction resolves it (given, the ITU maps at the path centre, or the default).
MethodDescription::DrawingK DrawingKOf(const MethodValues& values, const itu::GeoPoint& tx,
                                       const itu::GeoPoint& rx, double pathKm) {
    const Refractivity r = ResolveRefractivity(values, itu::PathCentre(tx, rx, pathKm));
    if (!r.error.empty()) {
        return {}; // the prediction refuses the run and says why
    }
    const double k = itu::MedianKFactor(r.deltaN);
    char note[128];
    std::snprintf(note, sizeof note, "drawn with P.452-18's median k50 %.3f (\xCE\x94N %s, %s)", k,
                  Shortest(r.deltaN).c_str(), r.deltaNSource.c_str());
    return {k, note};
}

} // namespace

Refractivity ResolveRefractivity(const MethodValues& values, const itu::GeoPoint& centre) {
    Refractivity r;
    const std::string maps = values.Text("itu-maps");
    const auto take = [&](const char* option, const char* file, double& value,
                          std::string& source) {
        if (const std::optional<double> given = values.Number(option)) {
            value = *given;
            source = "given";
        } else if (!maps.empty()) {
            const itu::MapValue map =
                itu::ReadItuMap(maps + "/" + file, centre.latitudeDeg, centre.longitudeDeg);
            if (!map.error.empty() && r.error.empty()) {
                r.error = map.error;
            }
            value = map.value;
            source = "ITU maps";
        }
    };
    take("delta-n", itu::DeltaNMapFile, r.deltaN, r.deltaNSource);
    take("n0", itu::N0MapFile, r.n0, r.n0Source);
    if (r.error.empty()) {
        // A map's value is checked as a given one would be.
        for (const auto& [option, value] : {std::pair{"delta-n", r.deltaN}, {"n0", r.n0}}) {
            std::string problem = CheckInputField(FieldLimits(option), value);
            if (!problem.empty()) {
                r.error = "the ITU maps give a value the method refuses: " + problem;
                break;
            }
        }
    }
    return r;
}

const MethodDescription& Description() {
    static const MethodDescription description = {
        "p452-18",
        "ITU-R P.452-18",
        "ITU-R P.452-18",
        "ITU-R P.452-18: the current edition (0.1 to 50 GHz), with the inputs below",
        "Recommendation ITU-R P.452-18 (10/2023), 0.1 to 50 GHz, with the inputs below; --n0 is "
        "then its N0, 200 to 500, and the method sets the water vapour density itself",
        "p452_18",
        true,
        true,
        AllFields(),
        Common,
        &PredictOverProfile,
        true,
        &DrawingKOf,
    };
    return description;
}

} // namespace morrowen::p452_18
