# Doxygen documents, and warns about, the functions and macros of a header only when the header
# itself is documented. Every public header must therefore open with a \file comment, or its
# undocumented names would pass the reference's warnings-as-errors check unseen.
#
# cmake -DHEADER_DIR=<include/regioncatalog> -P check-header-docs.cmake

if(NOT DEFINED HEADER_DIR)
    message(FATAL_ERROR "check-header-docs.cmake needs -DHEADER_DIR=...")
endif()

file(GLOB headers ${HEADER_DIR}/*.h)
set(undocumented "")
foreach(header IN LISTS headers)
    file(STRINGS ${header} file_commands REGEX "^[ \t]*(///|/\\*\\*|\\*)[ \t]*\\\\file")
    if(NOT file_commands)
        get_filename_component(name ${header} NAME)
        list(APPEND undocumented ${name})
    endif()
endforeach()
if(undocumented)
    list(JOIN undocumented ", " undocumented)
    message(FATAL_ERROR "public headers without a \\file comment: ${undocumented}")
endif()
