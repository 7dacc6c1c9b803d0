# Export lists: the module-definition files of the catalog (exports/regioncatalog.def) and of the
# companion libraries (regiontree/regiontree.def, regionarrays/regionarrays.def). Read by the build
# (the Linux version scripts) and by the scripts that check the built export tables.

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

# rc_export_only_listed(<shared library target> <def file>)
# Exports from the library exactly the functions that its module-definition file lists, plus the type
# information of the public Kvr:: interfaces and exceptions, which other modules need for their casts
# and catches. Windows reads the file itself; elsewhere a version script is made from it at configure
# time, and a changed list configures anew. The file's path stays in the target's
# REGIONCATALOG_EXPORT_LIST property for the checks of the built tables.
function(rc_export_only_listed target def_file)
    get_filename_component(def_path ${def_file} ABSOLUTE)
    set_target_properties(${target} PROPERTIES REGIONCATALOG_EXPORT_LIST ${def_path})
    if(WIN32)
        target_sources(${target} PRIVATE ${def_path})
        return()
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def_path})
    rc_read_export_list(${def_path} exported_names)
    list(JOIN exported_names ";\n    " globals)
    # The linker matches C++ names as they read, so no patterns of one compiler's mangling appear.
    set(version_script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
    file(WRITE ${version_script} "{\n  global:\n    ${globals};\n    extern \"C++\" {\n      typeinfo?for?Kvr::*;\n      typeinfo?name?for?Kvr::*;\n    };\n  local: *;\n};\n")
    target_link_options(${target} PRIVATE -Wl,--version-script=${version_script})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${version_script} ${def_path})
endfunction()
