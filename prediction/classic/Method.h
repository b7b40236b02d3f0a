#pragma once
// The older edition of Recommendation ITU-R P.452 (prediction/classic/P452.h) as a prediction
// method of the run (prediction/Method.h): the default, with the common inputs only.

#include "prediction/Method.h"
#include "prediction/classic/P452.h"

namespace morrowen::classic {

const MethodDescription& Description();

// The lapse rate the method is always given, N-units/km.
inline constexpr double DeltaN = 12.0;

} // namespace morrowen::classic
