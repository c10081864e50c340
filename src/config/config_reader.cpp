#include "config/config_reader.h"
bool readConfigFile() { return false; }
