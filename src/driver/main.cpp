/*
 * Initializes the platform, runs the program and exits with its code's low byte.
 */
#include "driver/dispatch.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    platform::initialize(argc, argv);
    platform::exitProcess(runProgram() & 0xFF);
}
