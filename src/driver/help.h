// The usage screen, with the settings in force.
#pragma once

void showHelp();

// The one line that names the program and its version.
void showVersion();
