# Steps shared by the consumer and package scripts of this folder.

# rc_consumer_step(<what> <command>...): runs the command; on failure stops with its output, else
# leaves that output in step_output.
function(rc_consumer_step what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${what} failed (${result}):\n${output}")
    endif()
    set(step_output "${output}" PARENT_SCOPE)
endfunction()

# rc_consumer_prefix(<variable>): the prefix a consumer script builds against. PREFIX when the script
# was given one (a prefix that already holds the library, such as an unpacked package), else a fresh
# install of BUILD_DIR into <WORK_DIR>/prefix.
function(rc_consumer_prefix variable)
    if(DEFINED PREFIX)
        set(${variable} ${PREFIX} PARENT_SCOPE)
        return()
    endif()
    if(NOT DEFINED BUILD_DIR)
        message(FATAL_ERROR "${CMAKE_SCRIPT_MODE_FILE} needs -DBUILD_DIR=... or -DPREFIX=...")
    endif()
    rc_consumer_step("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
    set(${variable} ${WORK_DIR}/prefix PARENT_SCOPE)
endfunction()
