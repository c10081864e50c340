/*
 * Holds a duplicate of descriptor 1 while /dev/null takes its place, and the destructor puts the
 * duplicate back.
 */
#include "support/quiet_console.h"

#include <fcntl.h>
#include <unistd.h>

namespace zavtest {

QuietConsole::QuietConsole() : saved_(dup(1)) {
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, 1);
        close(null);
    }
}

QuietConsole::~QuietConsole() {
    if (saved_ < 0) return;
    dup2(saved_, 1);
    close(saved_);
}

}  // namespace zavtest
