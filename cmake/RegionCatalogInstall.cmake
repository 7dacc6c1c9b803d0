# Install rules: the catalog library and its platform libraries (the companions install themselves,
# rc_add_companion_library), the public headers, the RegionCatalog CMake package that gives
# consumers the imported targets RegionCatalog::regioncatalog, ::regiontree, ::regionarrays, ::interfaces,
# ::KvrSupportedInterface and ::Bedrock, and the pkg-config files regioncatalog.pc, regiontree.pc and regionarrays.pc.
# Two install components, one Debian package each: `runtime` (the shared libraries, as programs
# load them) and `development` (headers, the .so links, pkg-config files, the CMake package).

include(CMakePackageConfigHelpers)

set(REGIONCATALOG_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/RegionCatalog)

if(NOT WIN32)
    # The installed libraries find their companions beside them, whatever the consumer's search path.
    set_target_properties(regioncatalog PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

# DLLs go to bin/, their import libraries and the shared objects to lib/.
install(TARGETS regioncatalog regioncatalog_interfaces KvrSupportedInterface Bedrock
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

# pkg-config: the companions install theirs with themselves (rc_add_companion_library). BSTRs come
# from the system's OLEAUT32.
set(regioncatalog_windows_libs "")
if(WIN32)
    set(regioncatalog_windows_libs -loleaut32)
endif()
rc_install_pkg_config(regioncatalog cmake/regioncatalog.pc.in LIBS regioncatalog Bedrock KvrSupportedInterface
    EXTRA_LIBS ${regioncatalog_windows_libs})
