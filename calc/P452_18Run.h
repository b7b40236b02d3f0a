#pragma once
// The P.452-18 method inside the Calculate run: its inputs with their limits and defaults,
// the refractivity read from the ITU digital maps, the radio-climatic zones of a profile
// from the tiles' sea, and the prediction stage (table, chart, labels) built from the
// method's losses. The classic method never comes here.

#include "calc/CalcInputs.h"
#include "prediction/p452_18/P452_18.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace morrowen {

struct PredictionStage;
class CTerrain;

// Defaults of ΔN and N0 when neither a value nor the ITU maps are given: a temperate
// mid-latitude climate, near the maps' values over western Europe.
inline constexpr double DefaultDeltaN = 45;
inline constexpr double DefaultN0 = 325;

// The numeric inputs of the P.452-18 method, with their limits (the member pointer is
// unused: the values live in CalcInputs::p452_18, and the frequency in CalcInputs).
inline constexpr std::array<NumericField, 5> P452_18Fields = {{
    {"FREQ", "freq", "Frequency (GHz)", "Frequency in GHz", "frequency", "GHz", 1.2968, 0.1, 50, 3,
     false, nullptr},
    {"DELTA_N", "delta-n", "\xCE\x94N (N-units/km)",
     "Average radio-refractive index lapse-rate through the lowest 1 km of the atmosphere",
     "refractivity lapse rate \xCE\x94N", "N-units/km", DefaultDeltaN, 0, 150, 3, false, nullptr},
    {"N0_18", "n0", "N0 (N-units)", "Sea-level surface refractivity", "surface refractivity N0",
     "N-units", DefaultN0, 200, 500, 3, false, nullptr},
    {"PRESS", "pressure", "Pressure (hPa)", "Dry-air pressure, for the gaseous attenuation",
     "pressure", "hPa", 1013.25, 100, 1100, 4, false, nullptr},
    {"TEMP", "temperature",
     "Temperature (\xC2\xB0"
     "C)",
     "Air temperature, for the gaseous attenuation", "temperature", "deg C", 15, -100, 60, 1, false,
     nullptr},
}};

// The field of P452_18Fields whose option is `option` ("delta-n"), or nullptr.
const NumericField* FindP452_18Field(const std::string& option);

// The method's name on the command line and in JSON: "classic", "p452-18".
std::string MethodName(PredictionMethod method);
std::optional<PredictionMethod> MethodFromName(const std::string& name);
// The method as a table's first line and the chart's title names it: "ITU-R P.452-18".
std::string MethodTitle(PredictionMethod method);

// The first P.452-18 input (frequency, ΔN, N0, pressure, temperature) outside its limits, as
// its sentence; empty when all pass.
std::string CheckP452_18Inputs(const CalcInputs& inputs);

// A value of an ITU digital map (DN50.TXT, N050.TXT): a grid of 1.5 degree spacing, 121
// rows from 90 N to 90 S, each of 241 columns from 0 to 360 E, numbers separated by white
// space; interpolated bilinearly at the point. On failure `error` holds the sentence.
struct MapValue {
    double value = 0;
    std::string error;
};
MapValue ReadItuMap(const std::string& file, double latitudeDeg, double longitudeDeg);

// The point half of pathKm from tx on the great circle towards rx (P.2001 Attachment H).
p452_18::GeoPoint PathCentre(const p452_18::GeoPoint& tx, const p452_18::GeoPoint& rx,
                             double pathKm);

// ΔN and N0 of a run, and where each came from: "given", "ITU maps" or "default".
struct Refractivity {
    double deltaN = DefaultDeltaN;
    double n0 = DefaultN0;
    std::string deltaNSource = "default";
    std::string n0Source = "default";
    std::string error; // a map that could not be read; the values are then unusable
};
Refractivity ResolveRefractivity(const P452_18Inputs& inputs, const p452_18::GeoPoint& centre);

// Zones of profile points from the tiles' sea: a sea point is sea (B), a land point within
// 50 km along the path of a sea point coastal land (A1), any other point inland (A2).
std::vector<p452_18::RadioClimaticZone> ZonesFromSea(const std::vector<double>& distanceKm,
                                                     const std::vector<unsigned char>& sea);

// dct and dcr: the distance along the path from each antenna to the nearest sea point, 0
// when the antenna stands at sea, and the Recommendation's 500 km when the path touches no
// sea.
struct CoastDistances {
    double txKm = 500;
    double rxKm = 500;
};
CoastDistances CoastDistancesOf(const p452_18::Profile& profile);

// What a P.452-18 run used and gave.
struct P452_18Result {
    p452_18::LinkInputs link; // every input as the method took it
    Refractivity refractivity;
    p452_18::Prediction prediction; // error set when the method refused the inputs
    // Where the zones came from: "tiles" (their sea), "profile" (a profile file), or
    // "inland" (not given: every point inland).
    std::string zonesSource = "inland";
};

// The P.452-18 prediction over a profile (clutter and zones as given; empty zones: every
// point inland) for the table's percentages. tx and rx locate the path centre.
P452_18Result RunP452_18(const p452_18::Profile& profile, const CalcInputs& inputs,
                         const p452_18::GeoPoint& tx, const p452_18::GeoPoint& rx);

// The same over the profile of a Calculate run: the terrain heights (the antennas taken off
// both ends), no clutter, the zones from the tiles' sea (ZonesFromSea), the path centre from
// the two locations.
P452_18Result RunP452_18OverTerrain(const CTerrain& terrain, const CalcInputs& inputs);

// The first line of a P.452-18 prediction table: the method and what it used, e.g.
// "ITU-R P.452-18: DN 45 N-units/km (default), N0 325 N-units (default), horizontal, 1013.25 hPa,
// 15 deg C".
std::string P452_18TableTitle(const P452_18Result& result);

// The header of its table: the overall loss, then line of sight (Lb0p), diffraction (Lbd =
// Lb0p + Ldp, eq. (43)),
// troposcatter (Lbs) and ducting (Lba).
inline constexpr const char* P452_18PredictionHeader =
    "%Time, Lb, LOS Lb0p, Diffraction Lbd, Troposcatter Lbs, Ducting Lba";

// The prediction stage of a P.452-18 result: the same texts, colours and series as the
// classic method's, from Lb and the four mechanisms, the table headed by the method's line,
// and the gas loss the method's own (Lbfsg less the free-space loss of eq. (8a)).
PredictionStage MakeP452_18Stage(const morrowen::P452_18Result& result, const CalcInputs& inputs);

} // namespace morrowen
