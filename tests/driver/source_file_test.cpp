// FILE as a compile run sees it: the guessed extension picks the compiler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expected_messages.h"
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
            tree.write(std::string("BIN/") + compiler,
                       std::string("#!/bin/sh\nprintf '%s\\n' ") + compiler + " \"$@\" > '" + tree.path("ran.txt") + "'\n",
                       true);
    }

    zavtest::Result compile(const std::vector<std::string>& args) {
        zavtest::Run spec;
        spec.args = args;
        spec.drives = {{'C', tree.root()}, {'E', tree.path("E")}};
        spec.env["PATH"] = tree.path("BIN") + ":/usr/bin:/bin";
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

TEST_F(SourceFileCompile, AnOverlongFileParameterIsCutNotFatal) {
    // The parameter keeps 127 characters and the full name 79; the name is
    // compiled under what is left, here with nothing to match its extension.
    std::string file = std::string(150, 'x') + ".pas";
    auto result = compile({"/P-", file});
    EXPECT_EQ(result.out, errorLines("No matching command line found for extension \"\"", false));
    EXPECT_EQ(result.exitCode, 129);

    std::string fits = std::string(60, 'y') + ".pas";
    tree.write("WORK/" + fits, "");
    result = compile({"/Q-", fits});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(ran(), "tpc\n/q\n" + tree.path("WORK/" + fits) + "\n");
}

}  // namespace
