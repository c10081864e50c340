# cmake -DFILE=PATH -DLIMIT=BYTES -P size_limit.cmake: fails when the file is
# larger than LIMIT bytes. The MS-DOS build checks ZAV.EXE with it after each
# link: the program must stay small enough for a DOS user's disk and memory.
file(SIZE "${FILE}" size)
if(size GREATER LIMIT)
  message(FATAL_ERROR "${FILE} is ${size} bytes, more than the ${LIMIT} it may have")
endif()
