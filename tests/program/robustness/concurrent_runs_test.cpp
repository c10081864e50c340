// Runs of the built program at once, as `make -j` or two editor windows start
// them. Runs that share work files take turns, from before the compiler starts
// until the macro compiler has ended, and say so only when they wait; each
// run's error file, copy and macros are then its own. Runs with work files of
// their own do not wait for each other.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/expected_messages.h"
#include "support/fake_programs.h"
#include "support/lines.h"
#include "support/run.h"
#include "support/temp_tree.h"
#include "support/wait_until.h"

namespace {

using zavtest::Result;

constexpr int runCount = 8;
const std::string marker = "\xFF";
const std::string echo = "tpc /q    C:\\WORK\\PROG.PAS   >E:ERRORS.LST\n\n";
const std::string qmacTail = "QMAC E:ERRORS.MAC E:$ZAV$.TMP B N\n\n\nZAV:  Macro file created for QEdit\n";

// Each of `count` threads runs the program once, as the Run that `specOf` gives it says.
template <typename SpecOf>
std::vector<Result> runAtOnce(int count, SpecOf specOf) {
    std::vector<Result> results(static_cast<size_t>(count));
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, i] { results[static_cast<size_t>(i)] = zavtest::run(specOf(i)); });
    for (std::thread& t : threads) t.join();
    return results;
}

std::string annotated(const std::string& line) {
    return line + std::string(80 - line.size(), ' ') + marker + "1";
}

class ConcurrentRuns : public ::testing::Test {
protected:
    void SetUp() override {
        tree.write("work/prog.pas", "program prog; begin end.\n");
        zavtest::writeProgram(tree, "QMAC", zavtest::buildsMacroFile());
    }

    zavtest::Run spec(const std::string& workDir) const {
        zavtest::Run spec;
        spec.args = {"/P-", "prog.pas"};
        spec.drives = {{'C', tree.root()}, {'E', tree.path(workDir)}};
        spec.env = {{"PATH", zavtest::programPath(tree)}};
        spec.cwd = tree.path("work");
        spec.deadlineSeconds = 240;
        return spec;
    }

    std::string lockFile(const std::string& workDir) const { return zavtest::canonical(tree.path(workDir)) + "/.zav-lock"; }

    zavtest::TempTree tree;
};

TEST_F(ConcurrentRuns, RunsSharingTheWorkFilesTakeTurns) {
    tree.makeDirectory("e");
    tree.makeDirectory("out");
    // Each run's console goes to a file of its own, so that the compiler that
    // holds the work files can see another run wait before it writes its
    // second line: the runs cannot but meet.
    zavtest::writeProgram(tree, "tpc",
                          "echo \"PROG.PAS(1): Error in run $$\"\n"
                          "n=0\n"
                          "while ! grep -qs 'Waiting for the lock' '" + tree.path("out") + "'/*; do\n"
                          "  n=$((n+1)); [ $n -gt 1200 ] && break; sleep 0.05\n"
                          "done\n"
                          "echo \"PROG.PAS(2): Error in run $$\"\n");
    std::vector<Result> results = runAtOnce(runCount, [&](int i) {
        zavtest::Run run = spec("e");
        run.program = "/bin/sh";
        run.args.insert(run.args.begin(), {"-c", "exec \"$0\" \"$@\" > '" + tree.path("out/" + std::to_string(i)) + "'",
                                           zavtest::zavBinary()});
        return run;
    });

    const std::string waiting = zavtest::waitingForLock(lockFile("e"), "E:ERRORS.LST", "N");
    int waited = 0;
    for (int i = 0; i < runCount; ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        EXPECT_FALSE(results[static_cast<size_t>(i)].timedOut);
        EXPECT_EQ(results[static_cast<size_t>(i)].exitCode, 1);
        // The run waited for names another one's process.
        const std::string out =
            std::regex_replace(tree.read("out/" + std::to_string(i)), std::regex("\\(process [0-9]+\\)"), "(process N)");
        if (out.rfind(waiting, 0) == 0) {
            ++waited;
            EXPECT_EQ(out, waiting + echo + qmacTail);
        } else {
            EXPECT_EQ(out, echo + qmacTail);
        }
    }
    EXPECT_GE(waited, 1);

    // The error file is one run's output, annotated once.
    const std::string errors = tree.read("e/ERRORS.LST");
    const size_t at = errors.find("run ");
    ASSERT_NE(at, std::string::npos) << errors;
    const std::string pid = errors.substr(at + 4, errors.find_first_not_of("0123456789", at + 4) - at - 4);
    EXPECT_EQ(errors, zavtest::lines({"", annotated("PROG.PAS(" + marker + "1): Error in run " + pid),
                                      annotated("PROG.PAS(" + marker + "2): Error in run " + pid)}));
    const std::vector<std::string> macros = zavtest::splitLines(tree.read("e/ERRORS.MAC"));
    ASSERT_EQ(macros.size(), 8u);   // start-up, next, previous: two lines each; two jumps
    EXPECT_EQ(macros[6].rfind("@1 MacroBegin NextWindow BegLine GotoLine \"2\" ", 0), 0u) << macros[6];
    EXPECT_EQ(macros[7].rfind("@2 MacroBegin NextWindow BegLine GotoLine \"3\" ", 0), 0u) << macros[7];
    EXPECT_FALSE(tree.exists("e/ERRORS.$$$"));
    EXPECT_FALSE(tree.exists("e/$ZAV$.TMP"));
    EXPECT_FALSE(tree.exists("e/.zav-lock")) << "the lock was left behind";
}

// A run that waits says once what for: the lock file, held by the run of that
// process or a compiler it left. Ctrl-C ends the wait and changes nothing:
// the run that holds the lock goes on and finishes its files undisturbed.
TEST_F(ConcurrentRuns, TheWaitSaysWhatItWaitsForAndCtrlCEndsIt) {
    tree.makeDirectory("e");
    const std::string release = tree.path("release");
    zavtest::writeProgram(tree, "tpc", zavtest::prints("PROG.PAS(1): Error") + ": > '" + tree.path("holding") + "'\n"
                          "n=0; while [ ! -e '" + release + "' ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done\n");
    // Each run says its process id, and writes its console into a file.
    auto started = [&](const std::string& name) {
        zavtest::Run run = spec("e");
        run.program = "/bin/sh";
        run.args.insert(run.args.begin(), {"-c", "echo $$ > '" + tree.path(name + ".pid") + "'; exec \"$0\" \"$@\" > '" +
                                                     tree.path(name + ".out") + "'",
                                           zavtest::zavBinary()});
        return run;
    };
    Result held;
    std::thread holding([&] { held = zavtest::run(started("first")); });
    ASSERT_TRUE(zavtest::waitUntil([&] { return tree.exists("holding"); }));
    Result waited;
    std::thread waiting([&] { waited = zavtest::run(started("second")); });
    auto pidOf = [&](const std::string& name) { return std::to_string(std::stoi(tree.read(name + ".pid"))); };
    const std::string line = zavtest::waitingForLock(lockFile("e"), "E:ERRORS.LST", pidOf("first"));
    EXPECT_TRUE(zavtest::waitUntil([&] { return tree.read("second.out") == line; })) << tree.read("second.out");
    ::kill(std::stoi(pidOf("second")), SIGINT);
    waiting.join();
    EXPECT_EQ(waited.exitCode, 130);
    EXPECT_EQ(tree.read("second.out"), line + "ZAV Error:  Run interrupted\n");
    EXPECT_EQ(tree.read("e/ERRORS.LST"), "PROG.PAS(1): Error\n") << "the wait changed the error file";

    tree.write("release", "");
    holding.join();
    EXPECT_EQ(held.exitCode, 1);
    EXPECT_EQ(tree.read("first.out"), echo + qmacTail);
    EXPECT_NE(tree.read("e/ERRORS.MAC").find("@1 MacroBegin"), std::string::npos);
    EXPECT_FALSE(tree.exists("e/.zav-lock"));
}

// A compile command that runs ZAV again on the same work files would wait for
// the run that waits for it, for ever: the inner run is an Error at once. On
// work files of its own it compiles.
TEST_F(ConcurrentRuns, ACompilerThatRunsZavOnTheSameWorkFiles) {
    tree.makeDirectory("e");
    tree.makeDirectory("own");
    const struct Case {
        const char* what;
        std::string drives;   // of the inner run
        int exitCode;
        std::string out;
    } cases[] = {
        {"the same work drive", "C=" + tree.root() + ";E=" + tree.path("e"), 129,
         zavtest::errorLines("The run that started this one holds the lock \"" + lockFile("e") +
                                 "\" of E:ERRORS.LST and waits for this one: give this run work files in another directory",
                             false)},
        {"a work drive of its own", "C=" + tree.root() + ";E=" + tree.path("own"), 1, echo + qmacTail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zavtest::writeProgram(tree, "tpc",
                              "[ -n \"$INNER\" ] && { echo 'PROG.PAS(2): Error inside'; exit 0; }\n"
                              "INNER=1 ZAV_DRIVES='" + c.drives + "' zav /P- prog.pas > '" + tree.path("inner.out") + "'\n"
                              "echo $? > '" + tree.path("inner.status") + "'\n" +
                                  zavtest::prints("PROG.PAS(1): Error"));
        zavtest::Run run = spec("e");
        run.env["PATH"] = std::filesystem::path(zavtest::zavBinary()).parent_path().string() + ":" + run.env["PATH"];
        run.deadlineSeconds = 60;
        Result r = zavtest::run(run);
        EXPECT_FALSE(r.timedOut) << "the inner run waited for the outer one";
        EXPECT_EQ(r.out, echo + qmacTail);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(tree.read("inner.out"), c.out);
        EXPECT_EQ(tree.read("inner.status"), std::to_string(c.exitCode) + "\n");
    }
}

// Another user who may read the work directory cannot hold the runs up: their
// lock is a file that only the user may open, there only while a run holds it.
// (Once it was the directory itself, which that user could lock for good.)
TEST_F(ConcurrentRuns, AnotherUserCannotHoldTheRunsUp) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    if (!zavtest::fileExists("/usr/bin/setpriv") || !zavtest::fileExists("/usr/bin/flock"))
        GTEST_SKIP() << "needs setpriv and flock";
    ::chmod(tree.root().c_str(), 0711);
    tree.makeDirectory("e");
    ::chmod(tree.path("e").c_str(), 0755);
    tree.makeDirectory("flags");
    ::chmod(tree.path("flags").c_str(), 0777);
    zavtest::writeProgram(tree, "tpc", zavtest::prints("PROG.PAS(1): Error"));
    const std::string flags = tree.path("flags");
    zavtest::Run holder;
    holder.program = "/usr/bin/setpriv";
    holder.args = {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/flock", tree.path("e"), "/bin/sh", "-c",
                   "touch '" + flags + "/held'; n=0; while [ ! -e '" + flags + "/release' ] && [ $n -lt 1200 ]; do "
                   "sleep 0.05; n=$((n+1)); done"};
    holder.deadlineSeconds = 120;
    Result held;
    std::thread holding([&] { held = zavtest::run(holder); });
    for (int i = 0; i < 600 && !tree.exists("flags/held"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(tree.exists("flags/held")) << "the other user never held the directory";

    zavtest::Run run = spec("e");
    run.deadlineSeconds = 20;
    Result r = zavtest::run(run);
    tree.write("flags/release", "");
    holding.join();
    EXPECT_FALSE(r.timedOut) << "the run waited for the other user";
    EXPECT_EQ(r.out, echo + qmacTail);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(held.exitCode, 0) << held.err;
}

TEST_F(ConcurrentRuns, RunsWithWorkFilesOfTheirOwnDoNotWait) {
    tree.makeDirectory("met");
    // Every compiler waits until all of them run at once: runs that took turns
    // would never get there.
    zavtest::writeProgram(tree, "tpc",
                          ": > '" + tree.path("met") + "'/$$\n"
                          "n=0\n"
                          "while [ $(ls '" + tree.path("met") + "' | wc -l) -lt " + std::to_string(runCount) + " ]; do\n"
                          "  n=$((n+1)); [ $n -gt 1200 ] && exit 9; sleep 0.05\n"
                          "done\n" +
                              zavtest::prints("PROG.PAS(1): Error"));
    for (int i = 0; i < runCount; ++i) tree.makeDirectory("e" + std::to_string(i));
    std::vector<Result> results = runAtOnce(runCount, [&](int i) { return spec("e" + std::to_string(i)); });
    for (int i = 0; i < runCount; ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        EXPECT_EQ(results[static_cast<size_t>(i)].out, echo + qmacTail);
        EXPECT_EQ(results[static_cast<size_t>(i)].exitCode, 1);
        EXPECT_NE(tree.read("e" + std::to_string(i) + "/ERRORS.MAC"), "");
    }
}

}  // namespace
