# Formats one manual page with groff and fails on any warning.
# In: GROFF, PAGE.
execute_process(COMMAND ${GROFF} -man -ww -z -Tutf8 ${PAGE}
  RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_QUIET TIMEOUT 30)
if(NOT code EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "groff on ${PAGE}: exit ${code}\n${err}")
endif()
