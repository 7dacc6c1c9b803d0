# Copies the Gmsh samples the tests read (the tutorials, two STEP, one BREP, one mesh file) from
# Debian's gmsh-doc into DESTINATION, decompressing those shipped gzip-compressed. The tutorials
# include each other, so they go together into one folder.
#   cmake -DSAMPLES=/usr/share/doc/gmsh-doc -DDESTINATION=<folder> -P unpack-gmsh-samples.cmake

if(NOT IS_DIRECTORY ${SAMPLES}/doc/gmsh/tutorial)
    message(FATAL_ERROR "${SAMPLES}/doc/gmsh/tutorial not found: install gmsh-doc (tools/install-dependencies.sh)")
endif()
find_program(GZIP gzip REQUIRED)
file(REMOVE_RECURSE ${DESTINATION})
file(MAKE_DIRECTORY ${DESTINATION})
file(GLOB tutorial_files ${SAMPLES}/doc/gmsh/tutorial/*.*)
foreach(source ${tutorial_files} ${SAMPLES}/converters/brl-cad/test.brep.gz ${SAMPLES}/doc/gmsh/demos/boolean/as1-tu-203.stp.gz)
    get_filename_component(name ${source} NAME)
    if(name MATCHES "^(.*)\\.gz$")
        execute_process(COMMAND ${GZIP} -dc ${source} OUTPUT_FILE ${DESTINATION}/${CMAKE_MATCH_1}
                        RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "cannot decompress ${source}")
        endif()
    else()
        file(COPY ${source} DESTINATION ${DESTINATION})
    endif()
endforeach()
