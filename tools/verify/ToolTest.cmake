# Runs ludo-verify on the sample record (faces from an independent implementation of the draw), on
# tampered copies of it and on bad input, and checks its output and exit codes.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(READ ${RECORD} sample)

# check(name input expected_stdout_regex expected_code [args...])
function(check name input out code)
  file(WRITE ${WORK}/${name}.json "${input}")
  execute_process(COMMAND ${TOOL} ${ARGN} INPUT_FILE ${WORK}/${name}.json
    OUTPUT_VARIABLE got_out ERROR_VARIABLE got_err RESULT_VARIABLE got_code)
  if(NOT got_out MATCHES "${out}" OR NOT got_code STREQUAL code)
    message(SEND_ERROR "${name}: got code ${got_code}, stdout [${got_out}], stderr [${got_err}]; "
                       "expected code ${code}, stdout matching [${out}]")
  endif()
endfunction()

check(sample "${sample}" "^verified: table 10000001, 10 rolls\n$" 0)
check(vectors "" "^vectors verified: [0-9]+\n$" 0 --vectors)

string(REPLACE "\"roll\": 3, \"seat\": 1, \"face\": 5" "\"roll\": 3, \"seat\": 1, \"face\": 6" face "${sample}")
check(tampered_face "${face}" "^FAILED: table 10000001 roll 3: shown 6, the seed gives 5\n$" 1)
string(REPLACE "\"cheat\": 2, \"face\": 4" "\"cheat\": 3, \"face\": 4" table "${sample}")
check(tampered_table "${table}" "^FAILED: table 10000001 roll 7: " 1)
string(REPLACE "304b717d" "304b717e" seed "${sample}")
check(tampered_seed "${seed}" "^FAILED: table 10000001: the revealed seed does not match the commitment" 1)
string(REPLACE "0123456789abcdef" "0123456789abcdee" client "${sample}")
check(tampered_client_seed "${client}" "^FAILED: table 10000001 roll [0-9]+: " 1)
check(not_json "{" "^$" 1)
check(not_a_record "[1]" "^$" 1)
check(usage "" "^$" 2 --bogus)

execute_process(COMMAND ${TOOL} ${RECORD} OUTPUT_VARIABLE got RESULT_VARIABLE code)
if(NOT got MATCHES "^verified: " OR NOT code STREQUAL "0")
  message(SEND_ERROR "file argument: got ${code} [${got}]")
endif()
execute_process(COMMAND ${TOOL} ${WORK}/missing.json ERROR_VARIABLE err RESULT_VARIABLE code)
if(NOT code STREQUAL "1" OR NOT err MATCHES "^ludo-verify: cannot open ")
  message(SEND_ERROR "missing file: got ${code} [${err}]")
endif()
