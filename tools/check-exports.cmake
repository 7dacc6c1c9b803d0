# Compares the dynamic symbol table of the Linux library with the committed export list: the
# functions it defines must be exactly the names of the module-definition file, and every other
# symbol it defines must be type information of the Kvr interfaces and exceptions.
#
# cmake -DNM=<nm> -DEXPORT_LIST=<regioncatalog.def> -DLIBRARY=<libregioncatalog.so> -P check-exports.cmake

foreach(required NM EXPORT_LIST LIBRARY)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "check-exports.cmake needs -D${required}=...")
    endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/RegionCatalogExportList.cmake)
rc_read_export_list(${EXPORT_LIST} expected)

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
    OUTPUT_VARIABLE table RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${errors}")
endif()

string(REPLACE "\n" ";" table_lines "${table}")
set(functions "")
set(unexpected_symbols "")
foreach(line IN LISTS table_lines)
    if(NOT line MATCHES "^[0-9a-fA-F]* *([A-Za-z]) (.+)$")
        continue()
    endif()
    set(type ${CMAKE_MATCH_1})
    set(symbol ${CMAKE_MATCH_2})
    if(type MATCHES "^[TWi]$")
        list(APPEND functions ${symbol})
    elseif(NOT symbol MATCHES "^_ZT[IS]N3Kvr")
        list(APPEND unexpected_symbols "${type} ${symbol}")
    endif()
endforeach()

set(missing ${expected})
list(REMOVE_ITEM missing ${functions})
set(extra ${functions})
list(REMOVE_ITEM extra ${expected})

set(problems "")
if(missing)
    list(JOIN missing "\n  " text)
    string(APPEND problems "Listed in the export list but not exported:\n  ${text}\n")
endif()
if(extra)
    list(JOIN extra "\n  " text)
    string(APPEND problems "Exported functions missing from the export list:\n  ${text}\n")
endif()
if(unexpected_symbols)
    list(JOIN unexpected_symbols "\n  " text)
    string(APPEND problems "Exported symbols that are neither listed functions nor Kvr type information:\n  ${text}\n")
endif()
if(problems)
    message(FATAL_ERROR "${LIBRARY}:\n${problems}")
endif()
list(LENGTH expected count)
message(STATUS "${LIBRARY}: the ${count} listed functions and Kvr type information only")
