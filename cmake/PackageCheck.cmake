# Read by cpack before each package (CPACK_PROJECT_CONFIG_FILE). Without dpkg-shlibdeps
# CPack would quietly make a Debian package that depends on nothing, which installs but
# cannot run where Qt is missing: stop instead.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(MORROWEN_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(MORROWEN_FILE file)
  if(NOT MORROWEN_DPKG_SHLIBDEPS OR NOT MORROWEN_FILE)
    message(FATAL_ERROR "The Debian package needs dpkg-shlibdeps and file to find its "
      "dependencies: install the packages dpkg-dev and file (scripts/install-deps.sh --dev)")
  endif()
endif()
