# Release packages of what the install rules install, with the version of project(VERSION):
#   cpack -G DEB   in a Linux Release build: one Debian package, its Depends computed by
#                  dpkg-shlibdeps from the programs and libraries it holds
#   cpack -G ZIP   in the Windows build: the DLLs, import libraries, headers, pkg-config files and
#                  CMake package, with no MinGW runtime DLL (every module carries its runtime inside)
# Plain `cpack` makes the package of the platform built for.

set(CPACK_PACKAGE_NAME regioncatalog)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "An in-process library that keeps an in-memory catalog of mesh regions, each with an integer id and a topological dimension and linked to the regions that bound it; with its C and C++ headers, pkg-config files and CMake package, the tree builder regiontree, and the regioncat tool where it was built.")
# The repository names no maintainer address; a package for publishing sets its own.
set(CPACK_PACKAGE_CONTACT "regioncatalog developers")
set(CPACK_VERBATIM_VARIABLES ON)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR DEB)
endif()

# rc_install_licence(<package>): the licence and the notices of the explorer page's embedded
# libraries, where each platform's users look for them. On Linux, share/doc/<package>/copyright in
# Debian's machine-readable format (its MIT text read from LICENSE) with THIRD-PARTY-NOTICES beside
# it; on Windows, LICENSE and THIRD-PARTY-NOTICES at the top of the install, as the zip unpacks.
function(rc_install_licence package)
    set(notices ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES)
    if(WIN32)
        install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${notices} DESTINATION .)
        return()
    endif()
    # The permission notice follows the copyright line; Debian indents it, a blank line as " .".
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
    string(REGEX REPLACE "^.*Copyright \\(c\\)[^\n]*\n\n" "" notice "${licence}")
    string(REGEX REPLACE "\n$" "" notice "${notice}")
    string(REGEX REPLACE "\n\n" "\n.\n" notice "${notice}")
    string(REPLACE "\n" "\n " MIT_PERMISSION_NOTICE " ${notice}")
    set(copyright ${PROJECT_BINARY_DIR}/licence/${package}/copyright)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/debian-copyright.in ${copyright} @ONLY)
    install(FILES ${copyright} ${notices} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package})
endfunction()
rc_install_licence(${CPACK_PACKAGE_NAME})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A shlibs file, so that packages built against this one get their Depends computed as well.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)

include(CPack)
