// Names that several host entries answer to, differing only in case, through
// the built program. The names inside ZAV are upper-cased, but each stands for
// the entry spelled as the user typed it: in a directory that others may
// write, another user's PROG.PAS beside the user's prog.pas is never
// compiled, nor another user's BUILD.DAT read for /Rbuild.dat (its commands
// would run as the user), nor another user's ZAVCOPY written for /Czavcopy.
// Where none is spelled as typed, the run is refused with an Error that names
// them, and nothing runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/expected_messages.h"
#include "support/fake_programs.h"
#include "support/run.h"
#include "support/temp_tree.h"

namespace {

using zavtest::canonical;
using zavtest::errorLines;
using zavtest::Result;

// Drive C on the tree, E (the work files) on its private e; the compiler
// notes what it was given, in the shared directory where the runs start.
class CaseVariants : public ::testing::Test {
protected:
    void SetUp() override {
        tree.makeDirectory("e");
        ::chmod(tree.path("e").c_str(), 0700);
        tree.makeDirectory("shared");
        zavtest::writeProgram(tree, "tpc", zavtest::notesArguments(tree));
        zavtest::writeProgram(tree, "mine", zavtest::notesThatItRan(tree, "mine-ran"));
        zavtest::writeProgram(tree, "theirs", zavtest::notesThatItRan(tree, "theirs-ran"));
    }

    Result run(const std::vector<std::string>& args) const {
        zavtest::Run spec;
        spec.args = {"/P-", "/Q-"};
        spec.args.insert(spec.args.end(), args.begin(), args.end());
        spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
        spec.env = {{"PATH", zavtest::programPath(tree)}};
        spec.cwd = tree.path("shared");
        return zavtest::run(spec);
    }

    // What another user leaves in the shared directory.
    void asOtherUser(const std::string& command) const {
        const std::string line = "setpriv --reuid=65534 --regid=65534 --clear-groups /bin/sh -c \"" + command + "\"";
        ASSERT_EQ(std::system(line.c_str()), 0) << line;
    }

    zavtest::TempTree tree;
};

TEST_F(CaseVariants, TheEntrySpelledAsTypedWinsOverAnotherUsersOfAnotherCase) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    if (!zavtest::fileExists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv";
    ::chmod(tree.root().c_str(), 0711);
    ::chmod(tree.path("shared").c_str(), 01777);
    tree.write("shared/prog.pas", "program mine; begin end.\n");
    tree.write("shared/build.dat", ".PAS mine >$O\n");
    const std::string shared = tree.path("shared");
    // The other user copies the program from a copy of it that anyone may
    // read: the build tree may lie where only its owner can reach it.
    const std::string forOthers = tree.path("zav-for-others");
    ASSERT_EQ(std::system(("cp '" + zavtest::zavBinary() + "' '" + forOthers + "'").c_str()), 0);
    ::chmod(forOthers.c_str(), 0755);
    asOtherUser("echo theirs > '" + shared + "/PROG.PAS'; printf '.PAS theirs >\\$O\\n' > '" + shared +
                "/BUILD.DAT'; cp '" + forOthers + "' '" + shared + "/ZAVCOPY'");
    const std::string theirCopy = tree.read("shared/ZAVCOPY");
    ASSERT_FALSE(theirCopy.empty());
    ASSERT_EQ(std::system(("cp '" + zavtest::zavBinary() + "' '" + shared + "/zavcopy'").c_str()), 0);

    Result r = run({"prog.pas"});
    EXPECT_EQ(r.out, "tpc /q    C:\\SHARED\\PROG.PAS   >E:ERRORS.LST\n\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(tree.read("compiler-args"), "/q\n" + shared + "/prog.pas\n");

    r = run({"/Rbuild.dat", "prog.pas"});
    EXPECT_EQ(r.out, "ZAV:  Reading configuration from C:\\SHARED\\BUILD.DAT\nmine >E:ERRORS.LST\n\n");
    EXPECT_TRUE(tree.exists("mine-ran"));
    EXPECT_FALSE(tree.exists("theirs-ran")) << "another user's configuration ran as the user";

    r = run({"/Rbuild.dat", "/Czavcopy"});
    EXPECT_EQ(r.out, "ZAV:  Reading configuration from C:\\SHARED\\BUILD.DAT\n"
                     "ZAV:  New defaults written to C:\\SHARED\\ZAVCOPY\n");
    EXPECT_TRUE(tree.read("shared/ZAVCOPY") == theirCopy) << "another user's copy was written";
    EXPECT_FALSE(tree.read("shared/zavcopy") == theirCopy) << "the user's copy was not written";
}

TEST_F(CaseVariants, EntriesNoneSpelledAsTypedAreAnError) {
    const std::string shared = canonical(tree.path("shared"));
    const std::string work = canonical(tree.path("e"));
    auto several = [](const std::string& name, const std::string& what, const std::string& entries,
                      const std::string& directory, const char* none = "neither") {
        return errorLines(name + what + ": it matches " + entries + " in \"" + directory + "\", and " + none +
                              " is spelled so; name the one meant as it is spelled",
                          false);
    };
    for (const char* name : {"shared/PROG.PAS", "shared/prog.pas", "shared/BUILD.DAT", "shared/build.dat",
                             "shared/ONE.PAS", "shared/One.pas", "shared/one.PAS", "e/ERR.LST", "e/err.lst"})
        tree.write(name, ".PAS theirs >$O\n");
    tree.write("shared/word.dat", ".PAS theirs -d E:Classes >$O\n");
    tree.makeDirectory("e/CLASSES");
    tree.makeDirectory("e/classes");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {"the source", {"Prog.pas"}, several("Prog.pas", " cannot be found", "PROG.PAS and prog.pas", shared)},
        {"the source, its extension guessed", {"prog"},
         several("C:\\SHARED\\PROG.PAS", " cannot be found", "PROG.PAS and prog.pas", shared)},
        {"three of them", {"one.pas"},
         several("one.pas", " cannot be found", "ONE.PAS, One.pas and one.PAS", shared, "none")},
        {"the configuration file", {"/RBuild.dat", "x.pas"},
         several("Build.dat", " cannot be found", "BUILD.DAT and build.dat", shared)},
        {"the error file", {"/OE:Err.lst", "ONE.PAS"},
         several("E:Err.lst", " cannot be written", "ERR.LST and err.lst", work)},
        {"a name in the configuration's command line", {"/Rword.dat", "ONE.PAS"},
         "ZAV:  Reading configuration from C:\\SHARED\\WORD.DAT\ntheirs -d E:Classes >E:ERRORS.LST\n\n" +
             several("E:Classes", " in the command line stands for no file", "CLASSES and classes", work)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = run(c.args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.exitCode, 129);
        EXPECT_FALSE(tree.exists("compiler-args"));
        EXPECT_FALSE(tree.exists("theirs-ran"));
    }
}

}  // namespace
