#pragma once
// One elevation model of the user's for the window tests: a GeoTIFF written with GDAL (when
// the tests are built with it), 500 m everywhere from 51 N to 54 N and from 2.5 W to
// 1.25 W in cells of 0.01 degree. It covers the transmitter of the start-up example
// (53.0 N 2.2 W) and that of the synthetic tile's path (53 N 1.5 W), neither receiver, and
// stands higher than any height of the synthetic tile (100 m at most).

#include <QString>

namespace morrowen::gui_test {

// True when the tests can write the model (built with GDAL).
bool CanWriteModel();
// Writes the model at path; false when it could not be written.
bool WriteModel(const QString& path);

} // namespace morrowen::gui_test
