// What ZAV hands the shell and where it writes, through the built program: a
// source file name or an option holding shell syntax reaches the compiler as
// exactly the argument it is, wherever the template puts it, and the shell runs
// nothing else; the default work directory is used only when it is private;
// work files are never written through a link planted in their place, which
// stops the run before anything runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/expected_messages.h"
#include "support/fake_programs.h"
#include "support/run.h"
#include "support/temp_tree.h"

namespace {

using zavtest::canonical;
using zavtest::Result;

// Every file under the tree whose name begins with the text.
std::vector<std::string> filesNamed(const zavtest::TempTree& tree, const std::string& start) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.root()))
        if (entry.path().filename().string().rfind(start, 0) == 0) found.push_back(entry.path().string());
    return found;
}

// The compiler writes each of its arguments followed by a NUL byte.
const char* const recordsArguments = "printf '%s\\0' \"$@\" > \"${0%/*}/../args\"\n";

TEST(ShellSafety, NamesAndOptionsReachTheCompilerAsTheyAreInEveryQuotingPlace) {
    zavtest::TempTree tree;
    tree.makeDirectory("e");
    zavtest::writeProgram(tree, "cc", recordsArguments);
    const std::string dir = "my dir";   // the source lies in a directory with a blank
    const char* const templates[] = {
        "cc $F $1 $2 $3 $4 $5 $6 >$O",
        "cc '$F' '$1' '$2' '$3' '$4' '$5' '$6' >$O",
        "cc \"$F\" \"$1\" \"$2\" \"$3\" \"$4\" \"$5\" \"$6\" >$O",
    };
    // No " < > | in them, which no DOS name may hold (the options may).
    const char* const sources[] = {
        "a;touch${IFS}PW1;b.pas", "$(touch${IFS}PW2).pas", "`touch${IFS}PW3`.pas", "q'uo'te.pas",
        "d$HOME${x}.pas", "(x)&y^z.pas",
    };
    const std::vector<std::string> options = {
        "-D'x'", "-D\"y\"", "-D;id>PWNED4", "-D$(id>PWNED5)", "-D`id>PWNED6`", "-D\\$HOME*",
    };
    for (const char* source : sources) tree.write(dir + "/" + source, "program x; begin end.\n");

    for (const char* templateText : templates) {
        tree.write("ZAV.DAT", std::string(".PAS ") + templateText + "\n..Q off\n");
        for (const char* source : sources) {
            SCOPED_TRACE(std::string(templateText) + " with " + source);
            ::unlink(tree.path("args").c_str());
            zavtest::Run spec;
            spec.args = {"/P-", "/RC:\\ZAV.DAT", source};
            spec.args.insert(spec.args.end(), options.begin(), options.end());
            spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
            spec.env = {{"PATH", zavtest::programPath(tree)}};
            spec.cwd = tree.path(dir);
            Result r = zavtest::run(spec);
            EXPECT_EQ(r.exitCode, 0) << r.out;

            std::string expected = canonical(tree.path(dir)) + "/" + source + '\0';
            for (const std::string& option : options) expected += option + '\0';
            EXPECT_EQ(tree.read("args"), expected);
            EXPECT_TRUE(tree.exists("e/ERRORS.LST")) << "the redirection into the error file was lost";
        }
    }
    EXPECT_EQ(filesNamed(tree, "PW"), std::vector<std::string>{}) << "the shell ran more than the command";
}

// The work drive in a directory whose name is shell syntax: the redirection
// into the error file and the macro compiler's file names still name it.
TEST(ShellSafety, WorkDrivePathsReachTheShellAsData) {
    zavtest::TempTree tree;
    // Any character but the ";" that separates the drives of ZAV_DRIVES.
    const std::string work = "w d&id>PWNED7|$(id>PWNED8)`id>PWNED9`'q\"";
    tree.makeDirectory(work);
    tree.write("src/prog.pas", "");
    zavtest::writeProgram(tree, "tpc", zavtest::prints("PROG.PAS(3,1): Error"));
    zavtest::writeProgram(tree, "QMAC", recordsArguments + zavtest::buildsMacroFile());
    zavtest::Run spec;
    spec.args = {"/P-", "prog.pas"};
    spec.drives = {{'C', tree.root()}, {'E', tree.path(work)}};
    spec.env = {{"PATH", zavtest::programPath(tree)}};
    spec.cwd = tree.path("src");
    Result r = zavtest::run(spec);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    const std::string host = canonical(tree.path(work));
    EXPECT_EQ(tree.read("args"), host + "/ERRORS.MAC" + '\0' + host + "/$ZAV$.TMP" + '\0' + "B" + '\0' + "N" + '\0');
    EXPECT_NE(tree.read(work + "/ERRORS.LST"), "");
    EXPECT_EQ(filesNamed(tree, "PWNED"), std::vector<std::string>{}) << "the shell ran more than the command";
}

// Inside `...`, $( ), ${ } or $'...' the shell reads a value as code, and no
// quoting makes it data: the command does not run, and the Error says why and
// names the variable.
TEST(ShellSafety, AValueWhereTheShellReadsCodeIsNotRunAndTheErrorSaysWhy) {
    zavtest::TempTree tree;
    tree.makeDirectory("e");
    tree.write("prog.pas", "");
    zavtest::writeProgram(tree, "tpc", recordsArguments);
    struct Case {
        const char* command;
        const char* echo;
        char variable;
    } cases[] = {
        {"tpc `basename $F` >$O", "tpc `basename C:\\PROG.PAS` >E:ERRORS.LST", 'F'},
        // A template writes the shell's own "$" as "$$".
        {"tpc $$(echo $1) >$O", "tpc $(echo x;id) >E:ERRORS.LST", '1'},
        {"tpc $${X:-$N} >$O", "tpc ${X:-PROG} >E:ERRORS.LST", 'N'},
        {"tpc $$'$E' >$O", "tpc $'PAS' >E:ERRORS.LST", 'E'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        tree.write("ZAV.DAT", std::string(".PAS ") + c.command + "\n");
        zavtest::Run spec;
        spec.args = {"/P-", "/R", "prog.pas", "x;id"};
        spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
        spec.env = {{"PATH", zavtest::programPath(tree)}};
        spec.cwd = tree.root();
        Result r = zavtest::run(spec);
        // Where the command line has no $1, the parameter is named as it is.
        const std::string unused =
            c.variable == '1' ? "" : "ZAV Warning:  Not passed on (the command line has no $1 ... $9 for them): x;id\n";
        EXPECT_EQ(r.out, "ZAV:  Reading configuration from C:\\ZAV.DAT\n" + unused + c.echo + "\n\n" +
                             zavtest::errorLines(std::string("Command line puts $") + c.variable +
                                                     " inside `...`, $( ), ${ } or $'...', where the shell would "
                                                     "read it as code; not run",
                                                 false));
        EXPECT_EQ(r.exitCode, 129);
        EXPECT_FALSE(tree.exists("args")) << "the compiler ran";
    }
}

// The default drive E: $XDG_RUNTIME_DIR/zav, used only when it is a directory
// of our own that nobody else may write.
class WorkDirectory : public ::testing::Test {
protected:
    zavtest::TempTree tree;

    void SetUp() override {
        tree.makeDirectory("runtime");
        tree.makeDirectory("elsewhere");
        tree.write("work/prog.pas", "program prog; begin end.\n");
        zavtest::writeProgram(tree, "tpc", zavtest::prints("PROG.PAS(3): Error"));
    }
    std::string workDir() const { return tree.path("runtime/zav"); }

    Result compile() const {
        zavtest::Run spec;
        spec.args = {"/P-", "/Q-", "prog.pas"};
        spec.env = {{"XDG_RUNTIME_DIR", tree.path("runtime")}, {"PATH", zavtest::programPath(tree)}};
        spec.cwd = tree.path("work");
        return zavtest::run(spec);
    }

    static std::string refused(const std::string& dir, const std::string& why) {
        return "ZAV Warning:  Work directory \"" + dir + "\" " + why + ", drive E: not available\n";
    }
};

TEST_F(WorkDirectory, APrivateDirectoryReceivesTheErrorFile) {
    Result r = compile();
    EXPECT_EQ(r.out.find("Warning"), std::string::npos) << r.out;
    struct stat info;
    ASSERT_EQ(::lstat(workDir().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(tree.read("runtime/zav/ERRORS.LST"), "PROG.PAS(3): Error\n");
}

TEST_F(WorkDirectory, OneOthersCouldReachIsRefused) {
    struct Case {
        const char* what;
        void (*prepare)(const std::string& dir, const std::string& elsewhere);
        const char* why;
        bool needsRoot;
    } cases[] = {
        {"a symbolic link to a directory of our own",
         [](const std::string& dir, const std::string& elsewhere) {
             ::chmod(elsewhere.c_str(), 0700);
             if (::symlink(elsewhere.c_str(), dir.c_str()) != 0) ADD_FAILURE();
         },
         "is a symbolic link", false},
        {"writable by everybody",
         [](const std::string& dir, const std::string&) {
             ::mkdir(dir.c_str(), 0700);
             ::chmod(dir.c_str(), 0777);
         },
         "is writable by other users", false},
        {"writable by the group",
         [](const std::string& dir, const std::string&) {
             ::mkdir(dir.c_str(), 0700);
             ::chmod(dir.c_str(), 0720);
         },
         "is writable by other users", false},
        {"owned by another user",
         [](const std::string& dir, const std::string&) {
             ::mkdir(dir.c_str(), 0700);
             if (::chown(dir.c_str(), 4321, 4321) != 0) ADD_FAILURE();
         },
         "belongs to another user", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) continue;   // only root can hand a directory to another user
        std::filesystem::remove_all(workDir());
        c.prepare(workDir(), tree.path("elsewhere"));
        Result r = compile();
        EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), refused(workDir(), c.why));
        EXPECT_TRUE(std::filesystem::is_empty(tree.path("elsewhere"))) << "a file went through the link";
        if (!std::filesystem::is_symlink(workDir()))
            EXPECT_TRUE(std::filesystem::is_empty(workDir())) << "the refused directory was written";
    }
}

// Links planted where ZAV creates its work files: what they point at stays as
// it was, or is not created; the run stops before the compiler runs.
TEST(PlantedLinks, WorkFilesAreNotWrittenThroughThem) {
    struct Case {
        const char* what;
        const char* link;
        const char* target;
    } cases[] = {
        {"the error file", "ERRORS.LST", "victim"},
        {"the annotated copy", "ERRORS.$$$", "victim"},
        {"the macro source", "$ZAV$.TMP", "victim"},
        {"the macro file", "ERRORS.MAC", "victim"},
        {"a link to nothing yet", "ERRORS.$$$", "nowhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zavtest::TempTree tree;
        tree.makeDirectory("e");
        tree.write("work/prog.pas", "");
        zavtest::writeProgram(tree, "tpc", zavtest::prints("PROG.PAS(3): Error"));
        zavtest::writeProgram(tree, "QMAC", "exit 0\n");
        tree.write("victim", "precious");
        const std::string link = std::string("e/") + c.link;
        ASSERT_EQ(::symlink(tree.path(c.target).c_str(), tree.path(link).c_str()), 0);

        zavtest::Run spec;
        spec.args = {"/P-", "prog.pas"};
        spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
        spec.env = {{"PATH", zavtest::programPath(tree)}};
        spec.cwd = tree.path("work");
        Result r = zavtest::run(spec);
        EXPECT_EQ(r.out, "ZAV Error:  File \"" + tree.path(link) + "\" of E:" + c.link + " is a symbolic link\n");
        EXPECT_EQ(r.exitCode, 129);
        EXPECT_EQ(tree.read("victim"), "precious");
        EXPECT_FALSE(tree.exists("nowhere"));
        EXPECT_TRUE(std::filesystem::is_symlink(tree.path(link)));
        if (std::string(c.link) != "ERRORS.LST") EXPECT_FALSE(tree.exists("e/ERRORS.LST")) << "the compiler ran";
        EXPECT_EQ(r.err, "");
    }
}

}  // namespace
