# Reads the library's one export list, the module-definition file exports/regioncatalog.def. Used by
# the build (the Linux version script) and by the scripts that check the built export tables.

# rc_read_export_list(<def file> <names var> [<aliases var>])
# Sets <names var> to every name of the EXPORTS block, in file order, and <aliases var> to "a=b" for
# each line that exports a as another name of b.
function(rc_read_export_list def_file names_var)
    file(STRINGS ${def_file} def_lines)
    set(names "")
    set(aliases "")
    set(in_exports FALSE)
    foreach(line IN LISTS def_lines)
        if(line MATCHES "^EXPORTS")
            set(in_exports TRUE)
        elseif(in_exports AND line MATCHES "^[ \t]+([A-Za-z_][A-Za-z_0-9]*)(=([A-Za-z_][A-Za-z_0-9]*))?")
            list(APPEND names ${CMAKE_MATCH_1})
            if(CMAKE_MATCH_3)
                list(APPEND aliases "${CMAKE_MATCH_1}=${CMAKE_MATCH_3}")
            endif()
        endif()
    endforeach()
    if(NOT names)
        message(FATAL_ERROR "${def_file} names no exports")
    endif()
    set(${names_var} "${names}" PARENT_SCOPE)
    if(ARGC GREATER 2)
        set(${ARGV2} "${aliases}" PARENT_SCOPE)
    endif()
endfunction()

# rc_write_export_names_header(<def file> <header>)
# Writes a C header that defines REGIONCATALOG_EXPORT_NAMES(X) as X(name) for every name of the
# export list, in file order, so that C code lists the exports without spelling them out.
function(rc_write_export_names_header def_file header)
    rc_read_export_list(${def_file} names)
    set(content "/* Written by the build from regioncatalog.def: X(name) for each of the library's exports. */\n")
    string(APPEND content "#define REGIONCATALOG_EXPORT_NAMES(X)")
    foreach(name IN LISTS names)
        string(APPEND content " \\\n    X(${name})")
    endforeach()
    file(CONFIGURE OUTPUT ${header} CONTENT "${content}\n" @ONLY)
endfunction()
