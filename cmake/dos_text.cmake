# Writes a text file as DOS text, with CR LF line ends:
#   cmake -DINPUT=FILE -DOUTPUT=FILE [-DGROFF=PROGRAM] -P cmake/dos_text.cmake
# With GROFF, INPUT is a manual page, set first as plain text for a screen of
# 80 columns, with the register dos at 1, for the page's text of MS-DOS: at most 79 characters a line, so that no line wraps, printable
# ASCII only (no bold, no underline, no escape sequences), one page without
# breaks, and indented less than on a terminal so that the examples fit; left
# aligned and without hyphenation, so that a word searched for in a DOS
# viewer is found whole and no blanks are stretched between words.
# Anything groff says about the page (a character it cannot set, a line it
# cannot break) fails the step: the file would lose text.
if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "usage: cmake -DINPUT=FILE -DOUTPUT=FILE [-DGROFF=PROGRAM] -P dos_text.cmake")
endif()

if(GROFF)
  # The left alignment is a request read before the page, which the page's
  # own macros keep.
  set(left_aligned ${OUTPUT}.left)
  file(WRITE ${left_aligned} ".ad l\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
            ${GROFF} -man -Tascii -P-cbou -rLL=79n -rIN=4n -rcR=1 -rHY=0 -rdos=1 -ww ${left_aligned} ${INPUT}
    OUTPUT_VARIABLE text ERROR_VARIABLE complaints RESULT_VARIABLE status)
  file(REMOVE ${left_aligned})
  if(NOT status EQUAL 0 OR NOT complaints STREQUAL "")
    message(FATAL_ERROR "groff could not set ${INPUT} as text (status ${status}):\n${complaints}")
  endif()
else()
  file(READ ${INPUT} text)
endif()

string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
