#pragma once

// Specific attenuation by dry air and water vapour after Recommendation ITU-R P.676 Annex 1,
// line by line (P.676-13), as P.452-18 eq. (9), P.1812 and P.2001 use it.

namespace morrowen::itu {

struct SpecificAttenuation {
    double oxygen;      // gamma_o, dB/km (dry air), P.676 eq. (1)
    double waterVapour; // gamma_w, dB/km, P.676 eq. (1)
    double Total() const { return oxygen + waterVapour; }
};

// f in GHz, dry-air pressure hPa, temperature deg C, water vapour density g/m3.
SpecificAttenuation GasSpecificAttenuation(double fGHz, double pressureHpa, double temperatureC,
                                           double rhoGm3);

} // namespace morrowen::itu
