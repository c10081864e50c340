// /S: listing the defaults in force.
#pragma once

#include "core/config_block.h"

void showDefaults();

// One line: the label, " macro:  " and the template, a continued first line
// joined to its second without the "&"; then an empty line.
void showMacro(const char* label, const MacroTemplate& macro);
