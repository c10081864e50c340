// Test support: standard output silenced for a while.
#pragma once

namespace zavtest {

// Standard output goes to /dev/null while one of these lives.
class QuietConsole {
public:
    QuietConsole();
    ~QuietConsole();
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;

private:
    int saved_;
};

}  // namespace zavtest
