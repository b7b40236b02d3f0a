# Prediction benchmarks: the whole prediction against one three-edge diffraction loss.
if(TARGET morrowen_prediction)
  add_executable(bench_prediction ${CMAKE_CURRENT_LIST_DIR}/Bench_prediction.cpp)
  morrowen_warnings(bench_prediction)
  target_link_libraries(bench_prediction PRIVATE morrowen_prediction benchmark::benchmark_main)
endif()
