# The runner shared by the tests of the build's own checks (cmake -P scripts
# that fail, naming each offence, on a broken tree).
#
# check_case(<name> <pass|fail> <message> <failures var> COMMAND <command...>)
# Runs the command on a case's tree. Where it passes though it should fail,
# fails though it should pass, or fails without naming `message`, appends a
# line saying so to the list <failures var>.
function(check_case name expected message failures_var)
  cmake_parse_arguments(PARSE_ARGV 4 arg "" "" COMMAND)
  execute_process(COMMAND ${arg_COMMAND} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\r\n]+" " " err "${err}")
  set(found ${${failures_var}})
  if(expected STREQUAL "pass" AND NOT rc EQUAL 0)
    list(APPEND found "${name}: expected to pass, failed with: ${err}")
  elseif(expected STREQUAL "fail")
    string(FIND "${err}" "${message}" at)
    if(rc EQUAL 0)
      list(APPEND found "${name}: expected to fail, passed")
    elseif(at EQUAL -1)
      list(APPEND found "${name}: failed without \"${message}\": ${err}")
    endif()
  endif()
  set(${failures_var} ${found} PARENT_SCOPE)
endfunction()

# Ends the script: with an error listing `failures` (the list itself), else with a line saying
# that `count` cases of `what` went as expected.
function(report_check_cases what count failures)
  if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "${what} cases failed:\n  ${text}")
  endif()
  message(STATUS "${what}: ${count} cases as expected")
endfunction()
