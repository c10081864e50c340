// The key wait of the real program under a pseudo-terminal: it waits without
// echo for one key, and the terminal gets its mode back however the wait ends.
// An Error with pausing on (the built-in setting) is what makes it wait.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_program.h"
#include "support/run.h"
#include "support/temp_tree.h"

namespace zavtest {
namespace {

const std::string prompt = "Press any key to continue ";

// The program at a terminal of its own, with drive C on the tree.
struct TreeAtTerminal : PtyProgram {
    TreeAtTerminal(const TempTree& tree, const std::vector<std::string>& args, int output = -1)
        : PtyProgram(args, {{"ZAV_DRIVES", "C=" + tree.root()}}, tree.root(), output) {}
};

constexpr tcflag_t keyModeBits = ICANON | ECHO;

TEST(KeyWait, WaitsForOneKeyWithoutEchoAndRestoresTheTerminal) {
    TempTree tree;
    TreeAtTerminal program(tree, {"/X"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.readUntil(prompt, 5000)) << program.output();
    EXPECT_NE(program.output().find("ZAV Error:  Unrecognized command switch \"X\"\r\n\a\r\n" + prompt),
              std::string::npos)
        << program.output();

    EXPECT_EQ(program.waitForEnd(300), -1) << "the program did not wait";
    EXPECT_EQ(program.localModes() & keyModeBits, 0u) << "no key mode during the wait";

    size_t promptEnd = program.output().find(prompt) + prompt.size();
    program.type("k");
    int status = program.waitForEnd(5000);
    ASSERT_NE(status, -1) << "the key did not end the wait";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 129);
    // The key is not echoed: the prompt line is blanked at once.
    EXPECT_EQ(program.output().substr(promptEnd, 27), "\r" + std::string(25, ' ') + "\r") << program.output();
    EXPECT_EQ(program.localModes() & keyModeBits, keyModeBits);
}

TEST(KeyWait, AKeyTypedBeforeThePromptEndsTheWaitAtOnce) {
    TempTree tree;
    TreeAtTerminal program(tree, {"/X"});
    ASSERT_TRUE(program.started());
    program.type("q");
    int status = program.waitForEnd(5000);
    ASSERT_NE(status, -1) << program.output();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 129);
    EXPECT_NE(program.output().find(prompt + "\r" + std::string(25, ' ') + "\r"), std::string::npos)
        << program.output();
    EXPECT_EQ(program.localModes() & keyModeBits, keyModeBits);
}

TEST(KeyWait, AnInterruptDuringTheWaitRestoresTheTerminal) {
    struct Case {
        const char* what;
        int signal;        // sent to the program, or 0 to type the interrupt key
        int endedBy;
    } cases[] = {
        {"SIGINT", SIGINT, SIGINT},
        {"SIGTERM", SIGTERM, SIGTERM},
        {"SIGHUP", SIGHUP, SIGHUP},
        {"Ctrl-C typed", 0, SIGINT},
    };
    for (const Case& c : cases) {
        TempTree tree;
        TreeAtTerminal program(tree, {"/X"});
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.readUntil(prompt, 5000)) << program.output();
        EXPECT_EQ(program.waitForEnd(300), -1) << c.what;
        EXPECT_EQ(program.localModes() & keyModeBits, 0u) << c.what;
        if (c.signal)
            kill(program.pid(), c.signal);
        else
            program.type("\x03");
        int status = program.waitForEnd(5000);
        ASSERT_NE(status, -1) << c.what;
        EXPECT_TRUE(WIFSIGNALED(status)) << c.what;
        if (WIFSIGNALED(status)) EXPECT_EQ(WTERMSIG(status), c.endedBy) << c.what;
        EXPECT_EQ(program.localModes() & keyModeBits, keyModeBits) << c.what;
    }
}

// At a terminal, a prompt that goes into a file or a pipe is seen by nobody:
// the run goes on as if a key had been pressed, writes neither the prompt
// nor the bell, only the empty line under the message, and leaves the
// terminal alone (zav /S > list.txt; an Error of a run whose output a script
// reads).
TEST(KeyWait, AtATerminalNothingIsAwaitedWhileStandardOutputGoesElsewhere) {
    for (bool intoPipe : {false, true}) {
        for (const char* args : {"/X", "/S"}) {
            SCOPED_TRACE(std::string(args) + (intoPipe ? " | reader" : " > file"));
            TempTree tree;
            int ends[2] = {-1, -1};
            if (intoPipe) {
                ASSERT_EQ(pipe(ends), 0);
            } else {
                ends[1] = open(tree.path("list.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                ASSERT_GE(ends[1], 0);
            }
            TreeAtTerminal program(tree, {args}, ends[1]);
            close(ends[1]);
            ASSERT_TRUE(program.started());
            std::string out;
            int status = -1;
            for (int waited = 0; status == -1 && waited < 5000; waited += 100) {
                status = program.waitForEnd(100);
                if (!intoPipe) continue;
                char buffer[4096];
                struct pollfd p = {ends[0], POLLIN, 0};
                while (poll(&p, 1, 0) > 0) {
                    ssize_t n = read(ends[0], buffer, sizeof buffer);
                    if (n <= 0) break;
                    out.append(buffer, static_cast<size_t>(n));
                }
            }
            if (intoPipe) close(ends[0]);
            if (!intoPipe) out = readFile(tree.path("list.txt"));
            ASSERT_NE(status, -1) << "it waited for a key: " << out;
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), args[1] == 'X' ? 129 : 0);
            EXPECT_NE(out.find(args[1] == 'X' ? "\"X\"\n\n" : "\n\nError file: "), std::string::npos) << out;
            EXPECT_EQ(out.find(prompt), std::string::npos) << out;
            EXPECT_EQ(out.find('\a'), std::string::npos) << out;
            EXPECT_EQ(program.output().find(prompt), std::string::npos) << "the terminal got the prompt";
            EXPECT_EQ(program.localModes() & keyModeBits, keyModeBits);
        }
    }
}

TEST(KeyWait, WithoutATerminalNothingIsAwaited) {
    TempTree tree;
    zavtest::Run spec;
    spec.args = {"/X"};
    spec.drives = {{'C', tree.root()}};
    auto start = std::chrono::steady_clock::now();
    zavtest::Result result = zavtest::run(spec);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(result.exitCode, 129);
    EXPECT_EQ(result.out.find("ZAV Error:  Unrecognized command switch \"X\"\n\nZAV Error:  "), 0u) << result.out;
    EXPECT_EQ(result.out.find(prompt), std::string::npos) << result.out;
}

}  // namespace
}  // namespace zavtest
