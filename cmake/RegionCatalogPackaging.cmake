# Release packages of what the install rules install, with the version of project(VERSION):
#   cpack -G DEB   in a Linux Release build: three Debian packages, one per install component:
#                  libregioncatalog1 (the shared libraries), libregioncatalog-dev (what building
#                  against them needs) and regioncat (the tool, where it was built), the Depends of
#                  the first and the last computed by dpkg-shlibdeps; configured with
#                  CMAKE_INSTALL_PREFIX=/usr (the linux-release preset), so that the libraries go
#                  to the multiarch folder. Debian revision 1 of the release, from the one source
#                  package regioncatalog, each with changelog.Debian.gz; stripped; lintian-clean.
#   cpack -G ZIP   in the Windows build: the DLLs, import libraries, headers, pkg-config files and
#                  CMake package, with no MinGW runtime DLL (every module carries its runtime inside)
# Plain `cpack` makes the package of the platform built for.

set(CPACK_PACKAGE_NAME regioncatalog)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
if(WIN32)
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
else()
    # Empty, not unset: CPack's Debian generator would put the project's summary before each package's
    # own description, whose first line is that package's summary.
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
endif()
set(CPACK_PACKAGE_DESCRIPTION "An in-process library that keeps an in-memory catalog of mesh regions, each with an integer id and a topological dimension and linked to the regions that bound it; with its C and C++ headers, pkg-config files and CMake package, the tree builder regiontree, and the regioncat tool where it was built.")
set(REGIONCATALOG_MAINTAINER "regioncatalog developers <developers@regioncatalog.invalid>")
set(CPACK_PACKAGE_CONTACT "${REGIONCATALOG_MAINTAINER}")
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_STRIP_FILES ON)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR DEB)
endif()

# rc_install_licence(<package> <component>): the licence and the notices of the explorer page's embedded
# libraries, where each platform's users look for them. On Linux, share/doc/<package>/copyright in
# Debian's machine-readable format (its MIT text read from LICENSE) with THIRD-PARTY-NOTICES and
# the package's changelog.Debian.gz beside it, and lintian's overrides (each with its reason) in
# share/lintian/overrides/<package>; on Windows, LICENSE and THIRD-PARTY-NOTICES at the
# top of the install, as the zip unpacks.
function(rc_install_licence package component)
    set(notices ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES)
    if(WIN32)
        install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${notices} DESTINATION . COMPONENT ${component})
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
    install(FILES ${copyright} ${notices} ${REGIONCATALOG_DEBIAN_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian-lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME ${package} COMPONENT ${component})
endfunction()

if(NOT WIN32)
    # One changelog for the packages of the one source, compressed as Debian ships it (gzip -9n:
    # no name, no time stamp).
    set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
    set(CPACK_DEBIAN_PACKAGE_SOURCE regioncatalog)
    set(REGIONCATALOG_DEBIAN_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
    set(changelog ${PROJECT_BINARY_DIR}/licence/changelog.Debian)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/debian-changelog.in ${changelog} @ONLY)
    execute_process(COMMAND gzip -9nc ${changelog} OUTPUT_FILE ${changelog}.gz COMMAND_ERROR_IS_FATAL ANY)
    set(REGIONCATALOG_DEBIAN_CHANGELOG ${changelog}.gz)
endif()

# Component, package name, section, description (its first line the summary, the others at most 79
# columns, as Debian's tools show them).
set(packages
    "runtime|libregioncatalog1|libs|In-memory catalog of mesh regions: shared libraries
The catalog library libregioncatalog, the tree builder libregiontree, the
arrays library libregionarrays and their interface-support and string
libraries. A catalog keeps mesh regions in memory, each with an integer id and
a topological dimension and linked to the regions that bound it, and hands
them to another module through a binary interface."
    "development|libregioncatalog-dev|libdevel|In-memory catalog of mesh regions: development files
The C and C++ headers of the catalog library, the tree builder and the arrays
library, the links to the shared libraries, their pkg-config files and the
RegionCatalog CMake package.")
if(TARGET regioncat)
    list(APPEND packages
        "regioncat|regioncat|science|Shows a Gmsh model or a catalog document through a region catalog
regioncat reads a model with Gmsh (.geo, .msh, STEP, BREP, IGES) without
meshing it, or a catalog document (JSON) that any program can write, makes one
catalog region per entity or document region and prints what the catalog
holds: a table that fits the terminal, JSON with a published schema (installed
beside it), Graphviz pictures, or a self-contained page to explore a large
model in a browser. Its manual page is regioncat(1), and bash completes its
options and model files.")
endif()
list(APPEND packages
    "conformance|regioncatalog-conformance|devel|Checks a region catalog library against its contract
regioncatalog-conformance loads an implementation of the region catalog
library by path, drives it as a foreign module through its exports and
interfaces, and reports each clause of the contract as passed, failed,
crashed or timed out: a table, JSON with a schema installed beside
regioncat's, or JUnit XML for continuous integration.")
set(CPACK_COMPONENTS_ALL "")
foreach(package IN LISTS packages)
    string(REPLACE "|" ";" fields "${package}")
    list(GET fields 0 component)
    list(GET fields 1 name)
    list(GET fields 2 section)
    list(GET fields 3 description)
    string(TOUPPER ${component} upper)
    list(APPEND CPACK_COMPONENTS_ALL ${component})
    set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${name})
    set(CPACK_DEBIAN_${upper}_PACKAGE_SECTION ${section})
    set(CPACK_DEBIAN_${upper}_DESCRIPTION "${description}")
    if(WIN32)
        continue()
    endif()
    rc_install_licence(${name} ${component})
endforeach()
if(WIN32)
    rc_install_licence(${CPACK_PACKAGE_NAME} runtime)
endif()

set(CPACK_DEB_COMPONENT_INSTALL ON)
# The header package holds no program: its one dependency is the libraries at the same version.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libregioncatalog1 (= ${REGIONCATALOG_DEBIAN_VERSION})")
# dpkg-shlibdeps finds the libraries regioncat links in the build, where no package describes
# them; regioncat names their package itself, and its pictures run Graphviz's dot.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "")
foreach(library regioncatalog regiontree regionarrays KvrSupportedInterface Bedrock)
    get_target_property(folder ${library} BINARY_DIR)
    list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${folder})
endforeach()
set(CPACK_DEBIAN_REGIONCAT_PACKAGE_DEPENDS "libregioncatalog1 (= ${REGIONCATALOG_DEBIAN_VERSION})")
set(CPACK_DEBIAN_REGIONCAT_PACKAGE_RECOMMENDS graphviz)
# The kit links the platform libraries of libregioncatalog1 and checks a catalog library by path.
set(CPACK_DEBIAN_CONFORMANCE_PACKAGE_DEPENDS "libregioncatalog1 (= ${REGIONCATALOG_DEBIAN_VERSION})")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A shlibs file, so that packages built against this one get their Depends computed as well.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# The linker cache is refreshed by libc-bin's ldconfig trigger, once per dpkg run, in place of
# maintainer scripts: removing the libraries leaves no package behind in state rc.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianWithoutLinkerScripts.cmake)
file(WRITE ${PROJECT_BINARY_DIR}/debian-runtime/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian-runtime/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
