# The suite's own version number, the one place it is set; scripts/release.sh sets it
# when it makes a release. Every control's version resource carries it as the
# "SuiteVersion" string (the controls' file and product versions are their own, from the
# release ledger: cmake/release_ledger.cmake), and the packages take it as the
# installer's product version. scripts/package.sh reads it back from suite_version.txt
# in the build tree.
set(SUITE_VERSION 1.0.0)
include(${CMAKE_CURRENT_LIST_DIR}/release_ledger.cmake)

# The maker and the copyright line of every version resource ("CompanyName",
# "LegalCopyright") come from the suite's table (suite.tsv), as the installers' maker does.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/suite.tsv)
file(STRINGS ${PROJECT_SOURCE_DIR}/suite.tsv suite_lines ENCODING UTF-8)
foreach(line IN LISTS suite_lines)
  if(line MATCHES "^(manufacturer|copyright)\t([^\"\\]+)$")
    set(SUITE_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endif()
endforeach()
foreach(key manufacturer copyright)
  if(NOT DEFINED SUITE_${key})
    message(FATAL_ERROR "suite.tsv: no ${key} (a value without quotes or backslashes)")
  endif()
endforeach()

set(SUITE_VERSION_DIR ${PROJECT_BINARY_DIR}/suite_version)
file(WRITE ${SUITE_VERSION_DIR}/suite_version.h.in
  "// Generated from cmake/suite_version.cmake.\n#define SUITE_VERSION_TEXT \"@SUITE_VERSION@\"\n"
  "#define SUITE_COMPANY_TEXT \"@SUITE_manufacturer@\"\n#define SUITE_COPYRIGHT_TEXT \"@SUITE_copyright@\"\n")
configure_file(${SUITE_VERSION_DIR}/suite_version.h.in ${SUITE_VERSION_DIR}/suite_version.h @ONLY)
file(WRITE ${PROJECT_BINARY_DIR}/suite_version.txt "${SUITE_VERSION}\n")
