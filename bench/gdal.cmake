# The GDAL terrain source against the program's own tiles: 2000 lookups along a profile.
if(TARGET morrowen_terrain_gdal AND TARGET morrowen_terrain)
  add_executable(bench_terrain_gdal ${CMAKE_CURRENT_LIST_DIR}/Bench_terrain_gdal.cpp)
  morrowen_warnings(bench_terrain_gdal)
  target_link_libraries(bench_terrain_gdal PRIVATE
    morrowen_terrain_gdal morrowen_terrain GDAL::GDAL benchmark::benchmark_main)
  target_compile_definitions(bench_terrain_gdal PRIVATE
    MORROWEN_RUNTIME_DIR="${PROJECT_SOURCE_DIR}/runtime")
endif()
