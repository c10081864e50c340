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

// Without a line for the extension nothing runs, and the Error lists the
// extensions that have one. A name under which no file was found with any
// extension tried is warned of first, with those extensions: the built-in
// table's, which a configuration file does not change.
TEST_F(SourceFileCompile, WithoutAGuessNoCommandLineMatches) {
    tree.write("WORK/FOO.PAS", "");
    tree.write("WORK/ONLYC.DAT", ".C cc $F\n");
    const std::string builtin = " ASM U C CPP CLN ATG DEF JPI MOD PAS";
    const std::string noMatch = "No matching command line found for extension \"";
    const std::string notFound = "ZAV Warning:  C:\\WORK\\BAR cannot be found with the extensions" + builtin + "\n";
    const std::string reading = "ZAV:  Reading configuration from C:\\WORK\\ONLYC.DAT\n";
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    for (const Case& c : std::vector<Case>{
             {{"/P-", "bar"}, notFound + errorLines(noMatch + "\"; the table has" + builtin, false)},
             {{"/P-", "/RONLYC", "bar"}, notFound + reading + errorLines(noMatch + "\"; the table has C", false)},
             // The guess finds FOO.PAS, for which the file's table has no line.
             {{"/P-", "/RONLYC", "foo"}, reading + errorLines(noMatch + "PAS\"; the table has C", false)},
             {{"/P-", "/G-", "foo"}, errorLines(noMatch + "\"; the table has" + builtin, false)},
             {{"/P-", "foo."}, errorLines(noMatch + "\"; the table has" + builtin, false)},
             {{"/P-", "/3", "foo"}, errorLines(noMatch + "/3\"; the table has" + builtin, false)},
             // A listing guesses as well, but has no line to find.
             {{"/Q-", "/S", "bar"}, ""},
         }) {
        SCOPED_TRACE(c.args[1]);
        auto result = compile(c.args);
        if (c.out.empty()) {
            EXPECT_EQ(result.out.find("ZAV Warning"), std::string::npos) << result.out;
            continue;
        }
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.exitCode, 129);
        EXPECT_FALSE(tree.exists("ran.txt"));
    }
}

TEST_F(SourceFileCompile, AFileOnADriveThatDoesNotExistIsReportedAndNothingRuns) {
    for (std::string file : {"Q:FOO.PAS", "q:\\src\\foo"}) {
        auto result = compile({file});
        std::string shown = file[2] == '\\' ? "Q:\\SRC\\FOO" : "Q:\\FOO.PAS";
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
    const std::string builtin = " ASM U C CPP CLN ATG DEF JPI MOD PAS";
    const std::string nearer =
        "; map a drive nearer to it: ZAV_DRIVES=\"C=" + root + ";E=" + root + "/E;D=" + root + "/WORK\"";
    struct Case {
        std::string file;
        std::string error;   // none: it is compiled
        std::string before = "";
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
        {std::string(70, 'n'), "No matching command line found for extension \"\"; the table has" + builtin,
         "ZAV Warning:  C:\\WORK\\" + std::string(70, 'N') + " cannot be found with the extensions" + builtin + "\n"},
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
        EXPECT_EQ(result.out, c.before + errorLines(c.error, false));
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
