// The driver of the P.452-18 method (§ 3.2.1, outline of the procedure): checks the inputs,
// analyses the path and computes every percentage-independent term once, then the losses of
// each time percentage from those terms.

#include "prediction/classic/P452.h"
#include "prediction/itu/DeltaBullington.h"
#include "prediction/itu/EffectiveEarth.h"
#include "prediction/itu/GaseousAttenuation.h"
#include "prediction/itu/Horizons.h"
#include "prediction/p452_18/Detail.h"

#include <array>
#include <cstddef>
#include <sstream>
#include <utility>

namespace morrowen::p452_18 {

using namespace detail;

namespace {

// The total specific gaseous attenuation (P.676 Annex 1, as itu::GasSpecificAttenuation), the
// last few inputs' remembered per thread: the paths of one run (an area map's, a batch's) share
// frequency, pressure and temperature, and most their water vapour density, so that the sums
// over the lines are made once for each density met. Equal inputs give the same value.
double GasTotal(double f, double pressureHpa, const itu::GasTemperatureTerms& gas, double rho) {
    struct Kept {
        double f = -1, pressure = -1, temperature = -1, rho = -1, total = 0;
    };
    thread_local std::array<Kept, 4> kept{};
    thread_local std::size_t next = 0;
    for (const Kept& k : kept) {
        if (k.f == f && k.pressure == pressureHpa && k.temperature == gas.temperatureC &&
            k.rho == rho) {
            return k.total;
        }
    }
    const double total = itu::GasSpecificAttenuation(f, pressureHpa, gas, rho).Total();
    kept[next] = {f, pressureHpa, gas.temperatureC, rho, total};
    next = (next + 1) % kept.size();
    return total;
}

} // namespace

PreparedPathOrError PreparedPath::Prepare(const LinkInputs& inputs) {
    if (std::string error = CheckInputs(inputs); !error.empty()) {
        return {std::nullopt, std::move(error)};
    }
    const Profile& profile = inputs.profile;
    const std::size_t n = profile.distanceKm.size();

    // Terrain plus representative clutter for the Bullington diffraction (§ 4.2.1). No
    // clutter stands within 50 m of either antenna: the antennas are on the terrain there.
    std::vector<double> withClutter = profile.heightM;
    if (!profile.clutterHeightM.empty()) {
        const double d = profile.distanceKm[n - 1];
        for (std::size_t i = 1; i + 1 < n; ++i) {
            const double di = profile.distanceKm[i];
            if (CarriesClutter(di, d)) {
                withClutter[i] += profile.clutterHeightM[i];
            }
        }
    }
    const double f = inputs.frequencyGHz;
    const std::vector<double> nuFactors = itu::DiffractionParameterFactors(profile.distanceKm, f);
    const ProfileArrays arrays{profile.distanceKm, profile.heightM, withClutter, nuFactors};

    const PathAnalysis path = AnalysePath(inputs, arrays);

    // Two specific gaseous attenuations serve every mechanism: the water vapour density of
    // eq. (9a) (line of sight, diffraction, ducting) and 3 g/m3 (troposcatter). Their
    // temperature factors are computed once for the run's temperature.
    const itu::GasTemperatureTerms& gas = itu::CachedGasTerms(inputs.temperatureC);
    const double gammaLandSea =
        GasTotal(f, inputs.pressureHpa, gas, LandSeaWaterVapour(path.omega));
    const double gammaTropo = GasTotal(f, inputs.pressureHpa, gas, TroposcatterWaterVapourGm3);

    const LineOfSightTerms los = PrepareLineOfSight(f, path, gammaLandSea);
    const itu::SphericalEarthInputs earth{f, path.omega, inputs.polarisation};
    const itu::DeltaBullingtonHeights heights{path.hts, path.hrs, path.hstd, path.hsrd};
    const itu::DeltaBullington median =
        itu::DeltaBullingtonLoss(arrays.d, arrays.g, heights, path.ae, earth, nuFactors); // § 4.2.3
    const itu::DeltaBullington beta =
        itu::DeltaBullingtonLoss(arrays.d, arrays.g, heights, itu::BetaEffectiveRadiusKm, earth,
                                 nuFactors); // § 4.2.3, eq. (6b)
    const DuctingTerms ducting =
        PrepareDucting(f, path, {inputs.txCoastDistanceKm, inputs.rxCoastDistanceKm}, gammaLandSea);

    Terms terms;
    terms.lbfsg = los.lbfsg;
    terms.esFactor = los.esFactor;
    terms.lb0b = los.lb0b;
    terms.ldsph50 = median.ldsph;
    terms.ld50 = median.ld;
    terms.ldBeta = beta.ld;
    terms.inverseNormalBeta0 = InverseNormal(path.beta0 / 100);
    terms.lbsFixed =
        PrepareTroposcatter(f, path, inputs.n0, inputs.txGainDbi, inputs.rxGainDbi, gammaTropo);
    terms.lbaFixed = ducting.fixedPart;
    terms.ductBeta = ducting.beta;
    terms.ductGamma = ducting.gamma;
    terms.ductSlope = ducting.slope;
    return {PreparedPath(path, terms), {}};
}

LossesAt PreparedPath::At(double p) const {
    if (!(p >= MinPercentage && p <= MaxPercentage)) {
        std::ostringstream reason;
        reason.precision(10);
        reason << "time percentage " << p << " % is outside " << MinPercentage << " .. "
               << MaxPercentage << " %";
        return {std::nullopt, reason.str()};
    }
    const PathAnalysis& a = analysis_;
    const Terms& t = terms_;

    Losses l;
    l.lbfsg = t.lbfsg;
    l.lb0p = LineOfSightAt({t.lbfsg, t.esFactor, t.lb0b}, p);
    l.lb0b = t.lb0b;
    l.ldsph = t.ldsph50;
    l.ld50 = t.ld50;
    const double fi = DiffractionInterpolation(p, a.beta0, t.inverseNormalBeta0);
    l.ldp = t.ld50 + fi * (t.ldBeta - t.ld50); // eq. (42)
    l.lbs = TroposcatterAt(t.lbsFixed, p);
    l.lba = DuctingAt({t.lbaFixed, t.ductBeta, t.ductGamma, t.ductSlope}, p);
    l.lb = OverallLoss({p, a.beta0, a.omega, a.stim, a.str, a.d, l.lbfsg, l.lb0p, l.lb0b, l.ld50,
                        l.ldp, fi, l.lbs, l.lba});
    return {l, {}};
}

Prediction Predict(const LinkInputs& inputs, std::span<const double> percentages) {
    Prediction result;
    PreparedPathOrError prepared = PreparedPath::Prepare(inputs);
    if (!prepared.path) {
        result.error = std::move(prepared.error);
        return result;
    }
    result.analysis = prepared.path->Analysis();
    result.percentages.assign(percentages.begin(), percentages.end());
    result.losses.reserve(percentages.size());
    for (const double p : percentages) {
        LossesAt at = prepared.path->At(p);
        if (!at.losses) {
            result.percentages.clear();
            result.losses.clear();
            result.error = std::move(at.error);
            return result;
        }
        result.losses.push_back(*at.losses);
    }
    return result;
}

std::span<const double> TablePercentages() {
    return morrowen::TimePercentages;
}

} // namespace morrowen::p452_18
