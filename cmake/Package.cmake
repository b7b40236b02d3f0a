# The Debian package of the installed layout (cmake/Install.cmake): `cpack -G DEB` in the
# build folder makes morrowen_<version>_<arch>.deb. Its run-time dependencies come from
# dpkg-shlibdeps (package dpkg-dev, scripts/deps-dev.txt), so that they name the library
# packages of the Debian release that builds it.
set(MORROWEN_PACKAGE_MAINTAINER "Morrowen developers <developers@morrowen.example.org>"
  CACHE STRING "Maintainer of the Debian package (name <address>)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morrowen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Morrowen project")
set(CPACK_PACKAGE_CONTACT "${MORROWEN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "basic transmission loss of point-to-point microwave links")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MORROWEN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageCheck.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# What the package holds, as this configuration builds it, one part a line.
set(contents "The package holds\n")
if(MORROWEN_GUI)
  string(APPEND contents "the window (morrowen),\n")
endif()
string(APPEND contents "the same calculation on the command line (morrowen-cli),\n")
if(TARGET morrowen_graphpanel_designer)
  string(APPEND contents "a Qt Designer plugin of the window's graph panel widget\n")
endif()
string(APPEND contents "and two regional elevation tiles of the UK and Europe made from\n"
  "the ETOPO5 relief.")
# The long description; CPack puts the summary before it and indents it as Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Morrowen Calculator predicts the basic transmission loss of a point-to-point
microwave link (0.7 to 30 GHz) with the clear-air method of Recommendation
ITU-R P.452. The two ends are typed as UK national grid references,
Maidenhead locators or degrees; the terrain profile along the great circle
is built from elevation tiles in the GTOPO30 layout, and the losses by line
of sight, diffraction, troposcatter and ducting are given for 20 time
percentages.

${contents}")

include(CPack)
