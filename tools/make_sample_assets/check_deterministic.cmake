# Runs the sample pack generator twice into fresh folders under WORK and
# fails unless both runs wrote the same files with the same bytes: the
# prepared pack is only rebuilt when the tool changes, so a run-to-run
# difference would leave tests looking at a pack no one can reproduce.
#   cmake -DTOOL=<make_sample_assets> -DWORK=<folder> -P check_deterministic.cmake
foreach(run a b)
  file(REMOVE_RECURSE "${WORK}/${run}")
  execute_process(COMMAND "${TOOL}" "${WORK}/${run}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "run ${run} of ${TOOL} failed: ${status}")
  endif()
  file(GLOB_RECURSE files_${run} RELATIVE "${WORK}/${run}" "${WORK}/${run}/*")
  list(SORT files_${run})
endforeach()
if(NOT files_a STREQUAL files_b)
  message(FATAL_ERROR "the two runs wrote different files:\n${files_a}\n---\n${files_b}")
endif()
list(LENGTH files_a count)
if(count EQUAL 0)
  message(FATAL_ERROR "the generator wrote nothing")
endif()
foreach(f IN LISTS files_a)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/a/${f}" "${WORK}/b/${f}" RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${f} differs between two runs")
  endif()
endforeach()
message(STATUS "${count} files identical across two runs")
