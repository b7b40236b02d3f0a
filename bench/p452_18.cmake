# The P.452-18 method against the older one over the same profile and percentages.
if(TARGET morrowen_prediction)
  add_executable(bench_p452_18 ${CMAKE_CURRENT_LIST_DIR}/Bench_p452_18.cpp)
  morrowen_warnings(bench_p452_18)
  target_link_libraries(bench_p452_18 PRIVATE morrowen_prediction benchmark::benchmark_main)
endif()
