# Runs every case of cases.cmake with morrowen-cli from the runtime folder and compares the
# SHA-256 of each output (standard output, the two saved tables, the JSON document) with
# the list in outputs.sha256. With -DUPDATE=ON the list is written instead; it changes only
# with a change of the program's results, and its commit says which.
#
#   cmake -DCLI=<morrowen-cli> -DRUNTIME=<runtime folder> -DWORK=<scratch folder>
#         -DEXPECTED=<outputs.sha256> [-DUPDATE=ON] -P check-outputs.cmake
#
# The outputs stay in WORK for a look with diff after a failure.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/cases.cmake)

foreach(var CLI RUNTIME WORK EXPECTED)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check-outputs.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run_case name)
  set(args ${ARGN})
  # Data folders of its own (empty), so that tiles installed on the machine take no part.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${WORK}/no-data
      XDG_DATA_DIRS=${WORK}/no-data ${CLI} ${args} ${extra}
    WORKING_DIRECTORY ${RUNTIME}
    OUTPUT_FILE ${WORK}/${name}.out ERROR_FILE ${WORK}/${name}.err
    RESULT_VARIABLE status)
  file(WRITE ${WORK}/${name}.status "${status}\n")
endfunction()

set(actual "")
foreach(entry ${GOLDEN_CASES})
  string(REPLACE "|" ";" words "${entry}")
  list(POP_FRONT words name)
  list(GET words 0 command)
  set(kinds out err status)
  if(command STREQUAL "link")
    set(extra --profile-out ${WORK}/${name}.profile.dat --prediction-out ${WORK}/${name}.452.dat)
    run_case(${name} ${words})
    set(extra --json)
    run_case(${name}.json ${words})
    list(APPEND kinds profile.dat 452.dat json.out json.err json.status)
  else()
    set(extra "")
    run_case(${name} ${words})
    set(extra --json)
    run_case(${name}.json ${words})
    list(APPEND kinds json.out json.err json.status)
  endif()
  foreach(kind ${kinds})
    set(file ${WORK}/${name}.${kind})
    if(EXISTS ${file})
      file(SHA256 ${file} hash)
    else()
      set(hash "missing")
    endif()
    string(APPEND actual "${name}.${kind} ${hash}\n")
  endforeach()
endforeach()

if(UPDATE)
  file(READ ${EXPECTED} old)
  string(REGEX MATCH "^(#[^\n]*\n)*" comments "${old}")
  file(WRITE ${EXPECTED} "${comments}${actual}")
  message(STATUS "wrote ${EXPECTED}")
  return()
endif()

file(STRINGS ${EXPECTED} expected_lines REGEX "^[^#]")
string(REPLACE "\n" ";" actual_lines "${actual}")
list(FILTER actual_lines EXCLUDE REGEX "^$")
set(failures 0)
foreach(line ${actual_lines})
  list(FIND expected_lines "${line}" found)
  if(found LESS 0)
    string(REGEX REPLACE " .*" "" what "${line}")
    message(SEND_ERROR "${what} differs from the recorded output (see ${WORK})")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
list(LENGTH expected_lines expected_count)
list(LENGTH actual_lines actual_count)
if(NOT expected_count EQUAL actual_count)
  message(SEND_ERROR "${actual_count} outputs against ${expected_count} recorded")
endif()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} outputs differ")
endif()
message(STATUS "${actual_count} outputs as recorded")
