# Installs a build of the library into a fresh prefix and builds two C programs against it with the
# compiler and pkg-config alone, as the README shows: one that links every function of
# regioncatalog.h (pkg-config regioncatalog), and the tree builder's C example (pkg-config
# regiontree). Then runs both.
#
# cmake -DBUILD_DIR=<library build> -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder>
#       -DC_COMPILER=<cc> -DPKG_CONFIG=<pkg-config> [-DEXTRA_FLAGS=<flags>] -P run-pkg-config.cmake

foreach(required BUILD_DIR SOURCE_DIR WORK_DIR C_COMPILER PKG_CONFIG)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "run-pkg-config.cmake needs -D${required}=...")
    endif()
endforeach()

function(run_step what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${what} failed (${result}):\n${output}")
    endif()
    message(STATUS "${what}: ${output}")
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} OUTPUT_QUIET RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
    message(FATAL_ERROR "install failed (${installed})")
endif()

set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
set(ENV{PKG_CONFIG} ${PKG_CONFIG})
set(ENV{LD_LIBRARY_PATH} ${prefix}/lib)
foreach(case "all_exports:${SOURCE_DIR}/tests/consumer/all_exports.c:regioncatalog"
             "tetrahedra_cube:${SOURCE_DIR}/examples/tetrahedra_cube.c:regiontree")
    string(REPLACE ":" ";" case "${case}")
    list(GET case 0 program)
    list(GET case 1 source)
    list(GET case 2 package)
    run_step("${program}: cc with pkg-config ${package}"
        sh -c "\"$1\" \"$2\" $(\"$PKG_CONFIG\" --cflags --libs $3) -o \"$4\" $5"
        build ${C_COMPILER} ${source} ${package} ${WORK_DIR}/${program} "${EXTRA_FLAGS}")
    run_step("${program}" ${WORK_DIR}/${program})
endforeach()
