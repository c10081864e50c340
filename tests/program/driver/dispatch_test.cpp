// The dispatch on the run mode, through the built program: what a start-up
// Error of the platform stops, and what still shows after it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/expected_listing.h"
#include "support/expected_messages.h"
#include "support/expected_usage.h"
#include "support/fake_programs.h"
#include "support/run.h"
#include "support/temp_tree.h"

namespace {

using zavtest::errorLines;
using zavtest::Result;

// Standing on no drive, names given relative to the current directory would
// land in another drive's root: no compile, no /C. The Error comes after the
// switches, so that /P- spares the key wait; the listing and the usage screen
// still show.
TEST(Dispatch, ACurrentDirectoryOnNoDriveIsAnError) {
    zavtest::TempTree tree;
    tree.makeDirectory("e");
    tree.makeDirectory("work");
    zavtest::writeProgram(tree, "tpc", zavtest::notesArguments(tree));
    tree.write("elsewhere/prog.pas", "program prog; begin end.\n");
    tree.write("elsewhere/ZAV.DAT", ".PAS tpc $F >$O\n");
    tree.write("elsewhere/ZAV", zavtest::readFile(zavtest::zavBinary()), true);
    const std::string program = tree.read("elsewhere/ZAV");
    // With the host root as a drive beside the others, every host path is nameable.
    const std::string root = zavtest::canonical(tree.root());
    const std::string error = "Current directory \"" + root + "/elsewhere\" is on no drive; map one: ZAV_DRIVES=\"C=" +
                              root + "/work;E=" + root + "/e;D=/\"";
    auto zav = [&](const std::vector<std::string>& args) {
        zavtest::Run spec;
        spec.args = args;
        spec.drives = {{'C', tree.path("work")}, {'E', tree.path("e")}};
        spec.env = {{"PATH", zavtest::programPath(tree)}};
        spec.cwd = tree.path("elsewhere");
        return zavtest::run(spec);
    };

    Result r = zav({"/P-", "prog.pas"});
    EXPECT_EQ(r.out, errorLines(error, false));
    EXPECT_EQ(r.exitCode, 129);
    EXPECT_FALSE(tree.exists("compiler-args"));

    r = zav({"/P-", "/C"});
    EXPECT_EQ(r.out, errorLines(error, false));
    EXPECT_EQ(r.exitCode, 129);
    EXPECT_EQ(tree.read("elsewhere/ZAV"), program);

    r = zav({"/P-", "/S"});
    EXPECT_EQ(r.out.find(errorLines(error, false) + zavtest::builtinTable()), 0u) << r.out;
    zavtest::HelpValues noPause;
    noPause.pause = false;
    r = zav({"/P-", "/H"});
    EXPECT_EQ(r.out, errorLines(error, false) + zavtest::helpScreen(noPause));
}

// Of /R, /C and /S the last one decides what the run does, and a Warning
// names the one it overrides; /R before /C names the file /C writes in.
TEST(Dispatch, TheLastOfRCAndSDecidesAndTheOneItOverridesIsNamed) {
    zavtest::TempTree tree;
    tree.makeDirectory("e");
    zavtest::writeProgram(tree, "tpc", zavtest::notesArguments(tree));
    tree.write("prog.pas", "program prog; begin end.\n");
    tree.write("MY.DAT", ".PAS tpc -my $F >$O\n..Q OFF\n");
    tree.write("ZAV", zavtest::readFile(zavtest::zavBinary()), true);
    const std::string program = tree.read("ZAV");
    const std::string reading = "ZAV:  Reading configuration from C:\\MY.DAT\n";
    struct Case {
        std::vector<std::string> args;
        std::string out;     // how it begins
        bool compiled;
        bool configured;
    } cases[] = {
        {{"/Rmy", "/S"}, "ZAV Warning:  /R is ignored: /S comes after it\n" + zavtest::listingHead() +
                             "   ASM      tasm $F >$O\n", false, false},
        {{"/S", "/Rmy", "prog.pas"}, "ZAV Warning:  /S is ignored: /R comes after it\n" + reading +
                                         "tpc -my C:\\PROG.PAS >E:ERRORS.LST\n", true, false},
        {{"/CZAV", "/Rmy", "prog.pas"}, "ZAV Warning:  /C is ignored: /R comes after it\n" + reading, true, false},
        {{"/Rmy", "/CZAV"}, reading + "ZAV:  New defaults written to C:\\ZAV\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        tree.remove("compiler-args");
        zavtest::Run spec;
        spec.args = c.args;
        spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
        spec.env = {{"PATH", zavtest::programPath(tree)}};
        spec.cwd = tree.root();
        Result r = zavtest::run(spec);
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(tree.exists("compiler-args"), c.compiled);
        EXPECT_EQ(tree.read("ZAV") != program, c.configured);
        tree.write("ZAV", program, true);
    }
}

}  // namespace
