# Runs ludo-json on a few inputs and checks its output, errors and exit codes.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(failures 0)

# check(name input expected_stdout expected_stderr expected_code [args...])
function(check name input out err code)
  file(WRITE ${WORK}/${name}.json "${input}")
  execute_process(COMMAND ${TOOL} ${ARGN} INPUT_FILE ${WORK}/${name}.json
    OUTPUT_VARIABLE got_out ERROR_VARIABLE got_err RESULT_VARIABLE got_code)
  if(NOT got_out STREQUAL out OR NOT got_err STREQUAL err OR NOT got_code STREQUAL code)
    message(SEND_ERROR "${name}: got code ${got_code}, stdout [${got_out}], stderr [${got_err}]; "
                       "expected code ${code}, stdout [${out}], stderr [${err}]")
  endif()
endfunction()

check(compact "{ \"a\" : [1, 2.50, 'x'] , // c\n \"b\":{} }" "{\"a\":[1,2.5,\"x\"],\"b\":{}}\n" "" 0)
check(pretty "{\"a\":[1],\"b\":{}}" "{\n\t\"a\": [\n\t\t1\n\t],\n\t\"b\": {\n\t}\n}\n" "" 0 --pretty)
check(scalar_number " 3 " "3\n" "" 0)
check(scalar_double "1e39" "1E+39\n" "" 0)
check(scalar_string "\"é\"" "\"\\u00E9\"\n" "" 0 --pretty)
check(empty "  \n" "" "" 0)
check(truncated "[1" "" "Input doesn't evaluate to proper JSON text\n" 1)
check(bad_token "[1,]" "" "Invalid token '93' in input string\n" 1)
check(trailing "{} x" "" "Invalid character 'x' in input string\n" 1)
check(second_value "{} []" "" "Unexpected text after the JSON value\n" 1)
check(usage "{}" "" "ludo-json: unknown option '--bogus'\nusage: ludo-json [--pretty] [FILE]\n" 2 --bogus)

# A file argument, and a file that cannot be read.
file(WRITE ${WORK}/file.json "[true,null]")
execute_process(COMMAND ${TOOL} ${WORK}/file.json OUTPUT_VARIABLE got RESULT_VARIABLE code)
if(NOT got STREQUAL "[true,null]\n" OR NOT code STREQUAL "0")
  message(SEND_ERROR "file: got ${code} [${got}]")
endif()
execute_process(COMMAND ${TOOL} ${WORK}/missing.json ERROR_VARIABLE err RESULT_VARIABLE code)
if(NOT code STREQUAL "1" OR NOT err MATCHES "^ludo-json: cannot open ")
  message(SEND_ERROR "missing file: got ${code} [${err}]")
endif()

# Hostile nesting fails cleanly.
string(REPEAT "[" 100000 deep)
check(deep "${deep}" "" "Nesting too deep: more than 512 levels of arrays and objects\n" 1)
