// /S: listing the defaults in force.
#pragma once

void showDefaults();
