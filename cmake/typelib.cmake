# add_typelib(<target> <idl>): compiles an IDL file with widl into a type library,
# a C++ header with the interface declarations and a file with the GUID definitions.
# The caller embeds the .tlb as TYPELIB resource 1 and compiles the _i.c file.
find_path(WINE_IDL_DIR oaidl.idl
  PATHS /usr/include/wine/wine/windows /usr/include/wine/windows /usr/include/wine-development/windows
  NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# importlib("stdole2.tlb") resolves against Wine's own copy for the target's word size.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(stdole_hint /usr/lib/i386-linux-gnu/wine/i386-windows)
else()
  set(stdole_hint /usr/lib/x86_64-linux-gnu/wine/x86_64-windows)
endif()
find_path(STDOLE2_DIR stdole2.tlb PATHS ${stdole_hint} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

function(add_typelib target idl)
  get_filename_component(base ${idl} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${base})
  set(${target}_TLB ${out}.tlb PARENT_SCOPE)
  set(${target}_HEADER_DIR ${CMAKE_CURRENT_BINARY_DIR} PARENT_SCOPE)
  set(common_flags ${WIDL_TARGET_FLAG} -I${WINE_IDL_DIR} -I${CMAKE_CURRENT_SOURCE_DIR} -L${STDOLE2_DIR})
  add_custom_command(
    OUTPUT ${out}.tlb ${out}.h ${out}_i.c
    COMMAND ${WIDL_EXECUTABLE} ${common_flags} -t -o ${out}.tlb ${CMAKE_CURRENT_SOURCE_DIR}/${idl}
    COMMAND ${WIDL_EXECUTABLE} ${common_flags} -h -o ${out}.h ${CMAKE_CURRENT_SOURCE_DIR}/${idl}
    COMMAND ${WIDL_EXECUTABLE} ${common_flags} -u -o ${out}_i.c ${CMAKE_CURRENT_SOURCE_DIR}/${idl}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${idl}
    COMMENT "widl ${idl}")
  add_custom_target(${target} DEPENDS ${out}.tlb ${out}.h ${out}_i.c)
endfunction()
