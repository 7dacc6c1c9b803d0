# Install rules: the five libraries, the public headers, the RegionCatalog CMake package that gives
# consumers the imported targets RegionCatalog::regioncatalog, ::regiontree, ::regionarrays, ::interfaces,
# ::KvrSupportedInterface and ::Bedrock, and the pkg-config files regioncatalog.pc, regiontree.pc and regionarrays.pc.
# Two install components, one Debian package each: `runtime` (the shared libraries, as programs
# load them) and `development` (headers, the .so links, pkg-config files, the CMake package).

include(CMakePackageConfigHelpers)

set(REGIONCATALOG_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/RegionCatalog)

if(NOT WIN32)
    # The installed libraries find their companions beside them, whatever the consumer's search path.
    set_target_properties(regioncatalog regiontree regionarrays PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

# DLLs go to bin/, their import libraries and the shared objects to lib/.
install(TARGETS regioncatalog regiontree regionarrays regioncatalog_interfaces KvrSupportedInterface Bedrock
    EXPORT RegionCatalogTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)

# The public header folder installs as it stands in the source tree: consumers include every header
# as <regioncatalog/...>, exactly as the tree itself does.
install(DIRECTORY include/regioncatalog DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

install(EXPORT RegionCatalogTargets NAMESPACE RegionCatalog:: DESTINATION ${REGIONCATALOG_PACKAGE_DIR}
    COMPONENT development)
configure_package_config_file(cmake/RegionCatalogConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/RegionCatalogConfig.cmake
    INSTALL_DESTINATION ${REGIONCATALOG_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/RegionCatalogConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/RegionCatalogConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/RegionCatalogConfigVersion.cmake
    DESTINATION ${REGIONCATALOG_PACKAGE_DIR} COMPONENT development)

# The pkg-config files find the prefix from their own place, so an install with --prefix anywhere
# stays usable. On Windows they name the import libraries by path rather than with -l: programs
# there link with -static (to carry the MinGW runtime inside), and -static makes the linker look
# for static archives alone, so -lregiontree would fail. BSTRs come from the system's OLEAUT32.
set(REGIONCATALOG_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH REGIONCATALOG_PC_PREFIX_FROM_PCDIR /prefix/${REGIONCATALOG_PKGCONFIG_DIR} /prefix)
string(REGEX REPLACE "/$" "" REGIONCATALOG_PC_PREFIX_FROM_PCDIR "${REGIONCATALOG_PC_PREFIX_FROM_PCDIR}")
function(rc_pc_libs variable)
    if(WIN32)
        set(libs "")
    else()
        set(libs "-L\${libdir}")
    endif()
    foreach(library IN LISTS ARGN)
        if(WIN32)
            string(APPEND libs " \${libdir}/lib${library}${CMAKE_IMPORT_LIBRARY_SUFFIX}")
        else()
            string(APPEND libs " -l${library}")
        endif()
    endforeach()
    string(STRIP "${libs}" libs)
    set(${variable} "${libs}" PARENT_SCOPE)
endfunction()
rc_pc_libs(REGIONCATALOG_PC_LIBS regioncatalog Bedrock KvrSupportedInterface)
rc_pc_libs(REGIONTREE_PC_LIBS regiontree)
if(WIN32)
    string(APPEND REGIONCATALOG_PC_LIBS " -loleaut32")
endif()
foreach(pc_file regioncatalog regiontree regionarrays)
    configure_file(cmake/${pc_file}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${pc_file}.pc @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${pc_file}.pc DESTINATION ${REGIONCATALOG_PKGCONFIG_DIR}
        COMPONENT development)
endforeach()
