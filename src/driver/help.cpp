#include "driver/help.h"
void showHelp() {}
