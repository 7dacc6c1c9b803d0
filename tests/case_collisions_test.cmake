# rc_case_collisions on a table of listings: each row a listing ("|" between paths) and the pairs it
# must report ("|" between pairs, empty for none).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../tools/check-case-collisions.cmake)

set(cases
    "two files|include/a/RegionTree.h|include/a/regiontree.h|include/a/RegionTree.h <-> include/a/regiontree.h"
    "two folders, different files|Docs/a.md|docs/b.md|Docs <-> docs"
    "a file and a folder|lib/Tree|lib/tree/x.h|lib/Tree <-> lib/tree"
    "a listed folder and a file|usr/share/doc/|usr/share/Doc|usr/share/Doc <-> usr/share/doc"
    "three spellings|a/X|a/x|A/y|A <-> a|a/X <-> a/x"
    "the same path twice|a/b.h|a/b.h|"
    "a folder listed with and without its slash|a/b/|a/b|a/b/c|"
    "no collision|a/b.h|a/c.h|b/b.h|")
set(failures "")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(POP_FRONT fields name)
    set(paths "")
    set(expected "")
    foreach(field IN LISTS fields)
        if(field MATCHES " <-> ")
            list(APPEND expected "${field}")
        elseif(NOT field STREQUAL "")
            list(APPEND paths "${field}")
        endif()
    endforeach()
    rc_case_collisions(found ${paths})
    if(NOT "${found}" STREQUAL "${expected}")
        list(APPEND failures "${name}: found [${found}], expected [${expected}]")
    endif()
endforeach()
if(failures)
    list(JOIN failures "\n  " listed)
    message(FATAL_ERROR "rc_case_collisions:\n  ${listed}")
endif()
