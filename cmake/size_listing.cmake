# cmake -DLINKER=LD.LLD -DSCRIPT=ZAV.LD -DOBJECTS=LIST-FILE -DMAP=FILE -DOUTPUT=FILE
#       [-DPROGRAM=ZAV.EXE] -P size_listing.cmake
# Where the bytes of ZAV.EXE go, source file by source file: links the
# program's objects, built without link-time optimisation (after it the whole
# program is one function), with the program's own layout, and sums each
# file's input sections from the link map: code (.text), constant data
# (.rodata: texts and tables) and initialised data (.data). String merging is
# off for this link, so that each file's texts stay its own; the objects are
# larger than the optimised program, and may not fit its segment (the link
# warns, and the map is all that is used). An inline function that several
# files use (the methods of Text) counts in the first file linked that has
# it. LIST-FILE holds the objects, one a line; the listing goes to the
# console and to OUTPUT, which a later listing can be compared with.
foreach(var LINKER SCRIPT OBJECTS MAP OUTPUT)
  if(NOT ${var})
    message(FATAL_ERROR "usage: cmake -DLINKER=LD.LLD -DSCRIPT=ZAV.LD -DOBJECTS=LIST-FILE -DMAP=FILE "
                        "-DOUTPUT=FILE [-DPROGRAM=ZAV.EXE] -P size_listing.cmake")
  endif()
endforeach()

file(STRINGS ${OBJECTS} objects)
execute_process(
  COMMAND ${LINKER} -m elf_i386 -O0 --gc-sections --icf=safe --noinhibit-exec -T ${SCRIPT} -Map=${MAP}
          ${objects} -o ${MAP}.elf
  OUTPUT_VARIABLE ignored ERROR_VARIABLE complaints RESULT_VARIABLE status)
file(REMOVE ${MAP}.elf)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The objects could not be linked for the listing:\n${complaints}")
endif()

# The map's lines: an output section at the first indent, an input section
# (FILE:(SECTION)) at the second, its symbols at the third.
file(STRINGS ${MAP} lines)
set(files)
set(kind)
foreach(line IN LISTS lines)
  if(line MATCHES "^ +[0-9a-f]+ +[0-9a-f]+ +[0-9a-f]+ +[0-9]+ ([.][a-z_]+)$")
    set(kind)
    if(CMAKE_MATCH_1 STREQUAL ".start" OR CMAKE_MATCH_1 STREQUAL ".text")
      set(kind code)
    elseif(CMAKE_MATCH_1 STREQUAL ".rodata")
      set(kind constant)
    elseif(CMAKE_MATCH_1 STREQUAL ".data" OR CMAKE_MATCH_1 STREQUAL ".init_array")
      set(kind data)
    endif()
  elseif(kind AND line MATCHES "^ +[0-9a-f]+ +[0-9a-f]+ +([0-9a-f]+) +[0-9]+         ([^ ].*):[(]")
    math(EXPR bytes "0x${CMAKE_MATCH_1}")
    set(file ${CMAKE_MATCH_2})
    # CMake's object names: .../NAME.dir/src/compile/expand.cpp.obj.
    string(REGEX REPLACE "^.*[.]dir/" "" file "${file}")
    string(REGEX REPLACE "[.](obj|o)$" "" file "${file}")
    string(MAKE_C_IDENTIFIER "${file}" key)
    if(NOT DEFINED seen_${key})
      set(seen_${key} 1)
      list(APPEND files "${file}")
      foreach(k code constant data)
        set(${k}_${key} 0)
      endforeach()
    endif()
    math(EXPR ${kind}_${key} "${${kind}_${key}} + ${bytes}")
  endif()
endforeach()

# Right-aligned in a column of the given width.
function(pad value width out)
  string(LENGTH "${value}" length)
  math(EXPR blanks "${width} - ${length}")
  if(blanks GREATER 0)
    string(REPEAT " " ${blanks} lead)
  endif()
  set(${out} "${lead}${value}" PARENT_SCOPE)
endfunction()

function(row code constant data total name out)
  set(text)
  foreach(value code constant data total)
    pad(${${value}} 10 cell)
    string(APPEND text "${cell}")
  endforeach()
  set(${out} "${text}  ${name}\n" PARENT_SCOPE)
endfunction()

list(SORT files)
set(listing "Bytes of each source file in ZAV.EXE, linked without link-time optimisation:\n")
row(code constant data total file heading)
string(APPEND listing "${heading}")
foreach(k code constant data total)
  set(sum_${k} 0)
endforeach()
foreach(file IN LISTS files)
  string(MAKE_C_IDENTIFIER "${file}" key)
  math(EXPR total_${key} "${code_${key}} + ${constant_${key}} + ${data_${key}}")
  foreach(k code constant data total)
    math(EXPR sum_${k} "${sum_${k}} + ${${k}_${key}}")
  endforeach()
  row(${code_${key}} ${constant_${key}} ${data_${key}} ${total_${key}} "${file}" text)
  string(APPEND listing "${text}")
endforeach()
row(${sum_code} ${sum_constant} ${sum_data} ${sum_total} "all files" text)
string(APPEND listing "${text}")
if(PROGRAM AND EXISTS ${PROGRAM})
  file(SIZE ${PROGRAM} size)
  string(APPEND listing "ZAV.EXE as last built, optimised at the link and with its configuration block: ${size} bytes.\n")
endif()

file(WRITE ${OUTPUT} "${listing}")
message("${listing}The listing is in ${OUTPUT}.")
