# The suite's list of controls (controls.tsv at the root of the tree), read once at the
# top of the build. After include() the caller has:
#   SUITE_CONTROLS                  the names, in the rows' order
#   SUITE_CONTROL_<name>_<column>   each cell ("-" where it does not apply), e.g.
#                                   SUITE_CONTROL_Wren_folder = wren
# and suite_controls_for(<out> <preset>), the names of the controls built for a
# Windows preset (win32, win64) by their platforms column.
#
# The file is checked as tools/testbed reads it: the header names the columns, every row
# has every cell, no name is given twice, and the folder holds core/, win/ and tests/.
# CMake runs again when the file changes.
include_guard(GLOBAL)

set(SUITE_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/../controls.tsv)
get_filename_component(SUITE_MANIFEST ${SUITE_MANIFEST} ABSOLUTE)
set(SUITE_MANIFEST_COLUMNS name folder progid clsid libid tlbversion simulator platforms standins quickcall waits)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SUITE_MANIFEST})

function(_suite_manifest_read)
  file(STRINGS ${SUITE_MANIFEST} lines)
  list(LENGTH SUITE_MANIFEST_COLUMNS column_count)
  set(header_seen FALSE)
  set(names "")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    set(where "controls.tsv line ${number}")
    string(REPLACE "\t" ";" cells "${line}")
    if(NOT header_seen)
      if(NOT cells STREQUAL SUITE_MANIFEST_COLUMNS)
        list(JOIN SUITE_MANIFEST_COLUMNS ", " expected)
        message(FATAL_ERROR "${where}: the header must name the columns ${expected}")
      endif()
      set(header_seen TRUE)
      continue()
    endif()
    list(LENGTH cells count)
    if(NOT count EQUAL column_count)
      message(FATAL_ERROR "${where}: ${count} cells, not ${column_count}")
    endif()
    list(GET cells 0 name)
    if(name IN_LIST names)
      message(FATAL_ERROR "${where}: ${name} is listed twice")
    endif()
    list(APPEND names ${name})
    foreach(column cell IN ZIP_LISTS SUITE_MANIFEST_COLUMNS cells)
      if(cell STREQUAL "")
        message(FATAL_ERROR "${where}: the ${column} cell is empty")
      endif()
      set(SUITE_CONTROL_${name}_${column} "${cell}" PARENT_SCOPE)
    endforeach()
    list(GET cells 1 folder)
    foreach(part core win tests)
      if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}/${part})
        message(FATAL_ERROR "${where}: ${name}'s folder ${folder} has no ${part}/")
      endif()
    endforeach()
  endforeach()
  if(NOT header_seen)
    message(FATAL_ERROR "controls.tsv: no header line")
  endif()
  set(SUITE_CONTROLS ${names} PARENT_SCOPE)
endfunction()

function(suite_controls_for out preset)
  set(names "")
  foreach(name IN LISTS SUITE_CONTROLS)
    string(REPLACE "," ";" platforms "${SUITE_CONTROL_${name}_platforms}")
    if(preset IN_LIST platforms)
      list(APPEND names ${name})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

_suite_manifest_read()

# suite_sources_from_rows(<target> <path in the folder> <what it is>): adds
# <folder>/<path> of every row to <target>'s sources; a row without that file stops the
# configure step, naming it ("its <what it is> ... is missing").
function(suite_sources_from_rows target path what)
  foreach(control IN LISTS SUITE_CONTROLS)
    set(file ${PROJECT_SOURCE_DIR}/${SUITE_CONTROL_${control}_folder}/${path})
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "controls.tsv's row ${control}: its ${what} ${file} is missing")
    endif()
    target_sources(${target} PRIVATE ${file})
  endforeach()
endfunction()
