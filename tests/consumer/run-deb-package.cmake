# The Debian packages of a Linux Release build, made and tested as a user receives them: cpack -G DEB
# makes libregioncatalog1 (the shared libraries), libregioncatalog-dev (headers, .so links,
# pkg-config files, CMake package) and regioncat (where it was built). Their listings together hold
# what the install rules install, each the part it should, the libraries in the multiarch folder;
# their fields (one version throughout, Depends computed or stated, no Gmsh below
# libregioncatalog-dev, regioncat's Recommends); lintian finds no error and no warning in them;
# dpkg installs the three into a scratch root of its own, where man shows regioncat(1), and removing
# them leaves no file and no package behind (nor does purging); regioncat's bash completion
# completes its options and model files; then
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
find_program(DPKG dpkg REQUIRED)
find_program(DPKG_QUERY dpkg-query REQUIRED)
find_program(LINTIAN lintian REQUIRED)
find_program(READELF readelf REQUIRED)

file(REMOVE_RECURSE ${WORK_DIR})
include(${BUILD_DIR}/CPackConfig.cmake)
set(version ${CPACK_PACKAGE_VERSION})
set(deb_version ${version}-${CPACK_DEBIAN_PACKAGE_RELEASE})
string(REGEX MATCH "^[0-9]+" major ${version})
file(STRINGS ${BUILD_DIR}/CMakeCache.txt libdir REGEX "^CMAKE_INSTALL_LIBDIR:")
string(REGEX REPLACE "^[^=]*=" "" libdir "${libdir}")
if(NOT libdir MATCHES "^lib/[a-z0-9_]+-linux-gnu$")
    message(FATAL_ERROR "the packages' libraries go to ${libdir}, not the multiarch folder (CMAKE_INSTALL_PREFIX=/usr)")
endif()
set(with_regioncat FALSE)
if(EXISTS ${BUILD_DIR}/regioncat/regioncat)
    set(with_regioncat TRUE)
endif()

rc_consumer_step("cpack -G DEB" ${CMAKE_COMMAND} -E chdir ${BUILD_DIR}
    cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/package)
set(packages libregioncatalog1 libregioncatalog-dev regioncatalog-conformance)
if(with_regioncat)
    list(APPEND packages regioncat)
endif()
file(GLOB made RELATIVE ${WORK_DIR}/package ${WORK_DIR}/package/*.deb)
list(SORT made)
set(expected_files "")
foreach(package IN LISTS packages)
    list(APPEND expected_files ${package}_${deb_version}_amd64.deb)
endforeach()
list(SORT expected_files)
if(NOT made STREQUAL expected_files)
    message(FATAL_ERROR "cpack made ${made}, not ${expected_files}")
endif()

# What each package must hold, and what it must not (regular expressions over its listing).
set(libregioncatalog1_holds ${libdir}/libregioncatalog\\.so\\.${major}\n ${libdir}/libregiontree\\.so\\.${major}\n
    ${libdir}/libregionarrays\\.so\\.${major}\n)
set(libregioncatalog1_lacks "(^|\n)include/" "\\.so\n" "(^|\n)bin/")
set(libregioncatalog-dev_holds include/regioncatalog/regioncatalog\\.h\n ${libdir}/libregioncatalog\\.so\n
    ${libdir}/pkgconfig/regiontree\\.pc\n ${libdir}/pkgconfig/regionarrays\\.pc\n
    ${libdir}/cmake/RegionCatalog/RegionCatalogConfig\\.cmake\n)
set(libregioncatalog-dev_lacks "\\.so\\.[0-9]" "(^|\n)bin/")
set(regioncat_holds bin/regioncat\n share/regioncat/regioncat\\.schema\\.json\n share/man/man1/regioncat\\.1\\.gz\n
    share/bash-completion/completions/regioncat\n)
set(regioncat_lacks "(^|\n)include/" "(^|\n)lib/")
set(regioncatalog-conformance_holds bin/regioncatalog-conformance\n share/regioncat/regioncatalog-conformance\\.schema\\.json\n
    share/man/man1/regioncatalog-conformance\\.1\\.gz\n)
set(regioncatalog-conformance_lacks "(^|\n)include/" "(^|\n)lib/")
set(all_listings "")
foreach(package IN LISTS packages)
    set(deb ${WORK_DIR}/package/${package}_${deb_version}_amd64.deb)
    rc_consumer_step("dpkg-deb -c ${package}" ${DPKG_DEB} -c ${deb})
    message(STATUS "${package}:\n${step_output}")
    string(REGEX REPLACE "[^\n]* \\./usr/([^\n]*)" "\\1" listing "${step_output}")
    string(REGEX REPLACE " -> [^\n]*" "" listing "${listing}")
    string(REGEX REPLACE "[^\n]*/\n" "" files "${listing}")  # folders, which packages share
    string(APPEND all_listings "${listing}")
    foreach(expected IN LISTS ${package}_holds ITEMS share/doc/${package}/copyright\n
            share/doc/${package}/THIRD-PARTY-NOTICES\n share/doc/${package}/changelog\\.Debian\\.gz\n
            share/lintian/overrides/${package}\n)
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
    if(NOT Package STREQUAL package OR NOT Version STREQUAL deb_version)
        message(FATAL_ERROR "${package}_${deb_version}_amd64.deb is ${Package} ${Version}")
    endif()
    if(NOT Description MATCHES "^[^\n]+\n [^\n]+")
        message(FATAL_ERROR "${package} has no summary and description: ${Description}")
    endif()
    if(package STREQUAL "libregioncatalog-dev")
        if(NOT Depends STREQUAL "libregioncatalog1 (= ${deb_version})")
            message(FATAL_ERROR "${package} depends on '${Depends}', not libregioncatalog1 (= ${deb_version}) alone")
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
    if(package STREQUAL "regioncatalog-conformance" AND NOT Depends MATCHES "(^|, )libregioncatalog1 \\(= ${deb_version}\\)(,|$)")
        message(FATAL_ERROR "regioncatalog-conformance: Depends lacks libregioncatalog1 (= ${deb_version}): ${Depends}")
    endif()
    if(package STREQUAL "regioncat")
        if(NOT Depends MATCHES "(^|, )libregioncatalog1 \\(= ${deb_version}\\)(,|$)" OR NOT Depends MATCHES "libgmsh")
            message(FATAL_ERROR "regioncat: Depends lacks libregioncatalog1 (= ${deb_version}) or libgmsh: ${Depends}")
        endif()
        if(NOT Recommends STREQUAL "graphviz")
            message(FATAL_ERROR "regioncat recommends '${Recommends}', not graphviz")
        endif()
    endif()
endforeach()
set(debs "")
foreach(package IN LISTS packages)
    list(APPEND debs ${WORK_DIR}/package/${package}_${deb_version}_amd64.deb)
endforeach()
# Informational tags are Debian's suggestions, not faults; every override names its reason.
rc_consumer_step("lintian" ${LINTIAN} --fail-on error,warning ${debs})
if(step_output MATCHES "(^|\n)[EW]: [^\n]*")
    message(FATAL_ERROR "lintian: ${CMAKE_MATCH_0}")
endif()
message(STATUS "lintian: no error, no warning in ${packages}")

# dpkg's own install and removal, into a root with a database of its own (the packages' dependencies
# are the machine's, outside it).
set(dpkg_root ${WORK_DIR}/dpkg-root)
file(MAKE_DIRECTORY ${dpkg_root}/var/lib/dpkg/info ${dpkg_root}/var/lib/dpkg/updates)
file(TOUCH ${dpkg_root}/var/lib/dpkg/status ${dpkg_root}/var/lib/dpkg/available)
rc_consumer_step("dpkg --install" ${DPKG} --root=${dpkg_root} --force-depends --install ${debs})
if(with_regioncat)
    rc_consumer_step("man regioncat" ${CMAKE_COMMAND} -E env MANPATH=${dpkg_root}/usr/share/man MANWIDTH=80 man -P cat regioncat)
    if(NOT step_output MATCHES "NAME\n+ +regioncat +- +show")
        message(FATAL_ERROR "man regioncat shows no page of regioncat:\n${step_output}")
    endif()
endif()
foreach(action remove purge)
    rc_consumer_step("dpkg --${action}" ${DPKG} --root=${dpkg_root} --force-depends --${action} ${packages})
    rc_consumer_step("dpkg-query after --${action}" ${DPKG_QUERY} --root=${dpkg_root} -W -f=\${db:Status-Abbrev}\${Package}\n)
    if(step_output MATCHES "(^|\n)[^u\n][^\n]*")
        message(FATAL_ERROR "after dpkg --${action}, a package is left: ${CMAKE_MATCH_0}")
    endif()
    file(GLOB_RECURSE left ${dpkg_root}/usr/*)
    if(left)
        message(FATAL_ERROR "after dpkg --${action}, files are left: ${left}")
    endif()
    if(action STREQUAL "remove")
        rc_consumer_step("dpkg --install again" ${DPKG} --root=${dpkg_root} --force-depends --install ${debs})
    endif()
endforeach()

rc_consumer_step("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/installed)
rc_package_check_files("the packages" "${all_listings}" ${WORK_DIR}/installed)

# Unpacks `packages` into the folder `root`, each over the others, as dpkg would install them.
function(unpack root)
    foreach(package IN LISTS ARGN)
        rc_consumer_step("dpkg-deb -x ${package}" ${DPKG_DEB} -x ${WORK_DIR}/package/${package}_${deb_version}_amd64.deb
            ${root})
        rc_package_check_copyright(${root}/usr/share/doc/${package}/copyright
            ${root}/usr/share/doc/${package}/THIRD-PARTY-NOTICES)
    endforeach()
endfunction()

set(root ${WORK_DIR}/development-root)
unpack(${root} libregioncatalog1 libregioncatalog-dev)
set(prefix ${root}/usr)
rc_package_check_versions(${version} ${prefix}/${libdir})
file(STRINGS ${prefix}/${libdir}/pkgconfig/regioncatalog.pc pc_prefix REGEX "^prefix=")
if(NOT pc_prefix STREQUAL "prefix=/usr")
    message(FATAL_ERROR "regioncatalog.pc of the package says ${pc_prefix}, not prefix=/usr")
endif()
foreach(library regioncatalog regiontree regionarrays KvrSupportedInterface Bedrock)
    rc_consumer_step("readelf ${library}" ${READELF} -d ${prefix}/${libdir}/lib${library}.so)
    if(NOT step_output MATCHES "\\(SONAME\\)[^\n]*\\[lib${library}\\.so\\.${major}\\]")
        message(FATAL_ERROR "lib${library}.so has no SONAME lib${library}.so.${major}")
    endif()
endforeach()
rc_consumer_step("the CMake consumer against the unpacked packages" ${CMAKE_COMMAND} -DPREFIX=${prefix}
    -DCONSUMER_SOURCE_DIR=${SOURCE_DIR}/tests/consumer -DEXAMPLES_SOURCE_DIR=${SOURCE_DIR}/examples -DWORK_DIR=${WORK_DIR}/cmake-consumer
    -DGENERATOR=${GENERATOR} -DCONFIG=Release -DC_COMPILER=${C_COMPILER} -DCXX_COMPILER=${CXX_COMPILER}
    -P ${CMAKE_CURRENT_LIST_DIR}/run-consumer.cmake)
rc_consumer_step("the pkg-config programs against the unpacked packages" ${CMAKE_COMMAND} -DPREFIX=${prefix}
    -DLIBDIR=${libdir} -DSYSROOT=${root} -DSOURCE_DIR=${SOURCE_DIR} -DWORK_DIR=${WORK_DIR}/pkg-config-consumer -DC_COMPILER=${C_COMPILER}
    -DCXX_COMPILER=${CXX_COMPILER} -DPKG_CONFIG=${PKG_CONFIG} -P ${CMAKE_CURRENT_LIST_DIR}/run-pkg-config.cmake)

if(with_regioncat)
    set(tool_root ${WORK_DIR}/regioncat-root)
    unpack(${tool_root} libregioncatalog1 regioncat)
    set(program ${tool_root}/usr/bin/regioncat)
    rc_consumer_step("regioncat --version" ${program} --version)
    if(NOT step_output MATCHES "(^|[^0-9.])${version}([^0-9.]|$)")
        message(FATAL_ERROR "regioncat --version says '${step_output}', the project ${version}")
    endif()
    # bash's completion as installed: the options, any file after --html, model files alone as the
    # input; the diff subcommand as the first word, then its own options and inputs.
    set(completion ${tool_root}/usr/share/bash-completion/completions/regioncat)
    set(files ${WORK_DIR}/completion)
    file(MAKE_DIRECTORY ${files}/folder)
    file(TOUCH ${files}/m.geo ${files}/M.STP.gz ${files}/notes.txt ${files}/d.json)
    # Each case: the command line after regioncat, then what is offered for its last word.
    foreach(case "--ht|--html" "--html |M.STP.gz,d.json,folder,m.geo,notes.txt" "|M.STP.gz,d.json,folder,m.geo"
                 "--width |" "d|d.json,diff" "m.geo d|d.json" "diff --mat|--match" "diff --match |id,name,tag"
                 "diff --match t|tag" "diff m.geo |M.STP.gz,d.json,folder,m.geo")
        string(FIND "${case}" "|" bar)
        string(SUBSTRING "${case}" 0 ${bar} line)
        math(EXPR bar "${bar} + 1")
        string(SUBSTRING "${case}" ${bar} -1 offered)
        string(REPLACE "," "\n" offered "${offered}")
        execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/complete-regioncat.sh ${completion} ${program} "${line}"
                        WORKING_DIRECTORY ${files} RESULT_VARIABLE result OUTPUT_VARIABLE answer ERROR_VARIABLE answer)
        string(STRIP "${answer}" answer)
        if(NOT result EQUAL 0 OR NOT answer STREQUAL offered)
            message(FATAL_ERROR "completing 'regioncat ${line}' offers '${answer}' (${result}), not '${offered}'")
        endif()
    endforeach()
    execute_process(COMMAND ${program} ${SOURCE_DIR}/regioncat/models/two-boxes.geo RESULT_VARIABLE result
                    OUTPUT_VARIABLE table ERROR_VARIABLE complaint)
    file(READ ${SOURCE_DIR}/regioncat/tests/two-boxes.txt expected_table)
    if(NOT result EQUAL 0 OR NOT table STREQUAL expected_table)
        message(FATAL_ERROR "regioncat from the unpacked packages (${result}): ${complaint}\n${table}")
    endif()
endif()
# The kit from its package checks the library of libregioncatalog1, every clause of both levels.
set(kit_root ${WORK_DIR}/conformance-root)
unpack(${kit_root} libregioncatalog1 regioncatalog-conformance)
rc_consumer_step("regioncatalog-conformance from the unpacked package" ${kit_root}/usr/bin/regioncatalog-conformance
    --level sound ${kit_root}/usr/${libdir}/libregioncatalog.so.${major})
message(STATUS "${packages}: made, listed, unpacked, and used from ${root} and ${WORK_DIR}/regioncat-root alone")
