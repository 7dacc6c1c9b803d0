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

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A shlibs file, so that packages built against this one get their Depends computed as well.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)

include(CPack)
