#include "driver/switches.h"
#include "driver/run_state.h"
// placeholder until the switch parser lands: every run shows the usage screen
void parseCommandLine() { runState.runMode = RunMode::Help; }
