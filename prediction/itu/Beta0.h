#pragma once

// The time percentage beta0 of anomalous propagation: the percentage of time for which
// refractive index lapse-rates exceeding 100 N-units/km can be expected in the first 100 m
// of the lower atmosphere (P.452-18 § 3.2.1 eqs. (2) to (4); P.1812 uses the same).

namespace morrowen::itu {

// tau = 1 - exp(-4.12e-4 dlm^2.41) of the longest continuous inland section dlm, km
// (P.452-18 eq. (3a)).
double Tau(double dlm);

// beta0, %, from the latitude of the path centre (deg) and the longest continuous land
// (inland plus coastal) section dtm and inland section dlm of the path, km (eqs. (2) to
// (4)).
double Beta0(double latitudeDeg, double dtm, double dlm);

} // namespace morrowen::itu
