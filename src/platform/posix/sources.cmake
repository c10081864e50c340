# The files of the POSIX host, by name within this folder.
set(ZAV_HOST_SOURCES
  command.cpp
  console.cpp
  directory_routes.cpp
  drives.cpp
  files.cpp
  interrupts.cpp
  keyboard.cpp
  name_hints.cpp
  program.cpp
  shell_quote.cpp
  work_files.cpp)
