// /C: writing the in-memory configuration block into a copy of the executable.
#pragma once

void writeDefaultsToExecutable();
