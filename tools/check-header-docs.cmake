# Doxygen documents, and warns about, the functions and macros of a header only when the header
# itself is documented. Every public header must therefore open with a \file comment, or its
# undocumented names would pass the reference's warnings-as-errors check unseen.
#
# The C headers (those with an include guard; the C++ headers use #pragma once) share one style: a
# function's comment documents its parameters with @param and what it returns with @return, which
# Doxygen then checks for completeness. A one-line comment of a function with parameters or a
# result fails here.
#
# cmake -DHEADER_DIR=<include/regioncatalog> -P check-header-docs.cmake

cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED HEADER_DIR)
    message(FATAL_ERROR "check-header-docs.cmake needs -DHEADER_DIR=...")
endif()

file(GLOB headers ${HEADER_DIR}/*.h)
set(undocumented "")
set(unstyled "")
foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(STRINGS ${header} file_commands REGEX "^[ \t]*(///|/\\*\\*|\\*)[ \t]*\\\\file")
    if(NOT file_commands)
        list(APPEND undocumented ${name})
    endif()
    file(STRINGS ${header} pragma_once REGEX "^#pragma once")
    if(pragma_once)
        continue()
    endif()
    # The characters that CMake's lists give a meaning are set aside first.
    file(READ ${header} text)
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REPLACE "[" "<open>" text "${text}")
    string(REPLACE "]" "<close>" text "${text}")
    # Each doc comment with the declaration that follows it, up to its semicolon.
    string(REGEX MATCHALL "/[*][*]([^*]|[*]+[^*/])*[*]+/[^{}/#<]*<semicolon>" documented "${text}")
    foreach(entry IN LISTS documented)
        string(FIND "${entry}" "*/" comment_end REVERSE)
        string(SUBSTRING "${entry}" 0 ${comment_end} comment)
        math(EXPR declaration_start "${comment_end} + 2")
        string(SUBSTRING "${entry}" ${declaration_start} -1 declaration)
        string(STRIP "${declaration}" declaration)
        if(declaration MATCHES "^typedef" OR NOT declaration MATCHES "^([^(]*[^A-Za-z0-9_(])([A-Za-z0-9_]+)[ \t]*\\((.*)\\)")
            continue()
        endif()
        set(result "${CMAKE_MATCH_1}")
        set(function "${CMAKE_MATCH_2}")
        string(STRIP "${CMAKE_MATCH_3}" parameters)
        if(NOT parameters STREQUAL "" AND NOT parameters STREQUAL "void" AND NOT comment MATCHES "@param")
            list(APPEND unstyled "${name}: ${function} has no @param")
        endif()
        if(NOT result MATCHES "(^|[ \t\n])void[ \t\n]*$" AND NOT comment MATCHES "@return")
            list(APPEND unstyled "${name}: ${function} has no @return")
        endif()
    endforeach()
endforeach()
if(undocumented)
    list(JOIN undocumented ", " undocumented)
    message(FATAL_ERROR "public headers without a \\file comment: ${undocumented}")
endif()
if(unstyled)
    list(JOIN unstyled "\n  " unstyled)
    message(FATAL_ERROR "C header functions documented without @param/@return:\n  ${unstyled}")
endif()
