# The zip of a Windows build, made and tested as a Windows user receives it: cpack -G ZIP, its listing
# against what the install rules install and with no MinGW runtime DLL, the versions of its pkg-config
# files and CMake package, then unpacked and used from there alone by the Windows consumer
# (run-windows-consumer.cmake: the CMake consumer project and a -static pkg-config link, run under
# Wine with the zip's DLLs beside them and nothing else). With -DREGIONCAT_DOCUMENT=<a catalog
# document>, the zip must hold regioncat.exe and its schemas, and that regioncat.exe reads the
# document from the unpacked zip under Wine.
#
# cmake -DBUILD_DIR=<Windows build> -DWORK_DIR=<scratch folder> and the arguments of
#       run-windows-consumer.cmake but BUILD_DIR, PREFIX and WORK_DIR -P run-zip-package.cmake

foreach(required BUILD_DIR WORK_DIR CONSUMER_SOURCE_DIR GENERATOR TOOLCHAIN_FILE OBJDUMP WINE PKG_CONFIG C_COMPILER EXAMPLE_SOURCE)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "run-zip-package.cmake needs -D${required}=...")
    endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/PackageChecks.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
include(${BUILD_DIR}/CPackConfig.cmake)
set(version ${CPACK_PACKAGE_VERSION})

rc_consumer_step("cpack -G ZIP" ${CMAKE_COMMAND} -E chdir ${BUILD_DIR}
    cpack -G ZIP --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/package)
set(package ${WORK_DIR}/package/${CPACK_PACKAGE_FILE_NAME}.zip)
if(NOT EXISTS ${package})
    message(FATAL_ERROR "cpack made no ${package}")
endif()
get_filename_component(package_name ${package} NAME)

set(root ${WORK_DIR}/root)
file(MAKE_DIRECTORY ${root})
rc_consumer_step("unzip" ${CMAKE_COMMAND} -E chdir ${root} ${CMAKE_COMMAND} -E tar xvf ${package})
message(STATUS "${package_name}:\n${step_output}")
string(REPLACE "x ${CPACK_PACKAGE_FILE_NAME}/" "" listing "${step_output}")
if(listing MATCHES "(^|/)(libstdc\\+\\+|libgcc|libwinpthread)[^\n]*\\.dll")
    message(FATAL_ERROR "${package_name} holds a MinGW runtime DLL: ${CMAKE_MATCH_0}")
endif()
rc_consumer_step("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/installed)
set(expected "")
foreach(library regioncatalog regiontree regionarrays KvrSupportedInterface Bedrock)
    list(APPEND expected bin/${library}\\.dll\n lib/lib${library}\\.dll\\.a\n)
endforeach()
list(APPEND expected include/regioncatalog/regioncatalog\\.h\n lib/pkgconfig/regiontree\\.pc\n lib/pkgconfig/regionarrays\\.pc\n
    lib/cmake/RegionCatalog/RegionCatalogConfig\\.cmake\n "(^|\n)LICENSE\n" "(^|\n)THIRD-PARTY-NOTICES\n")
list(APPEND expected bin/regioncatalog-conformance\\.exe\n share/regioncat/regioncatalog-conformance\\.schema\\.json\n)
if(DEFINED REGIONCAT_DOCUMENT)
    list(APPEND expected bin/regioncat\\.exe\n share/regioncat/catalog\\.schema\\.json\n
        share/regioncat/regioncat\\.schema\\.json\n)
endif()
rc_package_check_files(${package_name} "${listing}" ${WORK_DIR}/installed ${expected})

set(prefix ${root}/${CPACK_PACKAGE_FILE_NAME})
rc_package_check_versions(${version} ${prefix}/lib)

rc_consumer_step("the Windows consumer against the unpacked zip" ${CMAKE_COMMAND} -DPREFIX=${prefix}
    -DCONSUMER_SOURCE_DIR=${CONSUMER_SOURCE_DIR} -DWORK_DIR=${WORK_DIR}/consumer -DGENERATOR=${GENERATOR}
    -DTOOLCHAIN_FILE=${TOOLCHAIN_FILE} -DOBJDUMP=${OBJDUMP} -DWINE=${WINE} -DPKG_CONFIG=${PKG_CONFIG}
    -DC_COMPILER=${C_COMPILER} -DEXAMPLE_SOURCE=${EXAMPLE_SOURCE} -P ${CMAKE_CURRENT_LIST_DIR}/run-windows-consumer.cmake)
message(STATUS "${step_output}")
if(DEFINED REGIONCAT_DOCUMENT)
    rc_consumer_step("the zip's regioncat.exe on a catalog document" ${WINE} ${prefix}/bin/regioncat.exe --json
        ${REGIONCAT_DOCUMENT})
    if(NOT step_output MATCHES "\"regions\": \\[")
        message(FATAL_ERROR "the zip's regioncat.exe wrote no catalog: ${step_output}")
    endif()
endif()
# The zip's kit checks the zip's DLL, found by name beside it, every clause of both levels.
rc_consumer_step("the zip's regioncatalog-conformance.exe on its regioncatalog.dll" ${WINE}
    ${prefix}/bin/regioncatalog-conformance.exe --level sound regioncatalog.dll)
message(STATUS "${package_name}: made, listed, unpacked, and used by the Windows consumer from ${prefix} alone")
