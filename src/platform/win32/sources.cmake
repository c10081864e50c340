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
# Beside the host folders: what the hosts whose drives are the system's own share.
set(ZAV_SHARED_SOURCES system_names.cpp)
