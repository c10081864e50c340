// Turning the compiler's error file into the annotated copy and the editor macros.
#pragma once

#include <cstdint>

void processErrorFile(int16_t entryIndex);
