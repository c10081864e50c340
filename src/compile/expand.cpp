#include "compile/expand.h"
void expandTemplate(char*, unsigned char&, int, platform::InsertedValues* inserted) { if (inserted) inserted->count = 0; }
