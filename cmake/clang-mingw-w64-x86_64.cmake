# A second compiler for the 64-bit build: Debian's Clang against the
# MinGW-w64 headers and libraries and GCC's libstdc++, linked by lld. Clang
# does not find the posix-model GCC's C++ headers and libraries on its own.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MinGwTarget.cmake)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${MINGW_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${MINGW_PREFIX})
set(CMAKE_SYSROOT /usr/${MINGW_PREFIX})

execute_process(COMMAND ${MINGW_PREFIX}-g++-posix -print-libgcc-file-name
                OUTPUT_VARIABLE _quelvo_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(_quelvo_gcc_dir "${_quelvo_libgcc}" DIRECTORY)
set(_quelvo_cxx_headers ${_quelvo_gcc_dir}/include/c++)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${_quelvo_cxx_headers} ${_quelvo_cxx_headers}/${MINGW_PREFIX}
                                           ${_quelvo_cxx_headers}/backward)
# libgcc's thread-local support needs winpthreads, which GCC's driver adds and Clang's does not.
set(_quelvo_link_init "-fuse-ld=lld -L${_quelvo_gcc_dir} -lpthread")
set(CMAKE_EXE_LINKER_FLAGS_INIT ${_quelvo_link_init})
set(CMAKE_SHARED_LINKER_FLAGS_INIT ${_quelvo_link_init})
set(CMAKE_MODULE_LINKER_FLAGS_INIT ${_quelvo_link_init})
