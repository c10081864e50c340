#include "config/defaults_listing.h"
void showDefaults() {}
