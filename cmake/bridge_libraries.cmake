# The bridge's protocol libraries, all header-only from Debian's packages:
#   bridge_json   nlohmann/json  (nlohmann-json3-dev: /usr/include/nlohmann)
#   bridge_beast  Boost.Beast and Boost.Asio (libboost1.74-dev: /usr/include/boost)
# Each is an INTERFACE target whose include folder, in the build tree, holds only a link
# to that library's headers: the mingw compilers must not see all of /usr/include (it
# would pull in the Linux C library's headers ahead of mingw's own).
include_guard(GLOBAL)

function(_bridge_header_library target name source)
  if(NOT IS_DIRECTORY ${source})
    message(FATAL_ERROR "${target}: ${source} is missing (scripts/bootstrap.sh installs it)")
  endif()
  set(folder ${CMAKE_BINARY_DIR}/bridge_include/${target})
  file(MAKE_DIRECTORY ${folder})
  if(NOT IS_SYMLINK ${folder}/${name})
    file(CREATE_LINK ${source} ${folder}/${name} SYMBOLIC)
  endif()
  add_library(${target} INTERFACE)
  # SYSTEM: the libraries' own warnings are not ours to fix under -Wall -Wextra.
  target_include_directories(${target} SYSTEM INTERFACE ${folder})
endfunction()

_bridge_header_library(bridge_json nlohmann /usr/include/nlohmann)
_bridge_header_library(bridge_beast boost /usr/include/boost)
if(WIN32)
  # Asio's sockets on Windows.
  target_link_libraries(bridge_beast INTERFACE ws2_32 mswsock)
endif()
