# cmake -DFILE=PATH -DLIMIT=BYTES -P size_limit.cmake: prints the file's size
# and what is left of LIMIT, and fails when the file is larger than LIMIT
# bytes. The MS-DOS build checks ZAV.EXE with it after each link: the program
# must stay small enough for a DOS user's disk and memory, and every change
# is costed against the bytes left.
file(SIZE "${FILE}" size)
get_filename_component(name "${FILE}" NAME)
if(size GREATER LIMIT)
  math(EXPR over "${size} - ${LIMIT}")
  message(FATAL_ERROR "${name}: ${size} bytes, ${over} more than the ${LIMIT} it may have")
endif()
math(EXPR left "${LIMIT} - ${size}")
message(STATUS "${name}: ${size} bytes, ${left} left of ${LIMIT}")
