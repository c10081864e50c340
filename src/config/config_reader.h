// /R and /C: reading a configuration file into the in-memory block.
#pragma once

// True when the run may go on. Reads a file only in CompileWithConfig and
// Configure; outside Configure it ends by resolving the work-file names.
bool readConfigFile();
