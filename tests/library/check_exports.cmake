# Lists the dynamic symbols the library defines and checks that they are
# exactly the 33 TRX7150_ functions: the controller's 31, the setter of
# the download progress callback and the diagnostics switch.
find_program(NM nm REQUIRED)
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(exports 0)
foreach(line IN LISTS lines)
  if(line MATCHES " T TRX7150_[A-Za-z0-9_]+$")
    math(EXPR exports "${exports} + 1")
  else()
    message(SEND_ERROR "unexpected exported symbol: ${line}")
  endif()
endforeach()
if(NOT exports EQUAL 33)
  message(FATAL_ERROR "expected 33 TRX7150_ exports, found ${exports}")
endif()
message(STATUS "33 TRX7150_ exports, nothing else")
