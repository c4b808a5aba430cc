# Cross-build for 32-bit Windows with MinGW-w64 (posix thread model, as the
# 64-bit build); compiled and linked only.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_PREFIX}-g++-posix)
include(${CMAKE_CURRENT_LIST_DIR}/MinGwTarget.cmake)
