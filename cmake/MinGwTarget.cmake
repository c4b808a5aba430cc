# What the toolchain files beside this one share, included by each after it
# sets MINGW_PREFIX and CMAKE_SYSTEM_PROCESSOR: Windows as the target,
# MinGW-w64's resource compiler, headers and libraries, and Wine to run what a
# 64-bit build makes. This kernel cannot execute 32-bit code, so a 32-bit
# build gets no emulator: it is compiled and linked, not run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_RC_COMPILER ${MINGW_PREFIX}-windres)
# The message compiler, for the event texts' message table.
set(QUELVO_MESSAGE_COMPILER ${MINGW_PREFIX}-windmc)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

if(CMAKE_SYSTEM_PROCESSOR STREQUAL x86_64)
  # wine64 is not on PATH on Debian; it lives beside wineserver.
  find_program(WINE64_EXECUTABLE NAMES wine64 PATHS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine
               NO_CMAKE_FIND_ROOT_PATH)
  if(WINE64_EXECUTABLE)
    # Through a wrapper that starts a program once more when Wine ended it
    # before it ran.
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run-under-wine.sh
                                      ${WINE64_EXECUTABLE})
  endif()
endif()
