# The MS-DOS release: `cmake --build build-dos --target package` makes
# ZAV208.ZIP (CPack's ZIP generator), laid out as a FreeDOS package, every
# name an 8.3 name in capitals, every text DOS text (CR LF):
#   APPINFO\ZAV.LSM   what the package is: title, version, date, platforms
#   BIN\ZAV.EXE       the program
#   DOC\ZAV\ZAV.DOC   the manual page as DOS text, made here from doc/zav.1
#   DOC\ZAV\*.DAT     the sample configurations for DOS compilers
# Installing this build (cmake --install build-dos --prefix DIR) lays out the
# same tree.

# The sample configurations the package holds, the one list of them: paths
# in the source tree, such as examples/dos/TP.DAT.
set(ZAV_DOS_SAMPLES examples/dos/TP.DAT examples/dos/BCC.DAT examples/dos/TASM.DAT examples/dos/MASM.DAT
  examples/dos/MSC.DAT examples/dos/FPC.DAT examples/dos/DJGPP.DAT examples/dos/WATCOM.DAT examples/dos/NASM.DAT)
# The date of this release, in the package's description.
set(ZAV_RELEASE_DATE 2026-12-31)

string(REPLACE "." "" ZAV_RELEASE_NAME "ZAV${PROJECT_VERSION}")

find_program(ZAV_GROFF groff)
if(NOT ZAV_GROFF)
  message(FATAL_ERROR "The MS-DOS build makes its manual, ZAV.DOC, with groff: install it "
                      "(on Debian: apt-get install groff-base)")
endif()
set(ZAV_DOS_TEXT_SCRIPT ${CMAKE_SOURCE_DIR}/cmake/dos_text.cmake)
set(ZAV_DOS_MANUAL ${CMAKE_BINARY_DIR}/ZAV.DOC)
add_custom_command(OUTPUT ${ZAV_DOS_MANUAL}
  COMMAND ${CMAKE_COMMAND} -DGROFF=${ZAV_GROFF} -DINPUT=${CMAKE_SOURCE_DIR}/doc/zav.1
          -DOUTPUT=${ZAV_DOS_MANUAL} -P ${ZAV_DOS_TEXT_SCRIPT}
  DEPENDS ${CMAKE_SOURCE_DIR}/doc/zav.1 ${ZAV_DOS_TEXT_SCRIPT}
  COMMENT "Making the manual page as DOS text, ZAV.DOC")

# The samples as DOS text, in samples/ of this build.
set(ZAV_DOS_SAMPLE_FILES)
foreach(sample ${ZAV_DOS_SAMPLES})
  get_filename_component(name ${sample} NAME)
  if(NOT name MATCHES "^([A-Z0-9_]+)(\\.([A-Z0-9_]+))?$")
    message(FATAL_ERROR "${sample}: a sample for DOS needs an 8.3 name in capitals")
  endif()
  string(LENGTH "${CMAKE_MATCH_1}" base)
  string(LENGTH "${CMAKE_MATCH_3}" extension)
  if(base GREATER 8 OR extension GREATER 3)
    message(FATAL_ERROR "${sample}: a sample for DOS needs an 8.3 name in capitals")
  endif()
  set(dos_copy ${CMAKE_BINARY_DIR}/samples/${name})
  add_custom_command(OUTPUT ${dos_copy}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/${sample} -DOUTPUT=${dos_copy} -P ${ZAV_DOS_TEXT_SCRIPT}
    DEPENDS ${CMAKE_SOURCE_DIR}/${sample} ${ZAV_DOS_TEXT_SCRIPT}
    COMMENT "Making ${name} DOS text")
  list(APPEND ZAV_DOS_SAMPLE_FILES ${dos_copy})
endforeach()
add_custom_target(zav-dos-texts ALL DEPENDS ${ZAV_DOS_MANUAL} ${ZAV_DOS_SAMPLE_FILES})

configure_file(${CMAKE_SOURCE_DIR}/cmake/ZAV.LSM.in ${CMAKE_BINARY_DIR}/ZAV.LSM @ONLY NEWLINE_STYLE DOS)

install(PROGRAMS ${ZAV_PROGRAM_FILE} DESTINATION BIN)
install(FILES ${ZAV_DOS_MANUAL} ${ZAV_DOS_SAMPLE_FILES} DESTINATION DOC/ZAV)
install(FILES ${CMAKE_BINARY_DIR}/ZAV.LSM DESTINATION APPINFO)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${ZAV_RELEASE_NAME})
# CMake 3.25 and later; an older one names the archive ZAV208.zip.
set(CPACK_ARCHIVE_FILE_EXTENSION ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
