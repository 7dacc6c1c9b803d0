# The pkg-config files of the libraries. Configured for /usr (the Debian packages) they name its
# folders plainly; otherwise they find the prefix from their own place, so an install with --prefix
# anywhere stays usable. On Windows they name the import libraries by path rather than
# with -l: programs there link with -static (to carry the MinGW runtime inside), and -static makes
# the linker look for static archives alone, so -lregiontree would fail.

set(REGIONCATALOG_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(REGIONCATALOG_PC_PREFIX /usr)
else()
    file(RELATIVE_PATH prefix_from_pcdir /prefix/${REGIONCATALOG_PKGCONFIG_DIR} /prefix)
    string(REGEX REPLACE "/$" "" prefix_from_pcdir "${prefix_from_pcdir}")
    set(REGIONCATALOG_PC_PREFIX "\${pcfiledir}/${prefix_from_pcdir}")
endif()

# rc_pc_libs(<variable> <library>...): the Libs: line that links the libraries of this project.
function(rc_pc_libs variable)
    if(WIN32)
        set(libs "")
    else()
        set(libs "-L\${libdir}")
    endif()
    foreach(library IN LISTS ARGN)
        if(WIN32)
            string(APPEND libs " \${libdir}/lib${library}${CMAKE_IMPORT_LIBRARY_SUFFIX}")
        else()
            string(APPEND libs " -l${library}")
        endif()
    endforeach()
    string(STRIP "${libs}" libs)
    set(${variable} "${libs}" PARENT_SCOPE)
endfunction()

# rc_install_pkg_config(<name> <template> LIBS <library>... [EXTRA_LIBS <flag>...] [DESCRIPTION <text>])
# Writes <name>.pc from the template, which reads @PC_NAME@, @PC_DESCRIPTION@ and @PC_LIBS@ (the
# libraries through rc_pc_libs, then the extra flags), and installs it.
function(rc_install_pkg_config name template)
    cmake_parse_arguments(PARSE_ARGV 2 pc "" "DESCRIPTION" "LIBS;EXTRA_LIBS")
    set(PC_NAME ${name})
    set(PC_DESCRIPTION "${pc_DESCRIPTION}")
    rc_pc_libs(PC_LIBS ${pc_LIBS})
    foreach(flag IN LISTS pc_EXTRA_LIBS)
        string(APPEND PC_LIBS " ${flag}")
    endforeach()
    configure_file(${PROJECT_SOURCE_DIR}/${template} ${PROJECT_BINARY_DIR}/${name}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${name}.pc DESTINATION ${REGIONCATALOG_PKGCONFIG_DIR} COMPONENT development)
endfunction()
