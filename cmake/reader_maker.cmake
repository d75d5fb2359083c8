# The reader maker's two libraries (MUR200.dll, CPU_SM1.dll) as this arch sees their
# .def files (common/reader_maker): in 32 bits as written, with the stdcall decorations; in
# 64 bits, where calls are not decorated, without them.
#   reader_maker_def(<name> <out var>)      the arch's .def of library <name>
#   reader_maker_import_library(<name>)     target <name>_import: the import library
#                                           made by dlltool (--kill-at in 32 bits)
set(READER_MAKER_DEF_DIR ${PROJECT_SOURCE_DIR}/common/reader_maker)

function(reader_maker_def name out)
  set(source ${READER_MAKER_DEF_DIR}/${name}.def)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(${out} ${source} PARENT_SCOPE)
  else()
    file(READ ${source} text)
    string(REGEX REPLACE "([A-Za-z0-9_])@[0-9]+" "\\1" text "${text}")
    set(def ${PROJECT_BINARY_DIR}/reader_maker/${name}.def)
    file(WRITE ${def} "${text}")
    set(${out} ${def} PARENT_SCOPE)
  endif()
endfunction()

function(reader_maker_import_library name)
  if(TARGET ${name}_import)
    return()
  endif()
  reader_maker_def(${name} def)
  set(lib ${PROJECT_BINARY_DIR}/reader_maker/lib${name}.a)
  set(kill_at)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(kill_at --kill-at)
  endif()
  add_custom_command(OUTPUT ${lib}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/reader_maker
    COMMAND ${CMAKE_DLLTOOL} ${kill_at} -d ${def} -l ${lib}
    DEPENDS ${def}
    COMMENT "Import library of ${name}.dll")
  add_custom_target(${name}_import_lib DEPENDS ${lib})
  add_library(${name}_import INTERFACE)
  target_link_libraries(${name}_import INTERFACE ${lib})
  add_dependencies(${name}_import ${name}_import_lib)
endfunction()
