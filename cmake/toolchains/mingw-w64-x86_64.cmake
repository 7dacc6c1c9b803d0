# Cross build for 64-bit Windows with MinGW-w64 (posix threads, SEH), run under Wine when it is
# installed. Only the cross compiler's own sysroot is searched: none of the host's packages, headers
# or libraries can leak into the Windows build.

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
# Prefixes that the caller names, such as an installed Windows build of this library, are searched as
# they are: CMake re-roots no path that already lies under a root.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH} $ENV{CMAKE_PREFIX_PATH})

# Programs carry the C and C++ runtimes inside, so they run with no MinGW DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Boost Smart Ptr is header-only and the host's headers serve the cross compiler as well. A folder
# holding nothing but a link to the host's boost folder keeps the rest of the host's include folder
# (glibc, libstdc++) off the Windows include path.
get_property(in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
set(REGIONCATALOG_HOST_BOOST_DIR /usr/include/boost CACHE PATH "The host's boost header folder, shared with the cross build")
if(NOT in_try_compile AND EXISTS ${REGIONCATALOG_HOST_BOOST_DIR}/smart_ptr/shared_ptr.hpp)
    set(boost_only_dir ${CMAKE_BINARY_DIR}/host-boost)
    file(MAKE_DIRECTORY ${boost_only_dir})
    file(CREATE_LINK ${REGIONCATALOG_HOST_BOOST_DIR} ${boost_only_dir}/boost SYMBOLIC)
    set(REGIONCATALOG_BOOST_INCLUDE_DIR ${boost_only_dir} CACHE PATH "Folder that holds boost/ for the cross build")
endif()

find_program(REGIONCATALOG_WINE wine)
if(REGIONCATALOG_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${REGIONCATALOG_WINE})
endif()
