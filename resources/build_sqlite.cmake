# Runs the schema scripts, in order, into a fresh SQLite file; any error fails the build.
foreach(script IN LISTS SCRIPTS)
  execute_process(COMMAND ${SQLITE3} -bail ${OUTPUT}
                  INPUT_FILE ${script}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    file(REMOVE ${OUTPUT})
    message(FATAL_ERROR "${script}: ${err}")
  endif()
endforeach()
