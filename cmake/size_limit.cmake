# cmake -DFILE=PATH -DLIMIT=BYTES [-DMAP=LINK-MAP -DSEGMENT=BYTES] -P size_limit.cmake:
# prints the file's size and what is left of LIMIT, and fails when the file
# is larger than LIMIT bytes. The MS-DOS build checks ZAV.EXE with it after
# each link: the program must stay small enough for a DOS user's disk and
# memory, and every change is costed against the bytes left. With MAP, it
# also prints how much of its one segment of SEGMENT bytes the program takes
# in memory, with its variables, its stack and its text files (up to
# __freed_end in the link map; the link fails beyond it), which may be the
# nearer limit of the two.
file(SIZE "${FILE}" size)
get_filename_component(name "${FILE}" NAME)
if(size GREATER LIMIT)
  math(EXPR over "${size} - ${LIMIT}")
  message(FATAL_ERROR "${name}: ${size} bytes, ${over} more than the ${LIMIT} it may have")
endif()
math(EXPR left "${LIMIT} - ${size}")
message(STATUS "${name}: ${size} bytes, ${left} left of ${LIMIT}")

if(MAP)
  file(STRINGS "${MAP}" ends REGEX "^ +[0-9a-f]+ +[0-9a-f]+ +0 +[0-9]+ +__freed_end = [.]$")
  if(NOT ends MATCHES "^ +([0-9a-f]+) ")
    message(FATAL_ERROR "${MAP} gives no __freed_end")
  endif()
  math(EXPR used "0x${CMAKE_MATCH_1}")
  math(EXPR left "${SEGMENT} - ${used}")
  message(STATUS "${name} in memory: ${used} bytes of its segment, ${left} left of ${SEGMENT}")
endif()
