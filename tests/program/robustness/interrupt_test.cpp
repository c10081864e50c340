// Interrupted runs of the built program: Ctrl-C (SIGINT to the whole process
// group, as a terminal sends it), SIGQUIT, SIGTERM or SIGHUP (the terminal
// closed) while the compiler or the macro compiler runs. ZAV passes the signal
// on to the child, lets it end, removes what it had half-made, leaves the
// error file as the compiler left it, builds no macros, says so in one line
// and ends with 128 + the signal number. The program runs in a session of its
// own (setsid), without a terminal, and a slow compiler writes a marker,
// holding the session's number (ZAV's process id), before the signal is sent.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/expected_messages.h"
#include "support/fake_programs.h"
#include "support/pty_program.h"
#include "support/run.h"
#include "support/temp_tree.h"
#include "support/wait_until.h"

namespace {

using zavtest::Result;
using zavtest::waitUntil;

const std::string pasEcho = "tpc /q    C:\\WORK\\PROG.PAS   >E:ERRORS.LST\n\n";
const std::string interrupted = "ZAV Error:  Run interrupted\n";
const std::string oldMacros = "an old macro file";

// The line of /proc/PID/status that starts with the field name, without it.
std::string statusField(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0) return line.substr(field.size() + 1);
    return "";
}

// Whether the signal sent to the process has reached it: nothing is pending
// any more, or the process has ended.
bool signalTaken(pid_t pid) {
    std::string state = statusField(pid, "State");
    if (state.find('Z') != std::string::npos || state.empty()) return true;
    return statusField(pid, "SigPnd").find_first_not_of("0\t ") == std::string::npos &&
           statusField(pid, "ShdPnd").find_first_not_of("0\t ") == std::string::npos;
}

// Whether the process has ended: it is gone, or a zombie that nobody reaps.
bool ended(pid_t pid) {
    const std::string state = statusField(pid, "State");
    return state.empty() || state.find('Z') != std::string::npos;
}

class InterruptedRun : public ::testing::Test {
protected:
    void SetUp() override {
        tree.makeDirectory("e");
        tree.write("work/prog.pas", "program prog; begin end.\n");
        tree.write("e/ERRORS.MAC", oldMacros);
        zavtest::writeProgram(tree, "tpc", zavtest::prints("PROG.PAS(3): Error 1"));
        zavtest::writeProgram(tree, "QMAC", zavtest::buildsMacroFile());
    }

    // The lines of a program that runs `before`, writes the marker, waits for
    // the release, then notes whether ZAV was still there to wait for it, and
    // runs `after`.
    std::string slowly(const std::string& before, const std::string& after) const {
        return "ulimit -c 0\n" + before +
               "cut -d' ' -f6 /proc/$$/stat > '" + tree.path("started.tmp") + "'\n"
               "mv '" + tree.path("started.tmp") + "' '" + tree.path("started") + "'\n"
               "n=0\n"
               "while [ ! -e '" + tree.path("release") + "' ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done\n"
               "pgid=$(cat '" + tree.path("started") + "')\n"
               "[ \"$(cut -d' ' -f3 /proc/$pgid/stat)\" != Z ] && echo yes > '" + tree.path("waited") + "'\n" +
               after;
    }

    // Runs ZAV in a session of its own; once the slow child has written its
    // marker, sends the signal to ZAV's process group or to ZAV alone, waits
    // until ZAV has taken it, does what is to be done meanwhile, and releases
    // the child.
    Result runInterrupted(const std::vector<std::string>& args, int signalNumber, bool toGroup,
                          const std::function<void()>& beforeRelease = {}) {
        zavtest::Run spec;
        spec.program = "/usr/bin/setsid";
        spec.args = {zavtest::zavBinary()};
        spec.args.insert(spec.args.end(), args.begin(), args.end());
        spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
        spec.env = {{"PATH", zavtest::programPath(tree)}};
        if (!interpreter.empty()) spec.env["COMSPEC"] = interpreter;
        spec.cwd = tree.path("work");
        spec.deadlineSeconds = 120;
        Result result;
        std::thread running([&] { result = zavtest::run(spec); });
        zavPid = 0;
        bool started = waitUntil([&] {
            std::istringstream(tree.read("started")) >> zavPid;
            return zavPid > 0;
        });
        EXPECT_TRUE(started) << "the child never started";
        if (started) {
            EXPECT_EQ(::kill(toGroup ? -zavPid : zavPid, signalNumber), 0);
            EXPECT_TRUE(waitUntil([&] { return signalTaken(zavPid); }));
            if (beforeRelease) beforeRelease();
        }
        tree.write("release", "");
        running.join();
        return result;
    }

    // Nor are the macros of an earlier run left beside this run's error file.
    void expectNothingHalfMade() const {
        EXPECT_FALSE(tree.exists("e/ERRORS.$$$"));
        EXPECT_FALSE(tree.exists("e/$ZAV$.TMP"));
        EXPECT_TRUE(tree.exists("e/ERRORS.MAC"));
        EXPECT_EQ(tree.read("e/ERRORS.MAC"), "");
    }

    zavtest::TempTree tree;
    pid_t zavPid = 0;         // of the run interrupted last
    std::string interpreter;  // COMSPEC, if set
};

TEST_F(InterruptedRun, WhileTheCompilerRuns) {
    if (!zavtest::fileExists("/usr/bin/setsid")) GTEST_SKIP() << "needs setsid";
    struct Case {
        const char* what;
        int signalNumber;
        bool toGroup;
        int exitCode;
        std::string errorFile;   // as the compiler left it
    } cases[] = {
        {"Ctrl-C", SIGINT, true, 130, "PROG.PAS(3): Error 1: first\n"},
        // ZAV alone is told to stop (by timeout, an editor, a service
        // manager): the compiler is told too, and ZAV waits until it has ended.
        {"SIGTERM", SIGTERM, false, 143, "PROG.PAS(3): Error 1: first\n"},
        {"SIGQUIT", SIGQUIT, false, 131, "PROG.PAS(3): Error 1: first\n"},
        {"SIGHUP", SIGHUP, true, 129, "PROG.PAS(3): Error 1: first\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"started", "release", "waited", "e/ERRORS.LST"}) ::unlink(tree.path(name).c_str());
        zavtest::writeProgram(tree, "tpc",
                              slowly(zavtest::prints("PROG.PAS(3): Error 1: first"),
                                     zavtest::prints("PROG.PAS(4): Error 2: second")));
        Result r = runInterrupted({"/P-", "prog.pas"}, c.signalNumber, c.toGroup);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.out, pasEcho + interrupted);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(tree.read("e/ERRORS.LST"), c.errorFile);
        EXPECT_FALSE(tree.exists("waited")) << "the compiler went on after the signal";
        expectNothingHalfMade();
    }
}

// Ctrl-C while the macro compiler runs: the macro file is not claimed, and its
// source, half read by a macro compiler that did not finish, goes.
TEST_F(InterruptedRun, WhileTheMacroCompilerRuns) {
    if (!zavtest::fileExists("/usr/bin/setsid")) GTEST_SKIP() << "needs setsid";
    zavtest::writeProgram(tree, "QMAC", slowly("", zavtest::buildsMacroFile()));
    Result r = runInterrupted({"/P-", "prog.pas"}, SIGINT, true);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.out, pasEcho + "QMAC E:ERRORS.MAC E:$ZAV$.TMP B N\n\n" + interrupted);
    EXPECT_EQ(r.exitCode, 130);
    // The copy had already taken the error file's place.
    const std::string annotated = "PROG.PAS(\xFF" "3): Error 1";
    EXPECT_EQ(tree.read("e/ERRORS.LST"), "\n" + annotated + std::string(80 - annotated.size(), ' ') + "\xFF" "1\n");
    expectNothingHalfMade();
}

// Once the macro compiler has built the macro file and ended well, the run is
// done: a signal that came after the file was built interrupts nothing. (Here
// the interpreter, and so the macro compiler, ignores the signal that ZAV
// passes on.)
TEST_F(InterruptedRun, ASignalAfterTheMacroFileWasBuilt) {
    if (!zavtest::fileExists("/usr/bin/setsid")) GTEST_SKIP() << "needs setsid";
    zavtest::writeProgram(tree, "QMAC", slowly(zavtest::buildsMacroFile(), ""));
    zavtest::writeProgram(tree, "patient-sh", "trap '' TERM\nexec /bin/sh \"$@\"\n");
    interpreter = tree.path("bin/patient-sh");
    Result r = runInterrupted({"/P-", "prog.pas"}, SIGTERM, false);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.out, pasEcho + "QMAC E:ERRORS.MAC E:$ZAV$.TMP B N\n\n\nZAV:  Macro file created for QEdit\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(tree.read("e/ERRORS.MAC"), oldMacros);
    EXPECT_NE(tree.read("e/ERRORS.MAC").find("@1 MacroBegin"), std::string::npos);
    EXPECT_FALSE(tree.exists("e/$ZAV$.TMP"));
}

// A compiler that outlives its run (ZAV killed, or a compiler that does not
// stop for the signal ZAV passes on, while the interpreter between them does)
// still writes into the error file: the next run waits until it has ended,
// and then has the error file to itself. The first compiler writes its late
// line once the next run waits or its compiler has started, and the next
// run's compiler waits for that line, so that the two would meet in one file.
TEST_F(InterruptedRun, TheNextRunWaitsForACompilerThatOutlivedItsRun) {
    if (!zavtest::fileExists("/usr/bin/setsid")) GTEST_SKIP() << "needs setsid";
    const struct Case {
        const char* what;
        int signalNumber;
        std::string compilerStarts;
    } cases[] = {
        {"ZAV killed", SIGKILL, ""},
        {"a compiler that goes on after SIGTERM", SIGTERM, "trap '' TERM\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"started", "release", "waited", "late-written", "second-started", "next.out"})
            ::unlink(tree.path(name).c_str());
        const std::string late = tree.path("late-written");
        zavtest::writeProgram(tree, "tpc",
                              "if [ -n \"$SECOND\" ]; then\n" + zavtest::prints("PROG.PAS(9): Error of the second run") +
                                  "  : > '" + tree.path("second-started") + "'\n"
                                  "  n=0; while [ ! -e '" + late + "' ] && [ $n -lt 100 ]; do sleep 0.05; n=$((n+1)); done\n"
                                  "  exit 0\n"
                                  "fi\n" +
                                  slowly(c.compilerStarts + zavtest::prints("PROG.PAS(3): Error 1: first"),
                                         zavtest::prints("PROG.PAS(4): Error 2: late") + ": > '" + late + "'\n"));
        zavtest::Run next;
        next.program = "/bin/sh";
        next.args = {"-c", "exec \"$0\" \"$@\" > '" + tree.path("next.out") + "'", zavtest::zavBinary(), "/P-",
                     "prog.pas"};
        next.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
        next.env = {{"PATH", zavtest::programPath(tree)}, {"SECOND", "1"}};
        next.cwd = tree.path("work");
        next.deadlineSeconds = 120;
        Result second;
        std::atomic<bool> secondEnded{false};
        std::thread secondRun;
        Result first = runInterrupted({"/P-", "prog.pas"}, c.signalNumber, false, [&] {
            // The first run has ended, and left its compiler running.
            EXPECT_TRUE(waitUntil([&] { return ended(zavPid); }));
            secondRun = std::thread([&] {
                second = zavtest::run(next);
                secondEnded = true;
            });
            bool waiting = false;
            EXPECT_TRUE(waitUntil([&] {
                waiting = tree.read("next.out").find("Waiting for the lock") != std::string::npos;
                return waiting || tree.exists("second-started") || secondEnded;
            }));
            EXPECT_TRUE(waiting) << "the next run did not wait for the compiler";
        });
        if (secondRun.joinable()) secondRun.join();
        EXPECT_EQ(first.exitCode, 128 + c.signalNumber);
        EXPECT_FALSE(second.timedOut);
        EXPECT_EQ(second.exitCode, 1);
        EXPECT_EQ(tree.read("next.out"), zavtest::waitingForLock(zavtest::canonical(tree.path("e")) + "/.zav-lock",
                                                                 "E:ERRORS.LST", std::to_string(zavPid)) +
                                             pasEcho +
                                             "QMAC E:ERRORS.MAC E:$ZAV$.TMP B N\n\n\nZAV:  Macro file created for QEdit\n");
        const std::string annotated = "PROG.PAS(\xFF" "9): Error of the second run";
        EXPECT_EQ(tree.read("e/ERRORS.LST"), "\n" + annotated + std::string(80 - annotated.size(), ' ') + "\xFF" "1\n");
        EXPECT_FALSE(tree.exists("e/.zav-lock")) << "the lock was left behind";
    }
}

// timeout, an editor or a service manager that ends ZAV alone (or its process
// group, in which the command is not): the command ends with it at once, not
// after the 20 seconds it would take.
TEST_F(InterruptedRun, TimeoutEndsTheCompilerWithTheRun) {
    if (!zavtest::fileExists("/usr/bin/setsid") || !zavtest::fileExists("/usr/bin/timeout"))
        GTEST_SKIP() << "needs setsid and timeout";
    zavtest::writeProgram(tree, "tpc",
                          zavtest::prints("PROG.PAS(3): Error 1: first") + "echo $$ > '" + tree.path("compiler.pid") +
                              "'\nsleep 20 &\necho $! > '" + tree.path("sleep.pid") + "'\nwait\n" +
                              zavtest::prints("PROG.PAS(4): Error 2: late"));
    for (const char* toWhom : {"--foreground", "--kill-after=60"}) {
        SCOPED_TRACE(toWhom);
        tree.write("e/ERRORS.MAC", oldMacros);
        zavtest::Run spec;
        spec.program = "/usr/bin/setsid";
        spec.args = {"/usr/bin/timeout", toWhom, "--preserve-status", "1", zavtest::zavBinary(), "/P-", "prog.pas"};
        spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
        spec.env = {{"PATH", zavtest::programPath(tree)}};
        spec.cwd = tree.path("work");
        spec.deadlineSeconds = 120;
        const auto start = std::chrono::steady_clock::now();
        Result r = zavtest::run(spec);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << "ZAV waited for the compiler";
        EXPECT_EQ(r.out, pasEcho + interrupted);
        EXPECT_EQ(r.exitCode, 128 + SIGTERM);
        EXPECT_EQ(tree.read("e/ERRORS.LST"), "PROG.PAS(3): Error 1: first\n");
        // The signal reaches the command's group as ZAV ends; each of its
        // processes then ends in its own time, which a busy machine may delay.
        for (const char* name : {"compiler.pid", "sleep.pid"}) {
            const pid_t pid = std::stoi(tree.read(name));
            EXPECT_TRUE(waitUntil([&] { return ended(pid); })) << name << " still runs";
        }
        expectNothingHalfMade();
        EXPECT_FALSE(tree.exists("e/.zav-lock"));
    }
}

// At a terminal the command stays in ZAV's process group, as in a shell's
// job: it may read the terminal, and the Ctrl-C typed there reaches it.
TEST_F(InterruptedRun, AtATerminalTheCompilerSharesItsCtrlC) {
    zavtest::writeProgram(tree, "tpc",
                          "read answer\necho \"PROG.PAS(3): Error 1: $answer\"\necho $$ > '" +
                              tree.path("compiler.pid") + "'\n"
                              "n=0; while [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done\n" +
                              zavtest::prints("PROG.PAS(4): Error 2: late"));
    zavtest::PtyProgram program({"/P-", "prog.pas"},
                                {{"ZAV_DRIVES", "C=" + tree.root() + ";E=" + tree.path("e")},
                                 {"PATH", zavtest::programPath(tree)}},
                                tree.path("work"));
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.readUntil("ERRORS.LST\r\n", 5000)) << program.output();
    program.type("typed\n");
    ASSERT_TRUE(waitUntil([&] { return tree.exists("compiler.pid") || program.waitForEnd(0) != -1; }))
        << "the compiler could not read the terminal";
    program.type("\x03");
    int status = program.waitForEnd(20000);
    ASSERT_NE(status, -1) << "Ctrl-C did not end the run";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
    EXPECT_NE(program.output().find("ZAV Error:  Run interrupted\r\n"), std::string::npos) << program.output();
    EXPECT_EQ(tree.read("e/ERRORS.LST"), "PROG.PAS(3): Error 1: typed\n");
    EXPECT_TRUE(waitUntil([&] { return ended(std::stoi(tree.read("compiler.pid"))); }));
    expectNothingHalfMade();
}

// A compiler that the interrupt ended by itself was interrupted by the user
// too. (The template runs it with exec: a shell between the two would end
// with the status 130 instead.)
TEST_F(InterruptedRun, ACompilerEndedByTheInterruptOnItsOwn) {
    tree.write("work/ZAV.DAT", ".PAS exec tpc $F >$O\n");
    zavtest::writeProgram(tree, "tpc", zavtest::prints("PROG.PAS(3): Error 1") + "kill -INT $$\n");
    zavtest::Run spec;
    spec.args = {"/P-", "/R", "prog.pas"};
    spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
    spec.env = {{"PATH", zavtest::programPath(tree)}};
    spec.cwd = tree.path("work");
    Result r = zavtest::run(spec);
    EXPECT_EQ(r.out, "ZAV:  Reading configuration from C:\\WORK\\ZAV.DAT\n"
                     "exec tpc C:\\WORK\\PROG.PAS >E:ERRORS.LST\n\n" + interrupted);
    EXPECT_EQ(r.exitCode, 130);
    EXPECT_EQ(tree.read("e/ERRORS.LST"), "PROG.PAS(3): Error 1\n");
    expectNothingHalfMade();
}

}  // namespace
