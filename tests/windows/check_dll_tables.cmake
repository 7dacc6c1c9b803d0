# Reads the Windows modules' tables with objdump: regioncatalog.dll exports exactly the names of the
# export list, each alias of the list at the address of the function it names; the stand-in DLLs
# export only their own names; and no module imports more than its rule allows, so no compiler
# runtime DLL in particular.
# Usage: cmake -DOBJDUMP=<objdump> -DEXPORT_LIST=<regioncatalog.def> -DLIBRARY=<regioncatalog.dll>
#              -DSUPPORT_LIBRARY=<KvrSupportedInterface.dll> -DSTRING_LIBRARY=<Bedrock.dll>
#              -DIMPORT_RULES=<file> -P <this file>
# IMPORT_RULES lists the checked modules in `modules` and sets `allowed_<file name>` for each: the
# DLLs (names or paths) that it may import besides KERNEL32.dll and the C runtime.

cmake_minimum_required(VERSION 3.25)

set(failures "")

function(fail message)
    set(failures "${failures}  ${message}\n" PARENT_SCOPE)
endfunction()

# The text of `objdump -p` from the line that starts with `heading` to the next blank line.
function(read_section text heading out)
    string(FIND "${text}" "${heading}" start)
    if(start EQUAL -1)
        set(${out} "" PARENT_SCOPE)
        return()
    endif()
    string(SUBSTRING "${text}" ${start} -1 rest)
    string(FIND "${rest}" "\n\n" end)
    string(SUBSTRING "${rest}" 0 ${end} section)
    set(${out} "${section}" PARENT_SCOPE)
endfunction()

function(exported_names text out)
    read_section("${text}" "[Ordinal/Name Pointer] Table" section)
    # Brackets would confuse CMake's lists: "\t[   0] name" becomes "\t   0 name".
    string(REGEX REPLACE "[][]" "" section "${section}")
    string(REGEX MATCHALL "\n\t *[0-9]+ +[^ \t\n]+" entries "${section}")
    list(TRANSFORM entries REPLACE "^\n\t *[0-9]+ +" "")
    list(SORT entries)
    set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# The address that the export table gives for `name`, empty when `name` is not exported.
function(export_address text name out)
    string(REGEX REPLACE "[][]" "" text "${text}")
    set(address "")
    if(text MATCHES "\n\t *([0-9]+) +${name}\n")
        if(text MATCHES "\n\t *${CMAKE_MATCH_1} \\+base *[0-9]+ +([0-9a-f]+) Export RVA")
            set(address ${CMAKE_MATCH_1})
        endif()
    endif()
    set(${out} "${address}" PARENT_SCOPE)
endfunction()

function(imported_dlls text out)
    string(REGEX MATCHALL "DLL Name: [^\n]+" entries "${text}")
    list(TRANSFORM entries REPLACE "^DLL Name: " "")
    set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# The function names that the DLL imports from `dll`.
function(imported_functions text dll out)
    read_section("${text}" "DLL Name: ${dll}" section)
    string(REGEX MATCHALL "\n\t[0-9a-f]+\t +[0-9]+ +[^\n]+" entries "${section}")
    list(TRANSFORM entries REPLACE "^\n\t[0-9a-f]+\t +[0-9]+ +" "")
    set(${out} "${entries}" PARENT_SCOPE)
endfunction()

function(dump file out)
    execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE text RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${OBJDUMP} -p ${file} failed")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/RegionCatalogExportList.cmake)
rc_read_export_list(${EXPORT_LIST} listed aliases)
list(SORT listed)

dump(${LIBRARY} library_text)
exported_names("${library_text}" exported)
if(NOT exported STREQUAL listed)
    set(missing ${listed})
    list(REMOVE_ITEM missing ${exported})
    set(extra ${exported})
    list(REMOVE_ITEM extra ${listed})
    fail("regioncatalog.dll exports differ from the export list: missing [${missing}], extra [${extra}]")
endif()

foreach(alias IN LISTS aliases)
    string(REPLACE "=" ";" names "${alias}")
    list(GET names 0 alias_name)
    list(GET names 1 target_name)
    export_address("${library_text}" ${alias_name} alias_address)
    export_address("${library_text}" ${target_name} target_address)
    if(NOT alias_address OR NOT alias_address STREQUAL target_address)
        fail("${alias_name} is at [${alias_address}], ${target_name} at [${target_address}]: not one function")
    endif()
endforeach()

foreach(file IN ITEMS ${SUPPORT_LIBRARY} ${STRING_LIBRARY})
    get_filename_component(name ${file} NAME)
    dump(${file} text)
    # Anything else in a stand-in's table is the static runtime leaking out.
    exported_names("${text}" names)
    foreach(export IN LISTS names)
        if(NOT export MATCHES "Kvr")
            fail("${name} exports ${export}")
        endif()
    endforeach()
    if(file STREQUAL STRING_LIBRARY)
        imported_functions("${text}" "OLEAUT32.dll" bstr_functions)
        foreach(function IN ITEMS SysAllocStringLen SysFreeString)
            if(NOT function IN_LIST bstr_functions)
                fail("${name} does not take ${function} from OLEAUT32.dll")
            endif()
        endforeach()
    endif()
endforeach()

# The C runtime is the system's msvcrt.dll for this toolchain; a UCRT toolchain imports ucrtbase.dll
# or its api-ms-win-crt-* sets instead. The compiler's own runtimes (libgcc, libstdc++, winpthread)
# are linked in statically and imported by nobody.
include(${IMPORT_RULES})
set(c_runtime "^(msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\\.dll$")
foreach(file IN LISTS modules)
    get_filename_component(name ${file} NAME)
    dump(${file} text)
    imported_dlls("${text}" dlls)
    set(allowed kernel32.dll)
    foreach(entry IN LISTS allowed_${name})
        get_filename_component(entry "${entry}" NAME)
        string(TOLOWER "${entry}" entry)
        list(APPEND allowed ${entry})
    endforeach()
    foreach(dll IN LISTS dlls)
        string(TOLOWER "${dll}" lower)
        if(NOT lower IN_LIST allowed AND NOT lower MATCHES "${c_runtime}")
            fail("${name} imports ${dll}")
        endif()
    endforeach()
endforeach()

if(failures)
    message(FATAL_ERROR "DLL tables:\n${failures}")
endif()
list(LENGTH modules module_count)
message(STATUS "DLL tables: ${listed_count} exports as listed; ${module_count} modules import only what they may")
