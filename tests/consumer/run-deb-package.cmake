# The Debian packages of a Linux Release build, made and tested as a user receives them: cpack -G DEB
# makes libregioncatalog1 (the shared libraries), libregioncatalog-dev (headers, .so links,
# pkg-config files, CMake package) and regioncat (where it was built). Their listings together hold
# what the install rules install, each the part it should; their fields (one version throughout,
# Depends computed or stated, no Gmsh below libregioncatalog-dev, regioncat's Recommends); then
# libregioncatalog-dev and libregioncatalog1 unpacked together into one scratch root with dpkg-deb
# -x and used from there alone by the CMake consumer project and the examples (run-consumer.cmake)
# and by the pkg-config programs and the README's blocks (run-pkg-config.cmake); and regioncat with
# libregioncatalog1 alone in another root, run on the shipped model.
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
set(with_regioncat FALSE)
if(EXISTS ${BUILD_DIR}/regioncat/regioncat)
    set(with_regioncat TRUE)
endif()

rc_consumer_step("cpack -G DEB" ${CMAKE_COMMAND} -E chdir ${BUILD_DIR}
    cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/package)
set(packages libregioncatalog1 libregioncatalog-dev)
if(with_regioncat)
    list(APPEND packages regioncat)
endif()
file(GLOB made RELATIVE ${WORK_DIR}/package ${WORK_DIR}/package/*.deb)
list(SORT made)
set(expected_files "")
foreach(package IN LISTS packages)
    list(APPEND expected_files ${package}_${version}_amd64.deb)
endforeach()
list(SORT expected_files)
if(NOT made STREQUAL expected_files)
    message(FATAL_ERROR "cpack made ${made}, not ${expected_files}")
endif()

# What each package must hold, and what it must not (regular expressions over its listing).
set(libregioncatalog1_holds lib/libregioncatalog\\.so\\.${major}\n lib/libregiontree\\.so\\.${major}\n
    lib/libregionarrays\\.so\\.${major}\n)
set(libregioncatalog1_lacks "(^|\n)include/" "\\.so\n" "(^|\n)bin/")
set(libregioncatalog-dev_holds include/regioncatalog/regioncatalog\\.h\n lib/libregioncatalog\\.so\n
    lib/pkgconfig/regiontree\\.pc\n lib/pkgconfig/regionarrays\\.pc\n lib/cmake/RegionCatalog/RegionCatalogConfig\\.cmake\n)
set(libregioncatalog-dev_lacks "\\.so\\.[0-9]" "(^|\n)bin/")
set(regioncat_holds bin/regioncat\n share/regioncat/regioncat\\.schema\\.json\n)
set(regioncat_lacks "(^|\n)include/" "(^|\n)lib/")
set(all_listings "")
foreach(package IN LISTS packages)
    set(deb ${WORK_DIR}/package/${package}_${version}_amd64.deb)
    rc_consumer_step("dpkg-deb -c ${package}" ${DPKG_DEB} -c ${deb})
    message(STATUS "${package}:\n${step_output}")
    string(REGEX REPLACE "[^\n]* \\./usr/([^\n]*)" "\\1" listing "${step_output}")
    string(REGEX REPLACE " -> [^\n]*" "" listing "${listing}")
    string(REGEX REPLACE "[^\n]*/\n" "" files "${listing}")  # folders, which packages share
    string(APPEND all_listings "${listing}")
    foreach(expected IN LISTS ${package}_holds ITEMS share/doc/${package}/copyright\n
            share/doc/${package}/THIRD-PARTY-NOTICES\n)
        if(NOT listing MATCHES "${expected}")
            message(FATAL_ERROR "${package} holds nothing matching ${expected}")
        endif()
    endforeach()
    foreach(unexpected IN LISTS ${package}_lacks)
        if(files MATCHES "${unexpected}")
            message(FATAL_ERROR "${package} holds ${CMAKE_MATCH_0}, which belongs to another package")
        endif()
    endforeach()

    foreach(field Package Version Depends Recommends Description)
        rc_consumer_step("dpkg-deb -f ${package} ${field}" ${DPKG_DEB} -f ${deb} ${field})
        string(STRIP "${step_output}" ${field})
        message(STATUS "${package} ${field}: ${${field}}")
    endforeach()
    if(NOT Package STREQUAL package OR NOT Version STREQUAL version)
        message(FATAL_ERROR "${package}_${version}_amd64.deb is ${Package} ${Version}")
    endif()
    if(NOT Description MATCHES "^[^\n]+\n [^\n]+")
        message(FATAL_ERROR "${package} has no summary and description: ${Description}")
    endif()
    if(package STREQUAL "libregioncatalog-dev")
        if(NOT Depends STREQUAL "libregioncatalog1 (= ${version})")
            message(FATAL_ERROR "${package} depends on '${Depends}', not libregioncatalog1 (= ${version}) alone")
        endif()
        continue()
    endif()
    foreach(dependency libc6 libstdc\\+\\+6)
        if(NOT Depends MATCHES "(^|, )${dependency} ")
            message(FATAL_ERROR "${package}: Depends lacks ${dependency}: ${Depends}")
        endif()
    endforeach()
    if(package STREQUAL "libregioncatalog1" AND Depends MATCHES "gmsh")
        message(FATAL_ERROR "libregioncatalog1 depends on Gmsh: ${Depends}")
    endif()
    if(package STREQUAL "regioncat")
        if(NOT Depends MATCHES "(^|, )libregioncatalog1 \\(= ${version}\\)(,|$)" OR NOT Depends MATCHES "libgmsh")
            message(FATAL_ERROR "regioncat: Depends lacks libregioncatalog1 (= ${version}) or libgmsh: ${Depends}")
        endif()
        if(NOT Recommends STREQUAL "graphviz")
            message(FATAL_ERROR "regioncat recommends '${Recommends}', not graphviz")
        endif()
    endif()
endforeach()
rc_consumer_step("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/installed)
rc_package_check_files("the packages" "${all_listings}" ${WORK_DIR}/installed)

# Unpacks `packages` into the folder `root`, each over the others, as dpkg would install them.
function(unpack root)
    foreach(package IN LISTS ARGN)
        rc_consumer_step("dpkg-deb -x ${package}" ${DPKG_DEB} -x ${WORK_DIR}/package/${package}_${version}_amd64.deb
            ${root})
        rc_package_check_copyright(${root}/usr/share/doc/${package}/copyright
            ${root}/usr/share/doc/${package}/THIRD-PARTY-NOTICES)
    endforeach()
endfunction()

set(root ${WORK_DIR}/development-root)
unpack(${root} libregioncatalog1 libregioncatalog-dev)
set(prefix ${root}/usr)
rc_package_check_versions(${version} ${prefix}/lib)
foreach(library regioncatalog regiontree regionarrays KvrSupportedInterface Bedrock)
    rc_consumer_step("readelf ${library}" ${READELF} -d ${prefix}/lib/lib${library}.so)
    if(NOT step_output MATCHES "\\(SONAME\\)[^\n]*\\[lib${library}\\.so\\.${major}\\]")
        message(FATAL_ERROR "lib${library}.so has no SONAME lib${library}.so.${major}")
    endif()
endforeach()
rc_consumer_step("the CMake consumer against the unpacked packages" ${CMAKE_COMMAND} -DPREFIX=${prefix}
    -DCONSUMER_SOURCE_DIR=${SOURCE_DIR}/tests/consumer -DEXAMPLES_SOURCE_DIR=${SOURCE_DIR}/examples -DWORK_DIR=${WORK_DIR}/cmake-consumer
    -DGENERATOR=${GENERATOR} -DCONFIG=Release -DC_COMPILER=${C_COMPILER} -DCXX_COMPILER=${CXX_COMPILER}
    -P ${CMAKE_CURRENT_LIST_DIR}/run-consumer.cmake)
rc_consumer_step("the pkg-config programs against the unpacked packages" ${CMAKE_COMMAND} -DPREFIX=${prefix}
    -DSOURCE_DIR=${SOURCE_DIR} -DWORK_DIR=${WORK_DIR}/pkg-config-consumer -DC_COMPILER=${C_COMPILER}
    -DCXX_COMPILER=${CXX_COMPILER} -DPKG_CONFIG=${PKG_CONFIG} -P ${CMAKE_CURRENT_LIST_DIR}/run-pkg-config.cmake)

if(with_regioncat)
    set(tool_root ${WORK_DIR}/regioncat-root)
    unpack(${tool_root} libregioncatalog1 regioncat)
    set(program ${tool_root}/usr/bin/regioncat)
    rc_consumer_step("regioncat --version" ${program} --version)
    if(NOT step_output MATCHES "(^|[^0-9.])${version}([^0-9.]|$)")
        message(FATAL_ERROR "regioncat --version says '${step_output}', the project ${version}")
    endif()
    execute_process(COMMAND ${program} ${SOURCE_DIR}/regioncat/models/two-boxes.geo RESULT_VARIABLE result
                    OUTPUT_VARIABLE table ERROR_VARIABLE complaint)
    file(READ ${SOURCE_DIR}/regioncat/tests/two-boxes.txt expected_table)
    if(NOT result EQUAL 0 OR NOT table STREQUAL expected_table)
        message(FATAL_ERROR "regioncat from the unpacked packages (${result}): ${complaint}\n${table}")
    endif()
endif()
message(STATUS "${packages}: made, listed, unpacked, and used from ${root} and ${WORK_DIR}/regioncat-root alone")
