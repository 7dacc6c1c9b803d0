# The settings every target of this project shares: language level, warnings, hidden symbols.
# The flags below are those of GCC and Clang with a GNU-compatible linker, which every build of this
# project uses (MinGW-w64 for Windows); any other compiler is refused here rather than misled.

foreach(language C CXX)
    if(NOT CMAKE_${language}_COMPILER_ID MATCHES "^(GNU|Clang)$")
        message(FATAL_ERROR "RegionCatalog builds with GCC or Clang; the ${language} compiler is ${CMAKE_${language}_COMPILER_ID}")
    endif()
endforeach()

set(REGIONCATALOG_WARNINGS -Wall -Wextra -Wpedantic)

# Whether the build's C++ standard library is libc++, by the compiler's default or by -stdlib=libc++
# in CMAKE_CXX_FLAGS. C++ libraries built for the host's libstdc++ (Debian's GoogleTest, libgmsh)
# cannot be linked into such a build.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#include <cstddef>\n#ifndef _LIBCPP_VERSION\n#error libstdc++\n#endif\nint main() {}"
                          REGIONCATALOG_USES_LIBCXX)

# Boost Smart Ptr is header-only, and the host's headers serve a cross build as well. The cross
# compiler must not see the rest of the host's include folder (glibc, libstdc++), so it gets a folder
# of this build's own that holds nothing but a link to the host's boost folder.
if(CMAKE_CROSSCOMPILING)
    if(EXISTS ${REGIONCATALOG_HOST_BOOST_DIR}/smart_ptr/shared_ptr.hpp)
        set(boost_only_dir ${PROJECT_BINARY_DIR}/host-boost)
        file(MAKE_DIRECTORY ${boost_only_dir})
        file(CREATE_LINK ${REGIONCATALOG_HOST_BOOST_DIR} ${boost_only_dir}/boost SYMBOLIC)
        set(REGIONCATALOG_BOOST_INCLUDE_DIR ${boost_only_dir} CACHE PATH "Folder that holds boost/ for the cross build")
    endif()
endif()

# Applies the shared settings to an existing target.
function(rc_configure_target target)
    target_compile_features(${target} PRIVATE cxx_std_17)
    target_compile_options(${target} PRIVATE ${REGIONCATALOG_WARNINGS}
                           $<$<BOOL:${REGIONCATALOG_WERROR}>:-Werror>)
    set_target_properties(${target} PROPERTIES
        CXX_EXTENSIONS OFF
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        POSITION_INDEPENDENT_CODE ON)
endfunction()

# MinGW-w64 modules link their C and C++ runtimes statically, so that a Windows host needs none of
# the compiler's DLLs.
set(REGIONCATALOG_STATIC_RUNTIME "")
if(MINGW)
    set(REGIONCATALOG_STATIC_RUNTIME -static -static-libgcc -static-libstdc++)
endif()

# rc_add_library(<name> <STATIC|SHARED|OBJECT> <sources>...)
# A library with the shared settings. Shared libraries keep static parts out of their export table,
# refuse undefined symbols (ELF linkers allow them by default; PE linkers never do), and on Windows
# carry their plain DLL name (no "lib" prefix).
function(rc_add_library name kind)
    add_library(${name} ${kind} ${ARGN})
    rc_configure_target(${name})
    if(kind STREQUAL "SHARED")
        target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL $<$<NOT:$<BOOL:${MINGW}>>:-Wl,--no-undefined>
                            ${REGIONCATALOG_STATIC_RUNTIME})
        set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
        if(WIN32)
            set_target_properties(${name} PROPERTIES PREFIX "" IMPORT_PREFIX "lib")
        endif()
    endif()
endfunction()

# rc_add_executable(<name> <sources>...)
function(rc_add_executable name)
    add_executable(${name} ${ARGN})
    rc_configure_target(${name})
    target_link_options(${name} PRIVATE ${REGIONCATALOG_STATIC_RUNTIME})
endfunction()

# Programs of a cross build run under Wine, in a prefix of this build's own and in the one Wine
# session that the fixture "wine" of tests/windows starts and stops, never in the user's prefix.
# Mono and Gecko are switched off: nothing here needs them.
set(REGIONCATALOG_WINE_ENVIRONMENT WINEPREFIX=${PROJECT_BINARY_DIR}/wineprefix WINEDEBUG=-all
    "WINEDLLOVERRIDES=mscoree,mshtml=")

# rc_add_program_test(<name> <target> [<argument>...])
# A test that runs a program of this build, under Wine in a cross build; without Wine it is built but
# cannot run, and the test is disabled.
function(rc_add_program_test name target)
    add_test(NAME ${name} COMMAND ${target} ${ARGN})
    if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${REGIONCATALOG_WINE_ENVIRONMENT}")
    elseif(CMAKE_CROSSCOMPILING)
        set_tests_properties(${name} PROPERTIES DISABLED TRUE)
    endif()
endfunction()

# rc_add_gtest_program(<target>)
# A GoogleTest program's tests: one CTest test per case, found by running it, in a native build; the
# program as one test in a cross build, whose programs cannot be run to list their cases.
function(rc_add_gtest_program target)
    if(CMAKE_CROSSCOMPILING)
        rc_add_program_test(${target} ${target})
    else()
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
    endif()
endfunction()
