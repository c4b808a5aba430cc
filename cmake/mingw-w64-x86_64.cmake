# Cross-build for 64-bit Windows with MinGW-w64 (posix thread model, needed by
# std::thread in the tests) and run the results under Wine.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_PREFIX}-g++-posix)
include(${CMAKE_CURRENT_LIST_DIR}/MinGwTarget.cmake)
