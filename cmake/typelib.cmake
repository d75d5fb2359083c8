# add_typelib(<target> <idl> [TYPEINFO_FLAGS <TypeInfo>=<flag>[,<flag>]...]): compiles an
# IDL file with widl into a type library, a C++ header with the interface declarations
# and a file with the GUID definitions. The caller embeds the .tlb as TYPELIB resource 1
# and compiles the _i.c file.
#
# TYPEINFO_FLAGS adds type flags that widl will not write (it refuses nonextensible on a
# dispinterface): tools/typelib_flags sets them in widl's type library, by type info
# name and IDL attribute name, e.g. TYPEINFO_FLAGS __Plover=nonextensible.
include_guard(GLOBAL)

find_path(WINE_IDL_DIR oaidl.idl
  PATHS /usr/include/wine/wine/windows /usr/include/wine/windows /usr/include/wine-development/windows
  NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# The toolchain files name widl; a native build (the step's own tests) takes either.
if(NOT WIDL_EXECUTABLE)
  find_program(WIDL_EXECUTABLE NAMES i686-w64-mingw32-widl x86_64-w64-mingw32-widl widl REQUIRED)
endif()

# importlib("stdole2.tlb") resolves against Wine's own copy for the target's word size.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(stdole_hint /usr/lib/i386-linux-gnu/wine/i386-windows)
else()
  set(stdole_hint /usr/lib/x86_64-linux-gnu/wine/x86_64-windows)
endif()
find_path(STDOLE2_DIR stdole2.tlb PATHS ${stdole_hint} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# widl writes the time it runs into every type library ("Created by WIDL ... at <time>" and
# a time value of the library's own): it runs at a fixed time under faketime, so that the
# same IDL makes the same library, and a control's DLL the same bytes (a release tells
# the controls that changed by their bytes). The time is the suite's first release year.
find_program(FAKETIME_EXECUTABLE faketime NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(WIDL_AT_FIXED_TIME ${CMAKE_COMMAND} -E env TZ=UTC ${FAKETIME_EXECUTABLE} "2027-01-01 00:00:00" ${WIDL_EXECUTABLE})

# The flag-setting step runs on the build machine. A native build has it as a target of
# its own (tools/typelib_flags); a cross build compiles it with the build machine's
# compiler.
if(TARGET typelib_flags)
  set(TYPELIB_FLAGS_TOOL $<TARGET_FILE:typelib_flags>)
  set(TYPELIB_FLAGS_TARGET typelib_flags)
else()
  find_program(BUILD_MACHINE_CXX NAMES c++ g++ NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(src ${PROJECT_SOURCE_DIR}/tools/typelib_flags)
  set(TYPELIB_FLAGS_TOOL ${CMAKE_BINARY_DIR}/build-machine/typelib_flags)
  add_custom_command(
    OUTPUT ${TYPELIB_FLAGS_TOOL}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/build-machine
    COMMAND ${BUILD_MACHINE_CXX} -std=c++17 -O2 -Wall -Wextra -o ${TYPELIB_FLAGS_TOOL}
            ${src}/main.cpp ${src}/type_flags.cpp
    DEPENDS ${src}/main.cpp ${src}/type_flags.cpp ${src}/type_flags.h
    COMMENT "typelib_flags (for the build machine)")
  add_custom_target(typelib_flags_tool DEPENDS ${TYPELIB_FLAGS_TOOL})
  set(TYPELIB_FLAGS_TARGET typelib_flags_tool)
endif()

function(add_typelib target idl)
  cmake_parse_arguments(T "" "" "TYPEINFO_FLAGS" ${ARGN})
  get_filename_component(base ${idl} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${base})
  set(${target}_TLB ${out}.tlb PARENT_SCOPE)
  set(${target}_HEADER_DIR ${CMAKE_CURRENT_BINARY_DIR} PARENT_SCOPE)
  set(common_flags ${WIDL_TARGET_FLAG} -I${WINE_IDL_DIR} -I${CMAKE_CURRENT_SOURCE_DIR} -L${STDOLE2_DIR})
  if(T_TYPEINFO_FLAGS)
    # widl's library as it wrote it stays beside the finished one.
    set(tlb_steps
      COMMAND ${WIDL_AT_FIXED_TIME} ${common_flags} -t -o ${out}.widl.tlb ${CMAKE_CURRENT_SOURCE_DIR}/${idl}
      COMMAND ${TYPELIB_FLAGS_TOOL} ${out}.widl.tlb ${out}.tlb ${T_TYPEINFO_FLAGS})
    set(tlb_outputs ${out}.widl.tlb)
  else()
    set(tlb_steps COMMAND ${WIDL_AT_FIXED_TIME} ${common_flags} -t -o ${out}.tlb ${CMAKE_CURRENT_SOURCE_DIR}/${idl})
    set(tlb_outputs)
  endif()
  add_custom_command(
    OUTPUT ${out}.tlb ${tlb_outputs} ${out}.h ${out}_i.c
    ${tlb_steps}
    COMMAND ${WIDL_EXECUTABLE} ${common_flags} -h -o ${out}.h ${CMAKE_CURRENT_SOURCE_DIR}/${idl}
    COMMAND ${WIDL_EXECUTABLE} ${common_flags} -u -o ${out}_i.c ${CMAKE_CURRENT_SOURCE_DIR}/${idl}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${idl} ${TYPELIB_FLAGS_TARGET} ${TYPELIB_FLAGS_TOOL}
    COMMENT "widl ${idl}")
  add_custom_target(${target} DEPENDS ${out}.tlb ${out}.h ${out}_i.c)
  add_dependencies(${target} ${TYPELIB_FLAGS_TARGET})
endfunction()
