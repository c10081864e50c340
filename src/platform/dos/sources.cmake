# The files of the MS-DOS host, by name within this folder, with the start-up
# routine and the C library routines of a target that has no C library.
set(ZAV_HOST_SOURCES
  command.cpp
  console.cpp
  drives.cpp
  file_blocks.cpp
  files.cpp
  interrupts.cpp
  keyboard.cpp
  program.cpp
  work_files.cpp
  routines.cpp
  start.S)
# Beside the host folders: what the hosts whose drives are the system's own share.
set(ZAV_SHARED_SOURCES system_names.cpp)
