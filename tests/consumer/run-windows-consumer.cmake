# The Windows recipe of the README, end to end: installs a Windows build of the library into a fresh
# prefix, configures the consumer project with the project's toolchain file and nothing but
# CMAKE_PREFIX_PATH pointing at that prefix, builds it, puts the installed DLLs beside its programs,
# and runs them under Wine. No MinGW runtime DLL may be in that folder or in any program's imports.
#
# cmake -DBUILD_DIR=<Windows build> -DCONSUMER_SOURCE_DIR=<this folder> -DWORK_DIR=<scratch folder>
#       -DGENERATOR=<generator> -DTOOLCHAIN_FILE=<toolchain> -DOBJDUMP=<objdump> -DWINE=<wine>
#       -P run-windows-consumer.cmake

foreach(required BUILD_DIR CONSUMER_SOURCE_DIR WORK_DIR GENERATOR TOOLCHAIN_FILE OBJDUMP WINE)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "run-windows-consumer.cmake needs -D${required}=...")
    endif()
endforeach()

function(run_step what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${what} failed (${result}):\n${output}")
    endif()
    set(step_output "${output}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
set(consumer_build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})

run_step("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run_step("configure" ${CMAKE_COMMAND} -S ${CONSUMER_SOURCE_DIR} -B ${consumer_build} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE} -DCMAKE_PREFIX_PATH=${prefix})
run_step("build" ${CMAKE_COMMAND} --build ${consumer_build})

file(GLOB installed_dlls ${prefix}/bin/*.dll)
file(COPY ${installed_dlls} DESTINATION ${consumer_build})
file(GLOB modules ${consumer_build}/*.dll ${consumer_build}/*.exe)
set(mingw_runtime_pattern "^(libstdc\\+\\+|libgcc|libwinpthread)")
foreach(module IN LISTS modules)
    get_filename_component(name ${module} NAME)
    if(name MATCHES "${mingw_runtime_pattern}")
        message(FATAL_ERROR "${name}: a MinGW runtime DLL among the consumer's modules")
    endif()
    run_step("objdump ${name}" ${OBJDUMP} -p ${module})
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${step_output}")
    foreach(import IN LISTS imports)
        string(REPLACE "DLL Name: " "" imported "${import}")
        if(imported MATCHES "${mingw_runtime_pattern}")
            message(FATAL_ERROR "${name} imports the MinGW runtime DLL ${imported}")
        endif()
    endforeach()
endforeach()

foreach(program interface_consumer c_consumer tree_consumer)
    run_step(${program} ${WINE} ${consumer_build}/${program}.exe)
    message(STATUS "${step_output}")
endforeach()
