// One run of the program: start-up, the command line, the dispatch on the run mode.
#pragma once

// Returns the exit code the process ends with.
int runProgram();
