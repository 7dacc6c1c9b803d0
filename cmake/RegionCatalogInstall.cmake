# Install rules: the three libraries, the public headers, and the RegionCatalog CMake package that
# gives consumers the imported targets RegionCatalog::regioncatalog, ::interfaces,
# ::KvrSupportedInterface and ::Bedrock.

include(CMakePackageConfigHelpers)

set(REGIONCATALOG_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/RegionCatalog)

if(NOT WIN32)
    # The installed library finds its two companions beside it, whatever the consumer's search path.
    set_target_properties(regioncatalog PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

# DLLs go to bin/, their import libraries and the shared objects to lib/.
install(TARGETS regioncatalog regioncatalog_interfaces KvrSupportedInterface Bedrock
    EXPORT RegionCatalogTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

install(FILES include/regioncatalog.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY interfaces/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/regioncatalog FILES_MATCHING PATTERN "*.h")
install(FILES platform/KvrSupportedInterface/KvrSupportedInterface.h platform/Bedrock/Bedrock.h platform/Bedrock/BedrockBstr.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/regioncatalog)

install(EXPORT RegionCatalogTargets NAMESPACE RegionCatalog:: DESTINATION ${REGIONCATALOG_PACKAGE_DIR})
configure_package_config_file(cmake/RegionCatalogConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/RegionCatalogConfig.cmake
    INSTALL_DESTINATION ${REGIONCATALOG_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/RegionCatalogConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/RegionCatalogConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/RegionCatalogConfigVersion.cmake
    DESTINATION ${REGIONCATALOG_PACKAGE_DIR})
