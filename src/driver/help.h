// The usage screen, with the settings in force.
#pragma once

void showHelp();

// "Default: ON  (+):  " or "Default: OFF (-):  ", without a line break.
void showDefaultSetting(bool on);
