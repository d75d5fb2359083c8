# The controls' file versions, from the release ledger (releases.tsv at the root of the
# tree): a control is built with the number of its last row for this architecture. With
# -DRELEASE_AS=<suite version> the build is that release over again instead: the suite
# version and every control's number as that release's rows give them (a control added
# since: its starting number). scripts/release.sh
# builds so to tell whether a control's bytes changed since, the version resource being
# part of the bytes. After include() the caller has
#   RELEASE_FILE_VERSION_<control>   a,b,c,d
# for every row of the ledger's last (or RELEASE_AS's) release. The ledger's other rules
# (one number for both architectures, numbers that only rise) are
# packaging/release_ledger.py's, which scripts/release.sh and a unit test run.
include_guard(GLOBAL)

set(RELEASE_LEDGER ${CMAKE_CURRENT_LIST_DIR}/../releases.tsv)
get_filename_component(RELEASE_LEDGER ${RELEASE_LEDGER} ABSOLUTE)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${RELEASE_LEDGER})
set(RELEASE_AS "" CACHE STRING "Build as this release of the ledger (releases.tsv) over again; empty: the current numbers")

function(_release_ledger_read)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(arch x86)
  else()
    set(arch x64)
  endif()
  file(STRINGS ${RELEASE_LEDGER} lines)
  set(header_seen FALSE)
  set(last_release "")
  set(found_as FALSE)
  set(past_as FALSE)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    set(where "releases.tsv line ${number}")
    if(NOT header_seen)
      if(NOT line STREQUAL "release\tcontrol\tarch\tfileversion\tsha256")
        message(FATAL_ERROR "${where}: the header must name the columns release, control, arch, fileversion, sha256")
      endif()
      set(header_seen TRUE)
      continue()
    endif()
    if(NOT line MATCHES "^([^\t]+)\t([^\t]+)\t(x86|x64)\t([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)\t([^\t]+)$")
      message(FATAL_ERROR "${where}: not a release, a control, x86 or x64, a version a.b.c.d and a SHA-256")
    endif()
    set(release ${CMAKE_MATCH_1})
    set(control ${CMAKE_MATCH_2})
    set(version "${CMAKE_MATCH_4},${CMAKE_MATCH_5},${CMAKE_MATCH_6},${CMAKE_MATCH_7}")
    if(NOT release STREQUAL "-")
      set(last_release ${release})
    endif()
    if(found_as AND NOT release STREQUAL RELEASE_AS)
      set(past_as TRUE)
    endif()
    if(release STREQUAL RELEASE_AS)
      set(found_as TRUE)
    endif()
    if(NOT CMAKE_MATCH_3 STREQUAL arch)
      continue()
    endif()
    # A control takes its last row; as RELEASE_AS, its last row up to that release's, or
    # the starting row of a control added since.
    if(RELEASE_AS STREQUAL "" OR NOT past_as OR release STREQUAL "-")
      set(RELEASE_FILE_VERSION_${control} ${version} PARENT_SCOPE)
    endif()
  endforeach()
  if(NOT header_seen)
    message(FATAL_ERROR "releases.tsv: no header line")
  endif()
  if(NOT RELEASE_AS STREQUAL "")
    if(NOT found_as)
      message(FATAL_ERROR "RELEASE_AS=${RELEASE_AS}: releases.tsv has no rows of that release")
    endif()
    message(STATUS "Building release ${RELEASE_AS} over again (RELEASE_AS): its suite version and file versions")
    set(SUITE_VERSION ${RELEASE_AS} PARENT_SCOPE)
  elseif(NOT last_release STREQUAL "" AND NOT last_release STREQUAL SUITE_VERSION)
    # A suite version of its own would carry the last release's file numbers under another
    # name: the version is raised by making the release.
    message(FATAL_ERROR "cmake/suite_version.cmake sets ${SUITE_VERSION}, but the last release of "
                        "releases.tsv is ${last_release}; scripts/release.sh <version> makes a release")
  endif()
endfunction()
_release_ledger_read()
