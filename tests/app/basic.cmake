morrowen_test(test_app_basic
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormatFixedTest.cpp ${CMAKE_CURRENT_LIST_DIR}/CalcInputsTest.cpp
  LIBS morrowen_app_basic)
