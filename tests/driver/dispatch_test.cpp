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

}  // namespace
