# The headless Calculate run over the regional tiles, with and without the map.
if(TARGET morrowen_calc)
  add_executable(bench_calculation ${CMAKE_CURRENT_LIST_DIR}/Bench_calculation.cpp)
  morrowen_warnings(bench_calculation)
  target_link_libraries(bench_calculation PRIVATE morrowen_calc benchmark::benchmark_main)
  target_compile_definitions(bench_calculation PRIVATE
    MORROWEN_RUNTIME_DIR="${PROJECT_SOURCE_DIR}/runtime")
endif()
