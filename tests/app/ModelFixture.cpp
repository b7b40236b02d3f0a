#include "ModelFixture.h"

#ifdef MORROWEN_TEST_GDAL
#include "tests/terrain-gdal/RasterFixture.h"
#endif

#include <QFile>
#include <QFileInfo>

namespace morrowen::gui_test {

bool CanWriteModel() {
#ifdef MORROWEN_TEST_GDAL
    return true;
#else
    return false;
#endif
}

bool WriteModel(const QString& path) {
#ifdef MORROWEN_TEST_GDAL
    morrowen::test::RasterSpec spec;
    spec.cols = 125;
    spec.rows = 300;
    spec.gt = {-2.5, 0.01, 0, 54.0, 0, -0.01};
    spec.height = [](int, int) { return 500.0; };
    morrowen::test::WriteRaster(spec, QFile::encodeName(path).toStdString());
    return QFileInfo(path).isFile();
#else
    (void)path;
    return false;
#endif
}

} // namespace morrowen::gui_test
