# The desktop window offscreen: one whole Calculate (charts, tables and map) and the
# feedback of one keystroke in a location field, over the regional tiles of runtime/.
if(TARGET morrowen_gui)
  add_executable(bench_window ${CMAKE_CURRENT_LIST_DIR}/Bench_window.cpp)
  morrowen_warnings(bench_window)
  target_link_libraries(bench_window PRIVATE morrowen_gui Qt6::Test benchmark::benchmark)
  target_compile_definitions(bench_window PRIVATE
    MORROWEN_RUNTIME_DIR="${PROJECT_SOURCE_DIR}/runtime")
endif()
