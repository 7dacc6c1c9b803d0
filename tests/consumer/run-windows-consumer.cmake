# The Windows recipe of the README, end to end: installs a Windows build of the library into a fresh
# prefix, configures the consumer project with the project's toolchain file and nothing but
# CMAKE_PREFIX_PATH pointing at that prefix, builds it, puts the installed DLLs beside its programs,
# and runs them under Wine. No MinGW runtime DLL may be in that folder or in any program's imports.
# With PREFIX, a prefix that already holds the library (such as the unpacked zip) is used instead,
# and nothing is installed. With PKG_CONFIG and C_COMPILER, the C example and the arrays library's C
# caller are also compiled with -static and the flags of pkg-config regiontree and regionarrays
# alone, and run.
#
# cmake {-DBUILD_DIR=<Windows build> | -DPREFIX=<prefix>} -DCONSUMER_SOURCE_DIR=<this folder> -DWORK_DIR=<scratch folder>
#       -DGENERATOR=<generator> -DTOOLCHAIN_FILE=<toolchain> -DOBJDUMP=<objdump> -DWINE=<wine>
#       [-DPKG_CONFIG=<pkg-config> -DC_COMPILER=<MinGW cc> -DEXAMPLE_SOURCE=<examples/tetrahedra_cube.c>]
#       -P run-windows-consumer.cmake

foreach(required CONSUMER_SOURCE_DIR WORK_DIR GENERATOR TOOLCHAIN_FILE OBJDUMP WINE)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "run-windows-consumer.cmake needs -D${required}=...")
    endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/ConsumerSteps.cmake)

set(consumer_build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})
rc_consumer_prefix(prefix)
rc_consumer_step("configure" ${CMAKE_COMMAND} -S ${CONSUMER_SOURCE_DIR} -B ${consumer_build} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE} -DCMAKE_PREFIX_PATH=${prefix})
rc_consumer_step("build" ${CMAKE_COMMAND} --build ${consumer_build})
set(programs interface_consumer c_consumer tree_consumer arrays_consumer)
if(DEFINED PKG_CONFIG)
    # Only the prefix's pkg-config files, none of the host's.
    set(ENV{PKG_CONFIG_LIBDIR} ${prefix}/lib/pkgconfig)
    unset(ENV{PKG_CONFIG_PATH})
    foreach(package_and_program "regiontree;${EXAMPLE_SOURCE};pkg_config_example"
                                "regionarrays;${CONSUMER_SOURCE_DIR}/arrays_consumer.c;pkg_config_arrays")
        list(GET package_and_program 0 package)
        list(GET package_and_program 1 source)
        list(GET package_and_program 2 program)
        rc_consumer_step("pkg-config --libs ${package}" ${PKG_CONFIG} --cflags --libs ${package})
        separate_arguments(pkg_config_flags UNIX_COMMAND "${step_output}")
        rc_consumer_step("compiled with -static and pkg-config ${package}"
            ${C_COMPILER} -static ${source} ${pkg_config_flags} -o ${consumer_build}/${program}.exe)
        list(APPEND programs ${program})
    endforeach()
endif()

file(GLOB installed_dlls ${prefix}/bin/*.dll)
file(COPY ${installed_dlls} DESTINATION ${consumer_build})
file(GLOB modules ${consumer_build}/*.dll ${consumer_build}/*.exe)
set(mingw_runtime_pattern "^(libstdc\\+\\+|libgcc|libwinpthread)")
foreach(module IN LISTS modules)
    get_filename_component(name ${module} NAME)
    if(name MATCHES "${mingw_runtime_pattern}")
        message(FATAL_ERROR "${name}: a MinGW runtime DLL among the consumer's modules")
    endif()
    rc_consumer_step("objdump ${name}" ${OBJDUMP} -p ${module})
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${step_output}")
    foreach(import IN LISTS imports)
        string(REPLACE "DLL Name: " "" imported "${import}")
        if(imported MATCHES "${mingw_runtime_pattern}")
            message(FATAL_ERROR "${name} imports the MinGW runtime DLL ${imported}")
        endif()
    endforeach()
endforeach()

foreach(program IN LISTS programs)
    rc_consumer_step(${program} ${WINE} ${consumer_build}/${program}.exe)
    message(STATUS "${step_output}")
endforeach()
