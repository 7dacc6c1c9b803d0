# Checks shared by the package tests (run-deb-package.cmake, run-zip-package.cmake): what a package
# must hold, that no two of its paths differ only in case, and that every version it states is the
# one of the build's project(VERSION).

include(${CMAKE_CURRENT_LIST_DIR}/ConsumerSteps.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../tools/check-case-collisions.cmake)

# rc_package_check_files(<package> <listing> <install root> <path>...): the package's `listing` (one
# path a line) holds every file that installing the build puts under `install root`, and each
# `path` named (a regular expression over the listing); neither the listing nor the install holds
# two paths that differ only in case.
function(rc_package_check_files package listing install_root)
    file(GLOB_RECURSE installed RELATIVE ${install_root} ${install_root}/*)
    rc_check_no_case_collisions("The install of the build for ${package}" ${installed})
    string(REPLACE "\n" ";" listed "${listing}")
    rc_check_no_case_collisions(${package} ${listed})
    foreach(file IN LISTS installed)
        string(FIND "${listing}" "${file}\n" found)
        if(found EQUAL -1)
            message(FATAL_ERROR "${package} lacks ${file}, which the install rules install")
        endif()
    endforeach()
    foreach(expected IN LISTS ARGN)
        if(NOT listing MATCHES "${expected}")
            message(FATAL_ERROR "${package} holds nothing matching ${expected}")
        endif()
    endforeach()
endfunction()

# rc_package_check_copyright(<copyright file> <notices file>): a copyright file in Debian's
# machine-readable format that puts the whole under MIT and names every holder of the notices.
function(rc_package_check_copyright copyright_file notices_file)
    file(READ ${copyright_file} copyright)
    foreach(expected "^Format: https://www\\.debian\\.org/doc/packaging-manuals/copyright-format/1\\.0/\n"
            "\nFiles: \\*\nCopyright: [^\n]*the regioncatalog authors\nLicense: MIT\n" "\nLicense: MIT\n Permission is hereby granted")
        if(NOT copyright MATCHES "${expected}")
            message(FATAL_ERROR "${copyright_file} holds nothing matching ${expected}")
        endif()
    endforeach()
    file(STRINGS ${notices_file} holders REGEX "^Copyright \\(c\\) ")
    if(NOT holders)
        message(FATAL_ERROR "${notices_file} names no copyright holder")
    endif()
    foreach(holder IN LISTS holders)
        string(REGEX REPLACE "^Copyright \\(c\\) (.*[^.])\\.?$" "\\1" holder "${holder}")
        string(FIND "${copyright}" "${holder}\n" found)
        if(found EQUAL -1)
            message(FATAL_ERROR "${copyright_file} does not name ${holder}, whom ${notices_file} names")
        endif()
    endforeach()
endfunction()

# rc_package_check_versions(<version> <libdir>): the pkg-config files and the CMake package version
# file under the unpacked package's `libdir` state `version`.
function(rc_package_check_versions version libdir)
    foreach(pc_file regioncatalog regiontree regionarrays)
        file(STRINGS ${libdir}/pkgconfig/${pc_file}.pc stated REGEX "^Version: ")
        if(NOT stated STREQUAL "Version: ${version}")
            message(FATAL_ERROR "${pc_file}.pc states '${stated}', the project ${version}")
        endif()
    endforeach()
    set(PACKAGE_FIND_VERSION ${version})
    include(${libdir}/cmake/RegionCatalog/RegionCatalogConfigVersion.cmake)
    if(NOT PACKAGE_VERSION STREQUAL version OR NOT PACKAGE_VERSION_EXACT)
        message(FATAL_ERROR "RegionCatalogConfigVersion.cmake states ${PACKAGE_VERSION}, the project ${version}")
    endif()
endfunction()
