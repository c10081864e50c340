# The cases of a test script that names them with --list (tests/dos/run.sh,
# tests/windows/run.sh), each to become a CTest test of its own; CMake reads
# them again when the script changes.
function(zav_script_cases script out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  execute_process(COMMAND bash ${script} --list
    OUTPUT_VARIABLE cases OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" cases "${cases}")
  set(${out} ${cases} PARENT_SCOPE)
endfunction()
