// /S: listing the defaults in force.
#pragma once

#include "core/config_block.h"

void showDefaults();
