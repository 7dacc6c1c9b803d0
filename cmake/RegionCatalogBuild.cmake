# The settings every target of this project shares: language level, warnings, hidden symbols.

set(REGIONCATALOG_WARNINGS -Wall -Wextra -Wpedantic)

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

# rc_add_library(<name> <STATIC|SHARED|OBJECT> <sources>...)
# A library with the shared settings. Shared libraries keep static parts out of their export table,
# refuse undefined symbols, and on Windows carry their plain DLL name (no "lib" prefix).
function(rc_add_library name kind)
    add_library(${name} ${kind} ${ARGN})
    rc_configure_target(${name})
    if(kind STREQUAL "SHARED")
        target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL $<$<NOT:$<BOOL:${WIN32}>>:-Wl,--no-undefined>)
        set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
        if(WIN32)
            set_target_properties(${name} PROPERTIES PREFIX "" IMPORT_PREFIX "lib")
            target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
        endif()
    endif()
endfunction()

# rc_add_executable(<name> <sources>...)
function(rc_add_executable name)
    add_executable(${name} ${ARGN})
    rc_configure_target(${name})
    if(WIN32)
        target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
    endif()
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
