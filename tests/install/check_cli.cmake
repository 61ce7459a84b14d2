# Runs one executable with one set of arguments and checks its manners:
#   exit code EXPECT_CODE; standard output matches STDOUT_REGEX (or, with
#   STDOUT_LINE, is exactly that one line);
#   exit 0: nothing on standard error;
#   exit 2 (bad arguments): nothing on standard output and exactly one line
#   on standard error, matching STDERR_REGEX.
# In: PROGRAM, ARGS (separated by '|'), EXPECT_CODE, STDOUT_REGEX, STDOUT_LINE,
# STDERR_REGEX, HEADLESS (ON: no display and no Qt platform in the
# environment).
string(REPLACE "|" ";" args "${ARGS}")
if(DEFINED ENV{XDG_RUNTIME_DIR} AND NOT EXISTS "$ENV{XDG_RUNTIME_DIR}")
  file(MAKE_DIRECTORY "$ENV{XDG_RUNTIME_DIR}")
  execute_process(COMMAND chmod 700 "$ENV{XDG_RUNTIME_DIR}")
endif()
set(command "${PROGRAM}" ${args})
if(HEADLESS)
  set(command "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
      ${command})
endif()
execute_process(COMMAND ${command}
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
set(report "command: ${PROGRAM} ${args}\nexit: ${code}\n--- stdout:\n${out}--- stderr:\n${err}---")
if(NOT "${code}" STREQUAL "${EXPECT_CODE}")
  message(FATAL_ERROR "expected exit code ${EXPECT_CODE}\n${report}")
endif()
if(NOT "${STDOUT_REGEX}" STREQUAL "" AND NOT out MATCHES "${STDOUT_REGEX}")
  message(FATAL_ERROR "standard output does not match '${STDOUT_REGEX}'\n${report}")
endif()
if(NOT "${STDOUT_LINE}" STREQUAL "" AND NOT out STREQUAL "${STDOUT_LINE}\n")
  message(FATAL_ERROR "standard output should be the line '${STDOUT_LINE}'\n${report}")
endif()
if(code EQUAL 0 AND NOT err STREQUAL "")
  message(FATAL_ERROR "a successful run wrote to standard error\n${report}")
endif()
if(code EQUAL 2)
  if(NOT out STREQUAL "")
    message(FATAL_ERROR "bad arguments wrote to standard output\n${report}")
  endif()
  if(NOT err MATCHES "^[^\n]+\n$")
    message(FATAL_ERROR "bad arguments should give exactly one line on standard error\n${report}")
  endif()
  if(NOT "${STDERR_REGEX}" STREQUAL "" AND NOT err MATCHES "${STDERR_REGEX}")
    message(FATAL_ERROR "standard error does not match '${STDERR_REGEX}'\n${report}")
  endif()
endif()
