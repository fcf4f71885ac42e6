# cmake -DORVANE=EXE -DDATA=DIR -DFIRST=ARGS -DSECOND=ARGS -P scripts_in_turn.cmake
# Two scripted runs, one after the other, on one fresh data folder DIR: the second plays on
# what the first left there, as the game started again. ARGS are orvane's arguments separated
# by "|". Fails (with the run's output) when either run exits other than 0.
file(REMOVE_RECURSE ${DATA})
foreach(run FIRST SECOND)
  string(REPLACE "|" ";" args "${${run}}")
  execute_process(COMMAND ${ORVANE} ${args} --data-dir ${DATA} RESULT_VARIABLE code OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "the ${run} run (${args}) exited with ${code}:\n${err}\n${out}")
  endif()
  message(STATUS "the ${run} run held:\n${err}")
endforeach()
file(REMOVE_RECURSE ${DATA})
