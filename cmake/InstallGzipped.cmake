# install_gzipped(<file> <destination>): installs <file>.gz, compressed as
# Debian wants manual pages and changelogs: at the highest level, with no
# file name or time stamp inside, so the same source gives the same bytes.
# The file is compressed when CMake configures; editing it reconfigures.
function(install_gzipped Source Destination)
  get_filename_component(Name "${Source}" NAME)
  set(Output "${CMAKE_CURRENT_BINARY_DIR}/${Name}.gz")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${Source}")
  execute_process(COMMAND gzip -9 -n -c "${Source}" OUTPUT_FILE "${Output}"
                  RESULT_VARIABLE Status)
  if(NOT Status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${Source}")
  endif()
  install(FILES "${Output}" DESTINATION "${Destination}")
endfunction()
