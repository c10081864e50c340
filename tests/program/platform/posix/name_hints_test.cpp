// Names that lead to no file because their user typed a host path: read as
// DOS names, "/abs/x.dat" lies on the current drive and "../x.dat" stops at
// its root. Through the built program, with a project mapped as drive D: the
// Error says where the host path lies (on no drive, or on which), names the
// drives in force and the mapping that would make it nameable; following it
// works.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/expected_messages.h"
#include "support/fake_programs.h"
#include "support/run.h"
#include "support/temp_tree.h"

namespace zavtest {
namespace {

// The DOS form of a host path below the host root: "\TMP\ZAVTEST-X".
std::string dosPath(std::string path) {
    for (char& c : path) {
        if (c == '/') c = '\\';
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return path;
}

// work/proj (drive D, the current directory) holds the source and a
// configuration whose error file is a host path outside it; work/other lies
// beside it, abs further off.
class NameHints : public ::testing::Test {
protected:
    void SetUp() override {
        tree.makeDirectory("e");
        tree.write("work/proj/src/calc.pas", "program calc; begin end.\n");
        const std::string config = ".PAS tpc $F >$O\n";
        tree.write("work/other/zav.dat", config);
        tree.write("abs/zav.dat", config);
        tree.write("work/proj/zav.dat", config + "..O " + root() + "/abs/errs.lst\n");
        writeProgram(tree, "tpc", notesThatItRan(tree));
    }

    std::string root() const { return canonical(tree.root()); }

    // The project as D and the work files' E; with rootAsC also the host root
    // as C, as the Error proposes.
    Result zav(const std::vector<std::string>& args, bool rootAsC) {
        zavtest::Run spec;
        spec.args = args;
        spec.drives.push_back({'D', root() + "/work/proj"});
        spec.drives.push_back({'E', root() + "/e"});
        if (rootAsC) spec.drives.push_back({'C', "/"});
        spec.env["PATH"] = programPath(tree);
        spec.cwd = root() + "/work/proj";
        return run(spec);
    }

    TempTree tree;
};

TEST_F(NameHints, AHostPathOnNoDriveSaysSoAndHowToMapOne) {
    const std::string advice = "map one: ZAV_DRIVES=\"D=" + root() + "/work/proj;E=" + root() + "/e;C=/\"";
    const std::string above = "\"..\" goes above the root of D:, and ";
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"/P-", "/R../other/zav.dat", "src/calc.pas"},
         "../other/zav.dat cannot be found: " + above + root() + "/work/other/zav.dat is on no drive; " + advice},
        {{"/P-", "/R" + root() + "/abs/zav.dat", "src/calc.pas"},
         root() + "/abs/zav.dat cannot be found: it is on no drive; " + advice},
        // FILE: nothing is run on a name that cannot be the file meant.
        {{"/P-", "../other/calc.pas"},
         "../other/calc.pas cannot be found: " + above + root() + "/work/other/calc.pas is on no drive; " + advice},
        {{"/P-", "/C../other/zav"},
         "../other/zav cannot be found: " + above + root() + "/work/other/zav is on no drive; " + advice},
        // A work file, found missing before anything runs.
        {{"/P-", "/Rzav.dat", "src/calc.pas"},
         root() + "/abs/errs.lst cannot be written: it is on no drive; " + advice},
        {{"/P-", "/O../nodir/errs.lst", "src/calc.pas"},
         "../nodir/errs.lst cannot be written: " + above + root() + "/work/nodir/errs.lst is on no drive; " + advice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        Result r = zav(c.args, false);
        size_t at = r.out.find("ZAV Error:  ");
        ASSERT_NE(at, std::string::npos) << r.out;
        std::string shown = r.out.substr(at, r.out.find('\n', at) + 1 - at);
        EXPECT_EQ(shown, errorLines(c.error, false));
        EXPECT_EQ(r.exitCode, 129);
        EXPECT_FALSE(tree.exists("compiled"));
    }
}

// With the host root mapped beside the project, as that Error proposes and
// README recommends, every host path has a DOS name: the Error gives it, and
// it works.
TEST_F(NameHints, AHostPathOnAnotherDriveIsGivenItsName) {
    const std::string other = "C:" + dosPath(root()) + "\\WORK\\OTHER\\ZAV.DAT";
    const std::string abs = "C:" + dosPath(root()) + "\\ABS\\ZAV.DAT";
    struct Case {
        std::string name;
        std::string error;
    } cases[] = {
        {"../other/zav.dat",
         "../other/zav.dat cannot be found: \"..\" goes above the root of D:; " + root() + "/work/other/zav.dat is " + other},
        {root() + "/abs/zav.dat", root() + "/abs/zav.dat cannot be found: it names D:" + dosPath(root()) +
                                      "\\ABS\\ZAV.DAT; the host path " + root() + "/abs/zav.dat is " + abs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = zav({"/P-", "/R" + c.name, "src/calc.pas"}, true);
        EXPECT_EQ(r.out, errorLines(c.error, false));
        EXPECT_EQ(r.exitCode, 129);
    }
    for (const std::string& name : {other, abs}) {
        ::unlink(tree.path("compiled").c_str());
        Result r = zav({"/P-", "/R" + name, "src/calc.pas"}, true);
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_TRUE(tree.exists("compiled")) << name;
    }
    // A name whose host directory is not there either is told no more than that.
    Result r = zav({"/P-", "/R" + root() + "/nowhere/zav.dat", "src/calc.pas"}, true);
    EXPECT_EQ(r.out, errorLines(root() + "/nowhere/zav.dat cannot be found", false));
}

}  // namespace
}  // namespace zavtest
