# Prepares the program directory DIR with ADMIN (kelvo-admin) unless it
# already holds a database.
if(NOT EXISTS "${DIR}/kelvodata15.0.db")
  execute_process(COMMAND "${ADMIN}" init "${DIR}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kelvo-admin init ${DIR} failed")
  endif()
endif()
