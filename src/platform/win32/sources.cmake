# The files of the Windows host, by name within this folder.
set(ZAV_HOST_SOURCES
  cmd_quote.cpp
  command.cpp
  console.cpp
  drives.cpp
  files.cpp
  interrupts.cpp
  keyboard.cpp
  program.cpp
  work_files.cpp)
