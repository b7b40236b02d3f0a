# Terrain benchmarks: profile, map raster against an in-memory baseline, source
# construction, one interpolated lookup.
if(TARGET morrowen_terrain)
  add_executable(bench_terrain ${CMAKE_CURRENT_LIST_DIR}/Bench_terrain.cpp)
  morrowen_warnings(bench_terrain)
  target_link_libraries(bench_terrain PRIVATE morrowen_terrain benchmark::benchmark_main)
  target_compile_definitions(bench_terrain PRIVATE
    MORROWEN_RUNTIME_DIR="${PROJECT_SOURCE_DIR}/runtime")
endif()
