# The 64-bit mingw-w64 compiler with the posix thread model (see mingw-i686-posix.cmake).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLE x86_64-w64-mingw32)
set(MINGW_THREAD_SUFFIX -posix)
set(WIDL_TARGET_FLAG --win64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
