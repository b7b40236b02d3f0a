# Options of the project's own targets: warnings (errors with MORROWEN_WERROR) and, with
# MORROWEN_SANITIZE, AddressSanitizer and UndefinedBehaviorSanitizer.
function(morrowen_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(MORROWEN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(MORROWEN_SANITIZE)
    target_compile_options(${target} PRIVATE
      -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# A test executable of GoogleTest, discovered by CTest.
# morrowen_test(NAME sources... LIBS libs...)
function(morrowen_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  morrowen_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
