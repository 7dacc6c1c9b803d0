# Paths that differ only in case name one file on a case-insensitive disk (Windows, macOS): the
# second one unpacked or checked out replaces the first. Included, this file gives the package tests
# rc_case_collisions and rc_check_no_case_collisions; run as a script, it checks the tracked files:
#   cmake -DSOURCE_DIR=<git work tree> -P check-case-collisions.cmake

# rc_case_collisions(<variable> <path>...): the pairs "A <-> a" (the lesser first) of distinct paths,
# or of the folders that hold them, that differ only in case. A trailing slash (a folder in a
# listing) is ignored.
function(rc_case_collisions variable)
    set(paths "")
    foreach(path IN LISTS ARGN)
        string(REGEX REPLACE "/+$" "" path "${path}")
        while(NOT path STREQUAL "")
            list(APPEND paths "${path}")
            cmake_path(GET path PARENT_PATH path)
        endwhile()
    endforeach()
    list(REMOVE_DUPLICATES paths)
    list(SORT paths CASE INSENSITIVE)
    set(collisions "")
    set(previous "")
    set(previous_lower "")
    foreach(path IN LISTS paths)
        string(TOLOWER "${path}" lower)
        if(lower STREQUAL previous_lower)
            if(previous STRLESS path)
                list(APPEND collisions "${previous} <-> ${path}")
            else()
                list(APPEND collisions "${path} <-> ${previous}")
            endif()
        endif()
        set(previous "${path}")
        set(previous_lower "${lower}")
    endforeach()
    set(${variable} "${collisions}" PARENT_SCOPE)
endfunction()

# rc_check_no_case_collisions(<what> <path>...): fails naming every pair that rc_case_collisions finds.
function(rc_check_no_case_collisions what)
    rc_case_collisions(collisions ${ARGN})
    if(collisions)
        list(JOIN collisions "\n  " listed)
        message(FATAL_ERROR "${what}: paths that differ only in case:\n  ${listed}")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT DEFINED SOURCE_DIR)
        message(FATAL_ERROR "check-case-collisions.cmake needs -DSOURCE_DIR=<git work tree>")
    endif()
    find_program(GIT git REQUIRED)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} -c core.quotePath=false ls-files
        OUTPUT_VARIABLE tracked RESULT_VARIABLE result ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "git ls-files in ${SOURCE_DIR} failed: ${error}")
    endif()
    string(REGEX REPLACE "\n$" "" tracked "${tracked}")
    string(REPLACE "\n" ";" tracked "${tracked}")
    rc_check_no_case_collisions("The tracked files of ${SOURCE_DIR}" ${tracked})
    list(LENGTH tracked count)
    message(STATUS "${count} tracked files, no two paths that differ only in case")
endif()
