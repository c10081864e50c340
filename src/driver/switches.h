// The command line: run mode, flag switches, the names of files, and FILE
// expanded and split into the parts behind $F $D $P $N $E.
#pragma once

void parseCommandLine();
