# The inputs record and the number formatting of the window (toolkit-free).
add_library(morrowen_app_basic STATIC
  ${CMAKE_CURRENT_LIST_DIR}/FormatFixed.cpp)
target_include_directories(morrowen_app_basic PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(morrowen_app_basic PUBLIC morrowen_geo)
morrowen_warnings(morrowen_app_basic)
target_link_libraries(morrowen_core INTERFACE morrowen_app_basic)
