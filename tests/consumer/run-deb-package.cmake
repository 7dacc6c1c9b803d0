# The Debian package of a Linux Release build, made and tested as a user receives it: cpack -G DEB,
# its listing against what the install rules install, its computed Depends, one version throughout
# (the package, the pkg-config files, the CMake package, the libraries' SONAMEs, regioncat
# --version), then unpacked into a scratch root with dpkg-deb -x and used from there alone by the
# CMake consumer project and the examples (run-consumer.cmake) and by the pkg-config programs and the
# README's blocks (run-pkg-config.cmake).
#
# cmake -DBUILD_DIR=<Release build> -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -DGENERATOR=<generator>
#       -DC_COMPILER=<cc> -DCXX_COMPILER=<c++> -DPKG_CONFIG=<pkg-config> -P run-deb-package.cmake

foreach(required BUILD_DIR SOURCE_DIR WORK_DIR GENERATOR C_COMPILER CXX_COMPILER PKG_CONFIG)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "run-deb-package.cmake needs -D${required}=...")
    endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/PackageChecks.cmake)
find_program(DPKG_DEB dpkg-deb REQUIRED)
find_program(READELF readelf REQUIRED)

file(REMOVE_RECURSE ${WORK_DIR})
include(${BUILD_DIR}/CPackConfig.cmake)
set(version ${CPACK_PACKAGE_VERSION})
string(REGEX MATCH "^[0-9]+" major ${version})

rc_consumer_step("cpack -G DEB" ${CMAKE_COMMAND} -E chdir ${BUILD_DIR}
    cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/package)
file(GLOB package ${WORK_DIR}/package/*.deb)
list(LENGTH package package_count)
if(NOT package_count EQUAL 1)
    message(FATAL_ERROR "cpack made ${package_count} .deb files: ${package}")
endif()
get_filename_component(package_name ${package} NAME)

rc_consumer_step("dpkg-deb -c" ${DPKG_DEB} -c ${package})
message(STATUS "${package_name}:\n${step_output}")
string(REGEX REPLACE "[^\n]* \\./usr/([^\n]*)" "\\1" listing "${step_output}")
string(REGEX REPLACE " -> [^\n]*" "" listing "${listing}")
rc_consumer_step("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/installed)
set(expected lib/libregioncatalog\\.so\\.${major}\n lib/libregiontree\\.so\\.${major}\n
    include/regioncatalog/regioncatalog\\.h\n lib/pkgconfig/regiontree\\.pc\n lib/cmake/RegionCatalog/RegionCatalogConfig\\.cmake\n
    share/doc/regioncatalog/copyright\n share/doc/regioncatalog/THIRD-PARTY-NOTICES\n)
if(EXISTS ${BUILD_DIR}/regioncat/regioncat)
    list(APPEND expected bin/regioncat\n)
endif()
rc_package_check_files(${package_name} "${listing}" ${WORK_DIR}/installed ${expected})

foreach(field Package Version Depends)
    rc_consumer_step("dpkg-deb -f ${field}" ${DPKG_DEB} -f ${package} ${field})
    string(STRIP "${step_output}" ${field})
    message(STATUS "${field}: ${${field}}")
endforeach()
if(NOT Version STREQUAL version)
    message(FATAL_ERROR "${package_name} has version ${Version}, the project ${version}")
endif()
foreach(dependency libc6 libstdc\\+\\+6)
    if(NOT Depends MATCHES "(^|, )${dependency} ")
        message(FATAL_ERROR "${package_name}: Depends lacks ${dependency}: ${Depends}")
    endif()
endforeach()

set(root ${WORK_DIR}/root)
rc_consumer_step("dpkg-deb -x" ${DPKG_DEB} -x ${package} ${root})
set(prefix ${root}/usr)
rc_package_check_versions(${version} ${prefix}/lib)
rc_package_check_copyright(${prefix}/share/doc/${Package}/copyright ${prefix}/share/doc/${Package}/THIRD-PARTY-NOTICES)
foreach(library regioncatalog regiontree KvrSupportedInterface Bedrock)
    rc_consumer_step("readelf ${library}" ${READELF} -d ${prefix}/lib/lib${library}.so)
    if(NOT step_output MATCHES "\\(SONAME\\)[^\n]*\\[lib${library}\\.so\\.${major}\\]")
        message(FATAL_ERROR "lib${library}.so has no SONAME lib${library}.so.${major}")
    endif()
endforeach()
if(EXISTS ${prefix}/bin/regioncat)
    rc_consumer_step("regioncat --version" ${prefix}/bin/regioncat --version)
    if(NOT step_output MATCHES "(^|[^0-9.])${version}([^0-9.]|$)")
        message(FATAL_ERROR "regioncat --version says '${step_output}', the project ${version}")
    endif()
endif()

rc_consumer_step("the CMake consumer against the unpacked package" ${CMAKE_COMMAND} -DPREFIX=${prefix}
    -DCONSUMER_SOURCE_DIR=${SOURCE_DIR}/tests/consumer -DEXAMPLES_SOURCE_DIR=${SOURCE_DIR}/examples -DWORK_DIR=${WORK_DIR}/cmake-consumer
    -DGENERATOR=${GENERATOR} -DCONFIG=Release -DC_COMPILER=${C_COMPILER} -DCXX_COMPILER=${CXX_COMPILER}
    -P ${CMAKE_CURRENT_LIST_DIR}/run-consumer.cmake)
rc_consumer_step("the pkg-config programs against the unpacked package" ${CMAKE_COMMAND} -DPREFIX=${prefix}
    -DSOURCE_DIR=${SOURCE_DIR} -DWORK_DIR=${WORK_DIR}/pkg-config-consumer -DC_COMPILER=${C_COMPILER}
    -DCXX_COMPILER=${CXX_COMPILER} -DPKG_CONFIG=${PKG_CONFIG} -P ${CMAKE_CURRENT_LIST_DIR}/run-pkg-config.cmake)
message(STATUS "${package_name}: made, listed, unpacked, and used by the consumers from ${root} alone")
