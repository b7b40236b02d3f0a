#pragma once
// The common shape of a prediction, whatever method made it: the class of the path, the
// record of the path analysis, and the total and four mechanism losses per time percentage
// that the window's chart and table and the command line show (prediction/Method.h). The
// older method of prediction/classic/P452.h makes it directly; the others shape theirs into it.

#include <array>
#include <cstddef>
#include <limits>
#include <vector>

namespace morrowen {

// Result of the driver: the class of the path, or Failed for an unusable profile.
enum class PathClass { Failed = 0, LineOfSight = 1, SubPathDiffraction = 2, TransHorizon = 3 };

// The name of each path class, indexed by its value: "Failed", "LineOfSight",
// "SubPathDiffraction", "TransHorizon" (the command line's "path_class_name"). The window's
// texts of a class are calc's PathTypeText and PathTypeShortText.
inline constexpr std::array<const char*, 4> PathClassNames = {"Failed", "LineOfSight",
                                                              "SubPathDiffraction", "TransHorizon"};

// The name of a path class; "Failed" for a value outside the enumeration.
inline const char* PathClassName(PathClass pathClass) {
    const auto index = static_cast<std::size_t>(pathClass);
    return index < PathClassNames.size() ? PathClassNames[index] : PathClassNames[0];
}

// The quantities of one path that the mechanisms share. Every field starts as NaN, "not
// set": after a prediction the last eight stay NaN on the two line-of-sight classes, and
// the command line prints such fields as null.
struct PathParameters {
    static constexpr double Unset = std::numeric_limits<double>::quiet_NaN();
    double d = Unset;      // path length, km
    double hts = Unset;    // transmitting antenna height above sea level, m
    double hrs = Unset;    // receiving antenna height above sea level, m
    double k50 = Unset;    // median effective earth-radius factor
    double hst = Unset;    // smooth-earth surface height at the transmitter, m
    double hsr = Unset;    // smooth-earth surface height at the receiver, m
    double m = Unset;      // slope of the smooth-earth surface, m/km
    double omega = Unset;  // fraction of the path over sea
    double beta0 = Unset;  // time percentage of anomalous propagation, %
    double tau = Unset;    // factor of the longest inland section
    double dlt = Unset;    // transmitter horizon distance, km (trans-horizon only)
    double thetaT = Unset; // transmitter horizon elevation angle, rad (trans-horizon only)
    double dlr = Unset;    // receiver horizon distance, km (trans-horizon only)
    double thetaR = Unset; // receiver horizon elevation angle, rad (trans-horizon only)
    double theta = Unset;  // angular distance of the path, rad (trans-horizon only)
    double dct = Unset;    // distance over land from the transmitter to the coast, km (t-h only)
    double dcr = Unset;    // distance over land from the receiver to the coast, km (t-h only)
    double hm = Unset;     // terrain roughness, m (trans-horizon only)
};

// The 20 time percentages of a prediction, 1-2-3-5 steps per decade; the last is the median.
inline constexpr std::array<double, 20> TimePercentages = {
    0.001, 0.002, 0.003, 0.005, 0.01, 0.02, 0.03, 0.05, 0.1, 0.2,
    0.3,   0.5,   1,     2,     3,    5,    10,   20,   30,  50};

// Results of a prediction. percentages is a copy of the input; the five loss arrays have one
// value per percentage (0 where the path class has no value for a mechanism), or are empty
// when pathClass is Failed. analysis is the record of the run (all NaN when Failed).
struct Prediction {
    PathClass pathClass = PathClass::Failed;
    PathParameters analysis;
    std::vector<double> percentages;
    std::vector<double> total;        // predicted basic transmission loss
    std::vector<double> lineOfSight;  // line-of-sight loss
    std::vector<double> diffraction;  // excess loss (sub-path) or basic loss (trans-horizon)
    std::vector<double> troposcatter; // trans-horizon only
    std::vector<double> ducting;      // trans-horizon only; in the total only when d > 20 km
};

} // namespace morrowen
