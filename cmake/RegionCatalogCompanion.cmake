# rc_add_companion_library(<name> DESCRIPTION <text> EXPORTS <def file> SOURCES <source>...)
# A companion library of the catalog, in the folder named for it: a shared library with the shared
# settings, exporting exactly the functions of its module-definition file, built with <NAME>_BUILD
# (which makes its header's export macro mark them), compiled with what the companions share
# (companions/), and installed with its pkg-config file. It uses the catalog only through the public
# headers and exports, and its callers get the catalog with it.
function(rc_add_companion_library name)
    cmake_parse_arguments(PARSE_ARGV 1 companion "" "DESCRIPTION;EXPORTS" "SOURCES")
    if(NOT companion_SOURCES OR NOT companion_EXPORTS OR NOT companion_DESCRIPTION)
        message(FATAL_ERROR "rc_add_companion_library(${name}) needs SOURCES, EXPORTS and DESCRIPTION")
    endif()
    rc_add_library(${name} SHARED ${companion_SOURCES})
    string(TOUPPER ${name} upper_name)
    target_compile_definitions(${name} PRIVATE ${upper_name}_BUILD)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC regioncatalog PRIVATE regioncatalog_companions)
    rc_export_only_listed(${name} ${companion_EXPORTS})

    if(NOT WIN32)
        # The installed library finds the catalog beside it, whatever the consumer's search path.
        set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN")
    endif()
    # The install components of RegionCatalogInstall.cmake: the library to run, the rest to build with.
    install(TARGETS ${name} EXPORT RegionCatalogTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
    rc_install_pkg_config(${name} cmake/companion.pc.in DESCRIPTION "${companion_DESCRIPTION}" LIBS ${name})
endfunction()
