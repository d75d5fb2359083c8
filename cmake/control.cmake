# add_control(<name> SOURCES ... IDL <file> RC <file> LIBS ...): one self-registering
# control DLL (<name>.ocx) with its type library embedded and the four exports of
# common/ax/exports.def, linked against the static C and C++ run time.
include(${CMAKE_CURRENT_LIST_DIR}/typelib.cmake)

function(add_control name)
  cmake_parse_arguments(C "" "IDL;RC" "SOURCES;LIBS" ${ARGN})
  add_typelib(${name}_tlb ${C_IDL})
  get_filename_component(idl_base ${C_IDL} NAME_WE)
  set(guids ${CMAKE_CURRENT_BINARY_DIR}/${idl_base}_i.c)
  add_library(${name} SHARED ${C_SOURCES} ${C_RC} ${guids} ${PROJECT_SOURCE_DIR}/common/ax/exports.def)
  set_source_files_properties(${guids} PROPERTIES GENERATED TRUE)
  add_dependencies(${name} ${name}_tlb)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
  # windres finds the .tlb named in the .rc through this include path
  set_property(SOURCE ${C_RC} APPEND PROPERTY OBJECT_DEPENDS ${${name}_tlb_TLB})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".ocx" OUTPUT_NAME ${name})
  target_link_libraries(${name} PRIVATE ax ${C_LIBS})
  # The exports keep their plain names; the 32-bit linker matches them to the
  # decorated stdcall symbols.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_link_options(${name} PRIVATE -Wl,--enable-stdcall-fixup)
  endif()
  target_link_options(${name} PRIVATE -s)
endfunction()
