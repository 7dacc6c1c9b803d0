# regioncat.exe of the Windows build under Wine, on a catalog document: the table, --json and --html
# as the Linux build gives them, regioncat diff of the document against itself and against a copy
# with a physical group renamed (--json, and --html holding the same document), and its refusals
# (no dot.exe for --svg, a model file, a bad document), each with exit status 1, one line on stderr
# and no file written; an output over the document refused with exit status 2.
#   cmake -DWINE=wine -DREGIONCAT=regioncat.exe -DDOCUMENT=two-boxes.json -DTABLE=two-boxes.txt
#         -DWORK_DIR=folder -P run-windows-regioncat.cmake
# Windows writes stdout in text mode: its line ends are compared as "\n".

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(fail message)
    message(SEND_ERROR "${message}")
endfunction()

# Runs regioncat.exe in WORK_DIR with the arguments after `prefix`; sets <prefix>_code, _out, _err.
function(run prefix)
    execute_process(COMMAND ${WINE} ${REGIONCAT} ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REPLACE "\r\n" "\n" out "${out}")
    string(REPLACE "\r\n" "\n" err "${err}")
    set(${prefix}_code "${code}" PARENT_SCOPE)
    set(${prefix}_out "${out}" PARENT_SCOPE)
    set(${prefix}_err "${err}" PARENT_SCOPE)
endfunction()

# A refusal: exit status 1, nothing on stdout, one line on stderr that holds `expected`.
function(expect_refusal prefix expected)
    if(NOT "${${prefix}_code}" STREQUAL "1" OR NOT "${${prefix}_out}" STREQUAL "")
        fail("${prefix}: exit status ${${prefix}_code} (1 wanted), stdout: ${${prefix}_out}")
    endif()
    string(FIND "${${prefix}_err}" "${expected}" found)
    string(REGEX MATCHALL "\n" lines "${${prefix}_err}")
    list(LENGTH lines count)
    if(found EQUAL -1 OR NOT count EQUAL 1)
        fail("${prefix}: stderr should be one line holding \"${expected}\": ${${prefix}_err}")
    endif()
endfunction()

file(COPY ${DOCUMENT} DESTINATION ${WORK_DIR})
get_filename_component(document ${DOCUMENT} NAME)
file(READ ${DOCUMENT} document_text)

run(table ${document})
file(READ ${TABLE} expected_table)
if(NOT table_code EQUAL 0 OR NOT table_out STREQUAL expected_table)
    fail("the table (exit status ${table_code}) is not ${TABLE}:\n${table_out}${table_err}")
endif()

run(json --json ${document})
if(NOT json_code EQUAL 0)
    fail("--json: exit status ${json_code}: ${json_err}")
endif()
# The document names its model; regioncat names the document it read.
string(REPLACE "\"file\": \"${document}\"" "\"file\": \"two-boxes.geo\"" json_as_model "${json_out}")
if(NOT json_as_model STREQUAL document_text)
    fail("--json does not give the document's regions back:\n${json_out}")
endif()

run(page --html page.html ${document})
file(READ ${WORK_DIR}/page.html page)
string(FIND "${page}" "${json_out}" model_at)
if(NOT page_code EQUAL 0 OR model_at EQUAL -1)
    fail("--html (exit status ${page_code}: ${page_err}) does not hold the document of --json")
endif()

run(same diff ${document} ${document})
if(NOT same_code EQUAL 0 OR NOT same_out MATCHES "\nthe same\n$")
    fail("diff of the document against itself (exit status ${same_code}, 0 wanted): ${same_out}${same_err}")
endif()
# The document with its left box's physical group renamed: one region changed.
string(REPLACE "\"left box\"" "\"left half\"" renamed_text "${document_text}")
file(WRITE ${WORK_DIR}/renamed.json "${renamed_text}")
run(renamed diff --json ${document} renamed.json)
string(FIND "${renamed_out}" "\"name\": \"left half\"" renamed_at)
if(NOT renamed_code EQUAL 1 OR renamed_at EQUAL -1)
    fail("diff of the document against renamed.json (exit status ${renamed_code}, 1 wanted): ${renamed_out}${renamed_err}")
endif()
# Its page holds the same diff document as --json prints, written in the same run.
run(diff_page diff --json --html diff.html ${document} renamed.json)
file(READ ${WORK_DIR}/diff.html diff_page)
string(FIND "${diff_page}" "{\"document\": ${diff_page_out}" diff_at)
if(NOT diff_page_code EQUAL 1 OR NOT diff_page_out STREQUAL renamed_out OR diff_at EQUAL -1)
    fail("diff --html (exit status ${diff_page_code}: ${diff_page_err}) does not hold the document of --json")
endif()
run(missing diff ${document} missing.json)
if(NOT missing_code EQUAL 2 OR NOT missing_out STREQUAL "")
    fail("diff with a missing side: exit status ${missing_code} (2 wanted): ${missing_out}${missing_err}")
endif()

run(help --help)
string(FIND "${help_out}" "it reads catalog documents alone" alone)
if(NOT help_code EQUAL 0 OR alone EQUAL -1)
    fail("--help does not say that this build reads catalog documents alone:\n${help_out}")
endif()

file(WRITE ${WORK_DIR}/previous.svg "the previous picture\n")
file(WRITE ${WORK_DIR}/previous.html "the previous page\n")
run(no_dot --svg previous.svg ${document})
expect_refusal(no_dot "cannot start Graphviz's dot: no dot.exe on PATH")

file(WRITE ${WORK_DIR}/model.geo "Point(1) = {0, 0, 0};\n")
run(model model.geo)
expect_refusal(model "model.geo: not a catalog document (.json): this regioncat is built without Gmsh")

file(WRITE ${WORK_DIR}/bad.json "{\"regions\": [{\"id\": 1, \"dimension\": 0, \"boundingRegions\": [2]}]}")
run(bad --json --html previous.html bad.json)
expect_refusal(bad "bad.json: at \"/regions/0/boundingRegions/0\": 2 is no region of the document")

# An output over the input, by another case of its name as Windows names files alike, is a usage error.
string(TOUPPER ${document} document_upper)
run(over_input --html ${document_upper} ${document})
string(FIND "${over_input_err}" "--html ${document_upper} would replace the catalog document ${document}" named)
if(NOT over_input_code EQUAL 2 OR named EQUAL -1)
    fail("--html over the document: exit status ${over_input_code} (2 wanted): ${over_input_err}")
endif()
file(READ ${WORK_DIR}/${document} document_after)
if(NOT document_after STREQUAL document_text)
    fail("--html over the document replaced it")
endif()

file(READ ${WORK_DIR}/previous.svg svg_after)
file(READ ${WORK_DIR}/previous.html html_after)
if(NOT svg_after STREQUAL "the previous picture\n" OR NOT html_after STREQUAL "the previous page\n")
    fail("a refusal wrote into an output file")
endif()
