# Runs an example: it must exit with 0 and print EXPECTED (a plain text, not a pattern) on a line
# of its standard output. ARGUMENTS is passed when that file exists (the scripted run's script).
if(EXISTS "${ARGUMENTS}")
  set(arguments "${ARGUMENTS}")
endif()
execute_process(COMMAND "${PROGRAM}" ${arguments} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${code}")
endif()
string(FIND "${out}" "${EXPECTED}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} did not print: ${EXPECTED}")
endif()
