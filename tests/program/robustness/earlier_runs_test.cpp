// Nothing of an earlier run reaches a later one: the error file the command
// writes is a new file every run, so that a program an earlier run left
// writing (a compiler's back end that outlived a killed run) writes into a
// file nobody reads, and every run reads what its own command wrote, however
// closely the runs follow each other; and the macros of an earlier run are
// gone before the command runs, so that no run ended early leaves them beside
// its own error file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <thread>

#include "support/fake_programs.h"
#include "support/lines.h"
#include "support/run.h"
#include "support/temp_tree.h"
#include "support/wait_until.h"

namespace {

using zavtest::Result;
using zavtest::waitUntil;

const std::string marker = "\xFF";
const std::string pasEcho = "tpc /q    C:\\WORK\\PROG.PAS   >E:ERRORS.LST\n\n";
const std::string qmacTail = "QMAC E:ERRORS.MAC E:$ZAV$.TMP B N\n\n\nZAV:  Macro file created for QEdit\n";

std::string annotated(const std::string& line) { return line + std::string(80 - line.size(), ' ') + marker + "1"; }

class EarlierRuns : public ::testing::Test {
protected:
    void SetUp() override {
        tree.makeDirectory("e");
        tree.write("work/prog.pas", "program prog; begin end.\n");
        zavtest::writeProgram(tree, "QMAC", zavtest::buildsMacroFile());
    }

    zavtest::Run spec() const {
        zavtest::Run spec;
        spec.args = {"/P-", "prog.pas"};
        spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
        spec.env = {{"PATH", zavtest::programPath(tree)}};
        spec.cwd = tree.path("work");
        spec.deadlineSeconds = 120;
        return spec;
    }

    // Runs the program in a session of its own, whose number (the program's
    // process id) the compiler writes into "started"; without a terminal the
    // compiler runs in a process group of its own, whose number it writes
    // into "group".
    zavtest::Run inGroupOfItsOwn() const {
        zavtest::Run run = spec();
        run.program = "/usr/bin/setsid";
        run.args.insert(run.args.begin(), zavtest::zavBinary());
        return run;
    }
    std::string notesGroup() const {
        return "cut -d' ' -f5 /proc/$$/stat > '" + tree.path("group") + "'\n"
               "cut -d' ' -f6 /proc/$$/stat > '" + tree.path("started") + "'\n";
    }
    pid_t startedProgram() const {
        pid_t group = 0;
        if (!waitUntil([&] {
                std::istringstream(tree.read("started")) >> group;
                return group > 0;
            }))
            ADD_FAILURE() << "the compiler never started";
        return group;
    }
    bool exists(const std::string& relative) const { return tree.exists(relative); }

    zavtest::TempTree tree;
};

// The back end closes what it inherited but its standard output, as a program
// started with Python's subprocess does, so that the lock of the killed run
// goes with the front end; its late line arrives while the next run compiles.
TEST_F(EarlierRuns, ALateWriterOfAKilledRunWritesIntoAFileNobodyReads) {
    if (!zavtest::fileExists("/usr/bin/setsid")) GTEST_SKIP() << "needs setsid";
    const std::string backEnd = "( exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- </dev/null 2>/dev/null\n"
                                "  : > '" + tree.path("detached") + "'\n"
                                "  while [ ! -e '" + tree.path("release") + "' ]; do sleep 0.02; done\n"
                                "  echo 'PROG.PAS(99): Error 9: a late line of the killed run'\n"
                                "  : > '" + tree.path("written") + "' ) &\n";
    zavtest::writeProgram(tree, "tpc", backEnd + "echo $$ > '" + tree.path("front") + "'\n" + notesGroup() +
                                           "exec sleep 60\n");
    Result killed;
    std::thread first([&] { killed = zavtest::run(inGroupOfItsOwn()); });
    pid_t program = startedProgram();
    ASSERT_TRUE(waitUntil([&] { return exists("detached") && exists("front"); }));
    pid_t front = 0;
    std::istringstream(tree.read("front")) >> front;
    ASSERT_GT(program, 0);
    ASSERT_GT(front, 0);
    EXPECT_EQ(::kill(program, SIGKILL), 0);
    EXPECT_EQ(::kill(front, SIGKILL), 0);
    // The killed run's lock goes with the last of its processes, which a
    // busy machine lets end a little after the signal.
    ASSERT_TRUE(waitUntil([&] {
        int fd = ::open(tree.path("e/.zav-lock").c_str(), O_RDONLY | O_CLOEXEC);
        bool free = fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) ::close(fd);
        return free;
    }));

    // The next run's compiler lets the late line come, and waits for it.
    zavtest::writeProgram(tree, "tpc", zavtest::prints("PROG.PAS(3): Error 3: of the next run") + ": > '" +
                                           tree.path("release") + "'\n"
                                           "n=0; while [ ! -e '" + tree.path("written") +
                                           "' ] && [ $n -lt 3000 ]; do sleep 0.02; n=$((n+1)); done\n");
    Result next = zavtest::run(spec());
    first.join();
    EXPECT_TRUE(exists("written")) << "the late line never came";
    EXPECT_EQ(next.out, pasEcho + qmacTail);
    EXPECT_EQ(next.exitCode, 1);
    EXPECT_EQ(tree.read("e/ERRORS.LST"), zavtest::lines({"", annotated("PROG.PAS(" + marker + "3): Error 3: of the next run")}));
    const std::string macros = tree.read("e/ERRORS.MAC");
    EXPECT_NE(macros.find("@1 MacroBegin NextWindow BegLine GotoLine \"2\" "), std::string::npos) << macros;
    EXPECT_EQ(macros.find("@2 "), std::string::npos) << macros;
}

// On a file system that keeps times to the second (here the stamps the
// program sees are cut so), runs that follow each other within it, each
// writing as many bytes as the last into an error file that stays as written
// (no copy), each read their own; so in a directory others may search, where
// the file is made ready for the command, as in one nobody else may.
TEST_F(EarlierRuns, RunsWithinOneSecondEachReadTheirOwnErrorFile) {
    zavtest::writeProgram(tree, "tpc",
                          "n=$(cat '" + tree.path("count") + "' 2>/dev/null || echo 0); n=$((n+1))\n"
                          "echo $n > '" + tree.path("count") + "'\n"
                          "echo \"PROG.PAS($n): Error $n\"\n");
    for (mode_t mode : {0700, 0755}) {
        SCOPED_TRACE(mode == 0700 ? "a directory nobody else may search" : "one others may search");
        ::chmod(tree.path("e").c_str(), mode);
        tree.remove("count");
        for (int n = 1; n <= 6; ++n) {
            zavtest::Run run = spec();
            run.args.insert(run.args.begin(), "/W-");
            run.faults = "stat:*:1+:seconds";
            run.faultLog = tree.path("fault.log");
            Result r = zavtest::run(run);
            const std::string row = std::to_string(n);
            EXPECT_EQ(r.out, pasEcho + qmacTail) << "run " << n;
            EXPECT_EQ(r.exitCode, 1) << "run " << n;
            EXPECT_NE(tree.read("e/ERRORS.MAC").find("GotoLine \"" + row + "\""), std::string::npos) << "run " << n;
        }
    }
    EXPECT_NE(tree.read("fault.log"), "") << "the stamps were not cut";
}

// A run killed outright while its compiler runs ends nothing itself: what it
// leaves is an error file of its own compiler, and no macros of an earlier run.
TEST_F(EarlierRuns, ARunKilledDuringTheCompileLeavesNoMacrosOfAnEarlierOne) {
    if (!zavtest::fileExists("/usr/bin/setsid")) GTEST_SKIP() << "needs setsid";
    tree.write("e/ERRORS.LST", "PROG.PAS(3): Error 3: of an earlier run\n");
    tree.write("e/ERRORS.MAC", "macros of an earlier run");
    zavtest::writeProgram(tree, "tpc", zavtest::prints("Compiling PROG.PAS") + notesGroup() + "sleep 60\n");
    Result killed;
    std::thread running([&] { killed = zavtest::run(inGroupOfItsOwn()); });
    pid_t program = startedProgram();
    pid_t compiler = 0;
    std::istringstream(tree.read("group")) >> compiler;
    if (program > 0) EXPECT_EQ(::kill(program, SIGKILL), 0);
    if (compiler > 0) EXPECT_EQ(::kill(-compiler, SIGKILL), 0);
    running.join();
    EXPECT_EQ(killed.exitCode, 128 + SIGKILL);
    EXPECT_EQ(tree.read("e/ERRORS.LST"), "Compiling PROG.PAS\n");
    EXPECT_TRUE(exists("e/ERRORS.MAC"));
    EXPECT_EQ(tree.read("e/ERRORS.MAC"), "");
}

}  // namespace
