// Line-of-sight propagation including short-term effects, P.452-18 § 4.1: free-space loss
// over the slant distance between the antennas, gaseous attenuation, and the corrections for
// multipath and focusing not exceeded for p % and beta0 % of the time.

#include "prediction/p452_18/Detail.h"

#include <cmath>

namespace morrowen::p452_18::detail {

LineOfSightTerms PrepareLineOfSight(double f, const PathAnalysis& path, double gasPerKm) {
    const double rise = (path.hts - path.hrs) / 1000;
    const double dfs = std::sqrt(path.d * path.d + rise * rise); // eq. (8a)
    const double lbfs =
        FreeSpaceLossConstantDb + 20 * std::log10(f) + 20 * std::log10(dfs); // eq. (8)
    const double ag = gasPerKm * dfs;                                        // eq. (9)
    const double lbfsg = lbfs + ag;                                          // eq. (9)
    const double esFactor = 2.6 * (1 - std::exp(-0.1 * (path.dlt + path.dlr)));
    const double esBeta = esFactor * std::log10(path.beta0 / 50); // eq. (10b)
    return {lbfsg, esFactor, lbfsg + esBeta};                     // eq. (12)
}

double LineOfSightAt(const LineOfSightTerms& terms, double p) {
    const double esp = terms.esFactor * std::log10(p / 50); // eq. (10a)
    return terms.lbfsg + esp;                               // eq. (11)
}

} // namespace morrowen::p452_18::detail
