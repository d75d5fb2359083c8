# The 32-bit mingw-w64 compiler with the posix thread model (std::thread, std::mutex),
# which the bridge's network library needs; the controls keep the win32 thread model.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MINGW_TRIPLE i686-w64-mingw32)
set(MINGW_THREAD_SUFFIX -posix)
set(WIDL_TARGET_FLAG --win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
