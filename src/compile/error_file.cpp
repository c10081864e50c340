#include "compile/error_file.h"
void processErrorFile(int16_t) {}
