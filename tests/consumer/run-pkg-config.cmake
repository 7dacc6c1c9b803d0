# Installs a build of the library into a fresh prefix and builds programs against it with the
# compiler and pkg-config alone, as the README shows, then runs them: one that links every function
# of regioncatalog.h (pkg-config regioncatalog), the tree builder's C example (pkg-config regiontree),
# a C caller of the arrays library (pkg-config regionarrays), and every C and C++ code block of the README exactly as it stands there. With PREFIX, a prefix that
# already holds the library (such as an unpacked package) is used instead, and nothing is installed:
# LIBDIR is its library folder below it (lib by default), and SYSROOT the folder that stands for /
# when its pkg-config files name /usr plainly, as the Debian packages' do.
#
# cmake {-DBUILD_DIR=<library build> | -DPREFIX=<prefix>} -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder>
#       -DC_COMPILER=<cc> -DCXX_COMPILER=<c++> -DPKG_CONFIG=<pkg-config> [-DEXTRA_FLAGS=<flags>]
#       [-DCXX_FLAGS=<the library's C++ flags, such as its standard library>] [-DLIBDIR=<folder>] [-DSYSROOT=<root>]
#       -P run-pkg-config.cmake

foreach(required SOURCE_DIR WORK_DIR C_COMPILER CXX_COMPILER PKG_CONFIG)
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

include(${CMAKE_CURRENT_LIST_DIR}/ConsumerSteps.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
rc_consumer_prefix(prefix)

if(NOT DEFINED LIBDIR)
    set(LIBDIR lib)
endif()
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
if(DEFINED SYSROOT)
    set(ENV{PKG_CONFIG_SYSROOT_DIR} ${SYSROOT})
endif()
set(ENV{PKG_CONFIG} ${PKG_CONFIG})
set(ENV{LD_LIBRARY_PATH} ${prefix}/${LIBDIR})
# Compiles `source` with `compiler` and the flags of the pkg-config `package` alone (and `flags`),
# then runs it.
function(build_and_run program compiler source package flags)
    run_step("${program}: compiled with pkg-config ${package}"
        sh -c "\"$1\" \"$2\" $(\"$PKG_CONFIG\" --cflags --libs $3) -o \"$4\" $5"
        build ${compiler} ${source} ${package} ${WORK_DIR}/${program} "${flags}")
    run_step("${program}" ${WORK_DIR}/${program})
endfunction()

build_and_run(all_exports ${C_COMPILER} ${SOURCE_DIR}/tests/consumer/all_exports.c regioncatalog "${EXTRA_FLAGS}")
build_and_run(tetrahedra_cube ${C_COMPILER} ${SOURCE_DIR}/examples/tetrahedra_cube.c regiontree "${EXTRA_FLAGS}")
build_and_run(arrays_consumer ${C_COMPILER} ${SOURCE_DIR}/tests/consumer/arrays_consumer.c regionarrays "${EXTRA_FLAGS}")

# The README's blocks fenced as c or cpp, each a whole program.
file(READ ${SOURCE_DIR}/README.md text)
set(block_count 0)
while(text MATCHES "```(c|cpp)\n")
    set(language ${CMAKE_MATCH_1})
    string(FIND "${text}" "${CMAKE_MATCH_0}" fence)
    string(LENGTH "${CMAKE_MATCH_0}" fence_length)
    math(EXPR body_start "${fence} + ${fence_length}")
    string(SUBSTRING "${text}" ${body_start} -1 text)
    string(FIND "${text}" "\n```" body_length)
    string(SUBSTRING "${text}" 0 ${body_length} body)
    string(SUBSTRING "${text}" ${body_length} -1 text)
    string(SUBSTRING "${text}" 4 -1 text)
    math(EXPR block_count "${block_count} + 1")
    set(source ${WORK_DIR}/readme_block_${block_count}.${language})
    file(WRITE ${source} "${body}\n")
    if(language STREQUAL "c")
        build_and_run(readme_block_${block_count} ${C_COMPILER} ${source} regiontree "${EXTRA_FLAGS}")
    else()
        build_and_run(readme_block_${block_count} ${CXX_COMPILER} ${source} regiontree "${EXTRA_FLAGS} ${CXX_FLAGS}")
    endif()
endwhile()
if(block_count LESS 2)
    message(FATAL_ERROR "README.md: ${block_count} C and C++ blocks found, expected the C and the C++ example")
endif()
