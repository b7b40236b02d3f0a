# The toolkit-free Calculate run, location feedback texts and saved-table bytes.
add_library(morrowen_calc STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Calculation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Calculation.h
  ${CMAKE_CURRENT_LIST_DIR}/SavedTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SavedTable.h)
target_include_directories(morrowen_calc PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(morrowen_calc PUBLIC morrowen_app_basic morrowen_terrain morrowen_prediction)
morrowen_warnings(morrowen_calc)
target_link_libraries(morrowen_core INTERFACE morrowen_calc)
