morrowen_test(test_calculation
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CalculationTest.cpp
  LIBS morrowen_calc)
