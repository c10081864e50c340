// FILE as a compile run sees it: the guessed extension picks the compiler.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/expected_messages.h"
#include "support/fake_programs.h"
#include "support/run.h"
#include "support/temp_tree.h"

namespace {

using zavtest::errorLines;
using zavtest::TempTree;

// Drive C on the tree, drive E (the built-in work files) on its E directory,
// and fake compilers on PATH that note the arguments they were given.
class SourceFileCompile : public ::testing::Test {
protected:
    void SetUp() override {
        tree.makeDirectory("WORK");
        tree.makeDirectory("E");
        for (const char* compiler : {"tasm", "tpc", "bcc"})
            zavtest::writeProgram(tree, compiler, zavtest::notesNameAndArguments(tree, "ran.txt"));
    }

    zavtest::Result compile(const std::vector<std::string>& args) {
        zavtest::Run spec;
        spec.args = args;
        spec.drives = {{'C', tree.root()}, {'E', tree.path("E")}};
        spec.env["PATH"] = zavtest::programPath(tree);
        spec.cwd = tree.path("WORK");
        return zavtest::run(spec);
    }

    // What the fake compiler was run with, one argument a line.
    std::string ran() const { return tree.read("ran.txt"); }

    TempTree tree;
};

TEST_F(SourceFileCompile, TheFirstExtensionInTableOrderThatExistsIsTaken) {
    tree.write("WORK/FOO.ASM", "");
    tree.write("WORK/FOO.PAS", "");
    auto result = compile({"/Q-", "foo"});
    EXPECT_EQ(result.out, "tasm C:\\WORK\\FOO.ASM >E:ERRORS.LST\n\n");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(ran(), "tasm\n" + tree.path("WORK/FOO.ASM") + "\n");
}

TEST_F(SourceFileCompile, AGuessFindsTheFileWhateverItsCaseOnTheHost) {
    tree.write("WORK/prog.pas", "");
    auto result = compile({"/Q-", "PROG"});
    EXPECT_EQ(result.out, "tpc /q    C:\\WORK\\PROG.PAS   >E:ERRORS.LST\n\n");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(ran(), "tpc\n/q\n" + tree.path("WORK/prog.pas") + "\n");
}

TEST_F(SourceFileCompile, WithoutAGuessNoCommandLineMatches) {
    tree.write("WORK/FOO.PAS", "");
    struct Case {
        std::vector<std::string> args;
        std::string extension;
    };
    for (const Case& c : std::vector<Case>{{{"/P-", "bar"}, ""},
                                           {{"/P-", "/G-", "foo"}, ""},
                                           {{"/P-", "foo."}, ""},
                                           {{"/P-", "/3", "foo"}, "/3"}}) {
        auto result = compile(c.args);
        EXPECT_EQ(result.out, errorLines("No matching command line found for extension \"" + c.extension + "\"", false))
            << c.args.back();
        EXPECT_EQ(result.exitCode, 129);
        EXPECT_FALSE(tree.exists("ran.txt"));
    }
}

TEST_F(SourceFileCompile, AFileOnADriveThatDoesNotExistIsReportedAndNothingRuns) {
    for (std::string file : {"Q:FOO.PAS", "q:\\src\\foo"}) {
        auto result = compile({file});
        std::string shown = file[2] == '\\' ? "Q:\\SRC\\FOO." : "Q:\\FOO.PAS";
        EXPECT_EQ(result.out, errorLines(shown + " cannot be found: there is no drive Q:")) << file;
        EXPECT_EQ(result.exitCode, 129);
        EXPECT_FALSE(tree.exists("ran.txt"));
        EXPECT_FALSE(tree.exists("E/ERRORS.MAC"));
    }
}

// A name cut to the 79 characters of a DOS name would be another file, or
// none: a FILE whose full name does not fit is an Error that shows that full
// name and, where it helps, the drive that would give it a shorter one (the
// current directory); nothing runs. The full name "C:\WORK\" and 71
// characters fits. With the drive it proposes, the file is compiled.
TEST_F(SourceFileCompile, AFileNameLongerThan79CharactersIsAnError) {
    const std::string root = zavtest::canonical(tree.root());
    const std::string tooLong = "Name longer than 79 characters: C:\\WORK\\";
    const std::string nearer =
        "; map a drive nearer to it: ZAV_DRIVES=\"C=" + root + ";E=" + root + "/E;D=" + root + "/WORK\"";
    struct Case {
        std::string file;
        std::string error;   // none: it is compiled
    } cases[] = {
        {std::string(67, 'y') + ".pas", ""},
        {std::string(68, 'y') + ".pas", tooLong + std::string(68, 'Y') + ".PAS" + nearer},
        {"sub/" + std::string(63, 's') + ".pas", ""},
        {"sub/" + std::string(64, 's') + ".pas", tooLong + "SUB\\" + std::string(64, 'S') + ".PAS" + nearer},
        // The parameter itself keeps the 127 characters of a DOS command tail;
        // no drive gives that a name of 79.
        {std::string(150, 'x') + ".pas", tooLong + std::string(127, 'X')},
        // Without an extension the dot that marks it must fit as well; with
        // it the name fits, but no guessed extension does.
        {std::string(70, 'n'), "No matching command line found for extension \"\""},
        {std::string(71, 'n'), tooLong + std::string(71, 'N') + nearer},
    };
    tree.makeDirectory("WORK/sub");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        tree.write("WORK/" + c.file + (c.file.find('.') == std::string::npos ? ".pas" : ""), "");
        ::unlink(tree.path("ran.txt").c_str());
        auto result = compile({"/P-", "/Q-", c.file});
        if (c.error.empty()) {
            EXPECT_EQ(result.exitCode, 0) << result.out;
            EXPECT_EQ(ran(), "tpc\n/q\n" + tree.path("WORK/" + c.file) + "\n");
            continue;
        }
        EXPECT_EQ(result.out, errorLines(c.error, false));
        EXPECT_EQ(result.exitCode, 129);
        EXPECT_FALSE(tree.exists("ran.txt"));
    }

    const std::string file = "sub/" + std::string(64, 's') + ".pas";
    zavtest::Run spec;
    spec.args = {"/P-", "/Q-", file};
    spec.env = {{"PATH", zavtest::programPath(tree)},
                {"ZAV_DRIVES", "C=" + root + ";E=" + root + "/E;D=" + root + "/WORK"}};
    spec.cwd = tree.path("WORK");
    auto result = zavtest::run(spec);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(ran(), "tpc\n/q\n" + tree.path("WORK/" + file) + "\n");
}

}  // namespace
