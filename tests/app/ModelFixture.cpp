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
    morrowen::test::RasterSpec raster;
    raster.cols = 125;
    raster.rows = 300;
    raster.gt = {-2.5, 0.01, 0, 54.0, 0, -0.01};
    raster.height = [](int, int) { return 500.0; };
    morrowen::test::WriteRaster(raster, QFile::encodeName(path).toStdString());
    return QFileInfo(path).isFile();
#else
    (void)path;
    return false;
#endif
}

} // namespace morrowen::gui_test
