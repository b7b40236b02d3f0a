# Tests of the desktop window, offscreen. One executable with its own main(), which makes
# the program's application object.
if(NOT TARGET morrowen_gui)
  return()
endif()

add_executable(test_gui
  ${CMAKE_CURRENT_LIST_DIR}/GuiMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GuiWindowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GuiChartTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GuiCalculateTest.cpp)
set_target_properties(test_gui PROPERTIES AUTOMOC ON)
morrowen_warnings(test_gui)
target_link_libraries(test_gui PRIVATE morrowen_gui Qt6::Test GTest::gtest)
target_compile_definitions(test_gui PRIVATE
  MORROWEN_HELP_FILE="${PROJECT_SOURCE_DIR}/runtime/morrowen.hlp"
  MORROWEN_RUNTIME_DIR="${PROJECT_SOURCE_DIR}/runtime")
gtest_discover_tests(test_gui DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# Not a test: draws every page of the window, calculated over the tiles of RUNTIMEDIR, into
# PNG files, for looking at the layout under a real display server:
#   xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/app/gui_screenshots OUTDIR runtime
add_executable(gui_screenshots ${CMAKE_CURRENT_LIST_DIR}/GuiScreenshots.cpp)
morrowen_warnings(gui_screenshots)
target_link_libraries(gui_screenshots PRIVATE morrowen_gui Qt6::Test)
