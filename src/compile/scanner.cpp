#include "compile/scanner.h"
ScanState scan;
bool scanNumberField(char*, unsigned char& length, int16_t, int16_t, bool) { length = 0; return false; }
