// Running a command line for real: what the interpreter and the program it runs
// receive, which starts count as failed, and the signals around the child.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "platform/platform.h"
#include "support/in_process.h"
#include "support/pieced_command.h"

namespace {

using zavtest::Piece;

// Writes each argument on a line of its own into "args" beside the script, and a
// line to standard output.
const char* const recordingCompiler =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"${0%/*}/args\"\n"
    "echo compiled\n";

class CommandRun : public zavtest::InProcessTest {
protected:
    void SetUp() override {
        InProcessTest::SetUp();
        // A COMSPEC from the tester's own surroundings must not choose the interpreter; tests that
        // need one set it themselves.
        env.set("COMSPEC", std::nullopt);
    }

    // A piece marked 0 is command text and is run as written; a piece with another mark is a value
    // put into it. The built command and the record of its insertions describe the same string and
    // must be passed together, since the quoting depends on where each value stands.
    static platform::StartResult runPieces(const std::vector<Piece>& pieces) {
        zavtest::PiecedCommand built = zavtest::pieceTogether(pieces);
        return platform::runInterpreter(built.command, &built.inserted).start;
    }
    // One piece of plain text and no values, so nothing in it is quoted.
    static platform::StartResult runText(const std::string& text) { return runPieces({{0, text}}); }
};

TEST_F(CommandRun, EveryValueArrivesAsOneExactArgument) {
    tree.write("my dir/work/a;b$(x).pas", "");
    tree.write("f", recordingCompiler, true);
    tree.makeDirectory("e");
    mapDrives("C=" + root() + "/my dir;E=" + root() + "/e", "my dir/work");

    // The values stand bare, within double quotes and within single quotes, and each place needs
    // its own quoting. F is a DOS name and arrives as a host path. The empty value 5 directly
    // follows 4 and adds nothing to it. Drive E in the plain text after > becomes a host path too.
    auto result = runPieces({{0, root() + "/f "},
                             {'F', "C:\\WORK\\A;B$(X).PAS"},
                             {0, " "},
                             {'1', "it's;p"},
                             {0, " \""},
                             {'2', "$(>p)\"`>p`\\"},
                             {0, "\" '"},
                             {'3', "'`>p`"},
                             {0, "' "},
                             {'4', "two  words"},
                             {'5', ""},
                             {0, " >E:OUT.LST"}});

    EXPECT_EQ(result, platform::StartResult::Ended);
    EXPECT_EQ(tree.read("args"), root() + "/my dir/work/a;b$(x).pas\n"
                                          "it's;p\n"
                                          "$(>p)\"`>p`\\\n"
                                          "'`>p`\n"
                                          "two  words\n");
    EXPECT_EQ(tree.read("e/OUT.LST"), "compiled\n");
    // The values that hold >p would create p in the current directory if the shell ran them.
    EXPECT_FALSE(tree.exists("my dir/work/p")) << "a value ran as a command";
}

TEST_F(CommandRun, InterpreterGetsDashCAndTheWholeCommand) {
    tree.write("shell", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"${0%/*}/shellargs\"\n", true);
    setenv("COMSPEC", tree.path("shell").c_str(), 1);
    // No 126-character limit: all 127 characters reach the interpreter.
    std::string command = "PROG " + std::string(120, 'x') + " z";
    // 5 characters for the name and blank, 120 for the x and 2 for the end.
    ASSERT_EQ(command.size(), 127u);

    EXPECT_EQ(runText(command), platform::StartResult::Ended);
    // Two lines mean two arguments: the command arrives in one piece, not split at its blanks.
    EXPECT_EQ(tree.read("shellargs"), "-c\n" + command + "\n");
}

TEST_F(CommandRun, OnlyAFailedStartIsAFailure) {
    // The interpreter ran; that its command failed is no concern of the start.
    EXPECT_EQ(runText("exit 127"), platform::StartResult::Ended);
    // The shell itself started and reported the unknown command, so this counts as ended.
    EXPECT_EQ(runText("zav-no-such-compiler 2>/dev/null"), platform::StartResult::Ended);

    setenv("COMSPEC", tree.path("missing").c_str(), 1);
    EXPECT_EQ(runText("exit 0"), platform::StartResult::Failed);

    // Written without the executable flag, so the file exists but cannot be started.
    tree.write("plain", "#!/bin/sh\nexit 0\n");
    setenv("COMSPEC", tree.path("plain").c_str(), 1);
    EXPECT_EQ(runText("exit 0"), platform::StartResult::Failed);

    setenv("COMSPEC", "", 1);
    EXPECT_EQ(runText("exit 0"), platform::StartResult::Ended) << "an empty COMSPEC means /bin/sh";

    unsetenv("COMSPEC");
    // Between backquotes the shell reads the text a second time, so no quoting is relied on and
    // the command is refused before it starts.
    EXPECT_EQ(runPieces({{0, "echo `cat "}, {'1', "x"}, {0, "`"}}), platform::StartResult::ValueReadAsCode)
        << "a value that cannot be quoted is not run";
}

// The shell sends itself SIGINT: with default handling it dies before it writes.
TEST_F(CommandRun, ChildGetsDefaultInterruptAndZavKeepsItsOwn) {
    struct sigaction mine {};
    // A real handler, not SIG_IGN: a caught signal goes back to its default when a new program is
    // started, while an ignored one stays ignored. The next test covers that other case.
    mine.sa_handler = [](int) {};
    sigemptyset(&mine.sa_mask);
    struct sigaction before;
    sigaction(SIGINT, &mine, &before);

    std::string survived = tree.path("survived");
    EXPECT_EQ(runText("kill -INT $$; echo > " + survived), platform::StartResult::Ended);
    EXPECT_FALSE(tree.exists("survived"));

    struct sigaction after;
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, mine.sa_handler) << "ZAV's own handling is back";
    // Signal handling belongs to the whole process, so later tests would inherit what is left
    // here.
    sigaction(SIGINT, &before, nullptr);
}

TEST_F(CommandRun, InterruptIgnoredFromTheStartStaysIgnoredInTheChild) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction before;
    sigaction(SIGINT, &ignore, &before);

    std::string survived = tree.path("survived");
    EXPECT_EQ(runText("kill -INT $$; echo > " + survived), platform::StartResult::Ended);
    EXPECT_TRUE(tree.exists("survived")) << "a background job's child must not die of Ctrl-C";
    sigaction(SIGINT, &before, nullptr);
}

}  // namespace
