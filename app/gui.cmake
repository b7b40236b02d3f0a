# The Qt desktop program: the window classes as a library (the widget tests link it too)
# and the executable `morrowen`.
add_library(morrowen_gui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Aboutform.h ${CMAKE_CURRENT_LIST_DIR}/Aboutform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Application.h ${CMAKE_CURRENT_LIST_DIR}/Application.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Chart.h ${CMAKE_CURRENT_LIST_DIR}/Chart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Dialogs.h ${CMAKE_CURRENT_LIST_DIR}/Dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HelpWindow.h ${CMAKE_CURRENT_LIST_DIR}/HelpWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Profile.h ${CMAKE_CURRENT_LIST_DIR}/Profile.cpp)
set_target_properties(morrowen_gui PROPERTIES AUTOMOC ON)
target_include_directories(morrowen_gui PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(morrowen_gui PUBLIC morrowen_core morrowen_controls Qt6::Widgets Qt6::Charts)
morrowen_warnings(morrowen_gui)

add_executable(morrowen ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
set_target_properties(morrowen PROPERTIES AUTOMOC ON)
target_link_libraries(morrowen PRIVATE morrowen_gui morrowen_core morrowen_controls
  Qt6::Widgets Qt6::Charts)
morrowen_warnings(morrowen)
