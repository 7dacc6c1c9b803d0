# Installs a build of the library into a fresh prefix, then configures, builds and runs the consumer
# project against that prefix alone. With PREFIX, a prefix that already holds the library (such as
# an unpacked package) is used instead, and nothing is installed.
#
# cmake {-DBUILD_DIR=<library build> | -DPREFIX=<prefix>} -DCONSUMER_SOURCE_DIR=<this folder> -DWORK_DIR=<scratch folder>
#       [-DEXAMPLES_SOURCE_DIR=<the examples' folder>] [-DREGIONCAT_SOURCE_DIR=<regioncat's folder> -DREGIONCAT_VERSION=<version>]
#       -DGENERATOR=<generator> -DC_COMPILER=<cc> -DCXX_COMPILER=<c++> [-DCONFIG=<build type>]
#       [-DEXTRA_FLAGS=<flags for compiling and linking>] [-DCXX_FLAGS=<the library's C++ flags>]
#       -P run-consumer.cmake

foreach(required CONSUMER_SOURCE_DIR WORK_DIR GENERATOR C_COMPILER CXX_COMPILER)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "run-consumer.cmake needs -D${required}=...")
    endif()
endforeach()

function(run_step what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${what} failed (${result})")
    endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/ConsumerSteps.cmake)
set(consumer_build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})
rc_consumer_prefix(prefix)

# The installed headers must stand on the standard library alone.
file(GLOB_RECURSE installed_headers ${prefix}/include/*.h)
foreach(header IN LISTS installed_headers)
    file(STRINGS ${header} boost_includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]boost/")
    if(boost_includes)
        message(FATAL_ERROR "${header} includes Boost: ${boost_includes}")
    endif()
endforeach()

# The installed include/ holds exactly the source tree's public header folder, file for file.
get_filename_component(source_include_dir ${CONSUMER_SOURCE_DIR}/../../include ABSOLUTE)
file(GLOB_RECURSE installed_files RELATIVE ${prefix}/include ${prefix}/include/*)
file(GLOB_RECURSE public_files RELATIVE ${source_include_dir} ${source_include_dir}/*)
list(SORT installed_files)
list(SORT public_files)
if(NOT installed_files STREQUAL public_files)
    message(FATAL_ERROR "the installed include/ (${installed_files}) is not the source tree's (${public_files})")
endif()

# build_against_prefix(<source folder> <build folder> <program>...): configures and builds a project
# against the prefix alone, then runs each program it names.
function(build_against_prefix source_dir build_dir)
    run_step("configure ${source_dir}" ${CMAKE_COMMAND} -S ${source_dir} -B ${build_dir} -G ${GENERATOR}
        "-DCMAKE_BUILD_TYPE=${CONFIG}" -DCMAKE_PREFIX_PATH=${prefix}
        -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
        "-DCMAKE_C_FLAGS=${EXTRA_FLAGS}" "-DCMAKE_CXX_FLAGS=${EXTRA_FLAGS} ${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${EXTRA_FLAGS}")
    run_step("build ${source_dir}" ${CMAKE_COMMAND} --build ${build_dir})
    foreach(program IN LISTS ARGN)
        run_step(${program} ${build_dir}/${program})
    endforeach()
endfunction()

build_against_prefix(${CONSUMER_SOURCE_DIR} ${consumer_build} interface_consumer c_consumer tree_consumer arrays_consumer)
# The examples build against an install exactly as they stand in the source tree.
if(DEFINED EXAMPLES_SOURCE_DIR)
    build_against_prefix(${EXAMPLES_SOURCE_DIR} ${WORK_DIR}/examples regioncatalog_demo regioncatalog_c_example)
endif()
# So does regioncat. The installed copy and the one built against the install each answer --version
# with the package's version and read the model regioncat ships; the schema is installed beside them.
if(DEFINED REGIONCAT_SOURCE_DIR)
    build_against_prefix(${REGIONCAT_SOURCE_DIR} ${WORK_DIR}/regioncat)
    if(NOT EXISTS ${prefix}/share/regioncat/regioncat.schema.json)
        message(FATAL_ERROR "the install has no share/regioncat/regioncat.schema.json")
    endif()
    foreach(program ${prefix}/bin/regioncat ${WORK_DIR}/regioncat/regioncat)
        execute_process(COMMAND ${program} --version OUTPUT_VARIABLE version RESULT_VARIABLE result)
        if(NOT result EQUAL 0 OR NOT version STREQUAL "regioncat ${REGIONCAT_VERSION}\n")
            message(FATAL_ERROR "${program} --version answered (${result}): ${version}")
        endif()
        # Gmsh keeps memory past its end: a sanitized build's leak check is told so.
        execute_process(COMMAND ${CMAKE_COMMAND} -E env LSAN_OPTIONS=suppressions=${REGIONCAT_SOURCE_DIR}/tests/gmsh-leaks.supp
                                ${program} --region 10 ${REGIONCAT_SOURCE_DIR}/models/two-boxes.geo
                        OUTPUT_VARIABLE table RESULT_VARIABLE result)
        if(NOT result EQUAL 0 OR NOT table MATCHES "region 10 bounds 2 regions:")
            message(FATAL_ERROR "${program} --region 10 two-boxes.geo failed (${result}): ${table}")
        endif()
    endforeach()
endif()
