# Cross build for 64-bit Windows with MinGW-w64 (posix threads, SEH), run under Wine when it is
# installed. Only the cross compiler's own sysroot is searched: none of the host's packages, headers
# or libraries can leak into the Windows build (the project itself shares the host's Boost headers).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(REGIONCATALOG_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${REGIONCATALOG_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${REGIONCATALOG_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${REGIONCATALOG_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${REGIONCATALOG_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(REGIONCATALOG_WINE wine)
if(REGIONCATALOG_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${REGIONCATALOG_WINE})
endif()
