# Copies the shipped templates SOURCE/Print/*.fr3 and SOURCE/Print_bak/*.fr3
# into the program directory DIR, leaving every file that is already there.
foreach(folder Print Print_bak)
  file(GLOB templates "${SOURCE}/${folder}/*.fr3")
  file(MAKE_DIRECTORY "${DIR}/${folder}")
  foreach(template ${templates})
    get_filename_component(name "${template}" NAME)
    if(NOT EXISTS "${DIR}/${folder}/${name}")
      file(COPY "${template}" DESTINATION "${DIR}/${folder}")
    endif()
  endforeach()
endforeach()
