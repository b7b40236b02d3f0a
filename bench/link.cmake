# One link of the command line in the process: what morrowen-cli link computes, on one thread.
if(TARGET morrowen_cli_parts)
  add_executable(bench_link ${CMAKE_CURRENT_LIST_DIR}/Bench_link.cpp)
  morrowen_warnings(bench_link)
  target_link_libraries(bench_link PRIVATE morrowen_cli_parts benchmark::benchmark_main)
  target_compile_definitions(bench_link PRIVATE
    MORROWEN_RUNTIME_DIR="${PROJECT_SOURCE_DIR}/runtime")
endif()
