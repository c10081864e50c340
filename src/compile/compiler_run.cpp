#include "compile/compiler_run.h"
void runCommandLine(const CommandText&, const platform::InsertedValues*) {}
