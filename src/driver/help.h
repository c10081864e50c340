// The usage screen, with the settings in force.
#pragma once

void showHelp();
