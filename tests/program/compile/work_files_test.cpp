// Work files that no one else can touch, through the built program: every
// directory that receives one is a real directory of the user that no one else
// may write, every name holds nothing or a plain file of the user with one
// link, and every name is one the editor can read back from the macros.
// Otherwise an Error names the problem and nothing runs: nothing is written
// through what another user planted, and nothing goes into the macros.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pwd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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

// A compile refused before it starts: the work drive's directory in the tree,
// the switches, and the Error.
struct RefusedCompile {
    const char* what;
    std::vector<std::string> switches;
    std::string workDrive;
    std::string out;
};

// A compile of prog.pas with drive C on the tree and E on its directory e;
// the compiler notes that it ran.
class WorkFilePlaces : public ::testing::Test {
protected:
    void SetUp() override {
        tree.makeDirectory("e");
        tree.write("work/prog.pas", "program prog; begin end.\n");
        zavtest::writeProgram(tree, "tpc", zavtest::notesThatItRan(tree) + zavtest::prints("PROG.PAS(3): Error"));
        zavtest::writeProgram(tree, "QMAC", zavtest::buildsMacroFile());
        tree.write("e/ERRORS.MAC", "an old macro file");
        tree.write("victim", "precious");
    }

    Result compile(const std::vector<std::string>& switches, const std::string& workDrive = "e",
                   const std::string& cwd = "work") const {
        zavtest::Run spec;
        spec.args = {"/P-"};
        spec.args.insert(spec.args.end(), switches.begin(), switches.end());
        spec.args.push_back("prog.pas");
        spec.drives = {{'C', tree.root()}, {'E', tree.path(workDrive)}};
        spec.env = {{"PATH", zavtest::programPath(tree)}};
        spec.cwd = tree.path(cwd);
        spec.deadlineSeconds = 30;   // a FIFO must not hold the run
        return zavtest::run(spec);
    }

    void expectRefused(const RefusedCompile& c) const {
        SCOPED_TRACE(c.what);
        Result r = compile(c.switches, c.workDrive);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.exitCode, 129);
        expectNothingDone();
    }

    // Nothing ran and nothing was written.
    void expectNothingDone() const {
        EXPECT_FALSE(tree.exists("compiled")) << "the compiler ran";
        EXPECT_EQ(tree.read("victim"), "precious");
        EXPECT_EQ(tree.read("e/ERRORS.MAC"), "an old macro file");
        EXPECT_FALSE(tree.exists("e/$ZAV$.TMP"));
    }

    static std::string directoryError(const std::string& dir, const std::string& name, const std::string& why) {
        return errorLines("Directory \"" + canonical(dir) + "\" of " + name + " " + why, false);
    }
    static std::string ancestorError(const std::string& dir, const std::string& name, const std::string& why) {
        return errorLines("Directory \"" + canonical(dir) + "\" above " + name + " " + why, false);
    }
    std::string fileError(const std::string& relative, const std::string& name, const std::string& why) const {
        return errorLines("File \"" + tree.path(relative) + "\" of " + name + " " + why, false);
    }

    zavtest::TempTree tree;
};

TEST_F(WorkFilePlaces, ADirectoryThatIsNoPrivatePlaceIsRefused) {
    tree.write("e/NOTADIR", "");
    tree.makeDirectory("e/PUB");
    ::chmod(tree.path("e/PUB").c_str(), 01777);
    tree.makeDirectory("GRP");
    ::chmod(tree.path("GRP").c_str(), 0770);
    tree.makeDirectory("open");
    ::chmod(tree.path("open").c_str(), 0777);
    // Directories of our own that no one else may write, on a way that others
    // could change: in a directory everybody may write, or reached through a
    // link that lies in one.
    tree.makeDirectory("public/mine");
    ::chmod(tree.path("public").c_str(), 0777);
    ::chmod(tree.path("public/mine").c_str(), 0700);
    tree.makeDirectory("e/MINE");
    ASSERT_EQ(::symlink(tree.path("e/MINE").c_str(), tree.path("public/link").c_str()), 0);
    const RefusedCompile cases[] = {
        {"a directory that does not exist", {"/OE:NODIR\\ERR.LST"}, "e",
         errorLines("E:NODIR\\ERR.LST cannot be written: its directory does not exist", false)},
        {"a file where the directory should be", {"/OE:NOTADIR\\ERR.LST"}, "e",
         directoryError(tree.path("e/NOTADIR"), "E:NOTADIR\\ERR.LST", "is not a directory")},
        {"a directory everybody may write, like /tmp", {"/OE:PUB\\ERR.LST"}, "e",
         directoryError(tree.path("e/PUB"), "E:PUB\\ERR.LST", "is writable by other users")},
        {"a directory the group may write", {"/MC:\\GRP\\ERRORS.MAC"}, "e",
         directoryError(tree.path("GRP"), "C:\\GRP\\ERRORS.MAC", "is writable by other users")},
        {"the work drive itself", {}, "open",
         directoryError(tree.path("open"), "E:ERRORS.LST", "is writable by other users")},
        {"a directory of our own in one everybody may write", {}, "public/mine",
         ancestorError(tree.path("public"), "E:ERRORS.LST", "is writable by other users")},
        {"a directory of our own reached through a link others could swap", {"/OC:\\PUBLIC\\LINK\\ERR.LST"}, "e",
         ancestorError(tree.path("public"), "C:\\PUBLIC\\LINK\\ERR.LST", "is writable by other users")},
    };
    for (const RefusedCompile& c : cases) {
        expectRefused(c);
        EXPECT_TRUE(std::filesystem::is_empty(tree.path("open")));
    }
}

TEST_F(WorkFilePlaces, ANameTakenByAnythingButAPlainFileOfOurOwnIsRefused) {
    struct Case {
        const char* what;
        std::string name;   // in e
        void (*plant)(const std::string& path, const std::string& victim);
        std::string why;
        bool needsRoot;
    } cases[] = {
        {"a FIFO at the copy, to read the error file through", "ERRORS.$$$",
         [](const std::string& path, const std::string&) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); },
         "is not a plain file", false},
        {"a directory at the macro source", "$ZAV$.TMP",
         [](const std::string& path, const std::string&) { std::filesystem::create_directory(path); },
         "is not a plain file", false},
        {"a hard link at the error file, to truncate another name", "ERRORS.LST",
         [](const std::string& path, const std::string& victim) { ASSERT_EQ(::link(victim.c_str(), path.c_str()), 0); },
         "has another name (a hard link)", false},
        {"a file of another user at the macro file", "ERRORS.MAC",
         [](const std::string& path, const std::string&) { ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0); },
         "belongs to another user", true},
        // Whoever may write it may hold it open, and write into the run's files later.
        {"a macro file others may write", "ERRORS.MAC",
         [](const std::string& path, const std::string&) { ASSERT_EQ(::chmod(path.c_str(), 0646), 0); },
         "is writable by other users", false},
        {"an error file the group may write", "ERRORS.LST",
         [](const std::string& path, const std::string&) {
             std::ofstream(path) << "old errors";
             ASSERT_EQ(::chmod(path.c_str(), 0620), 0);
         },
         "is writable by other users", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) continue;   // only root can hand a file to another user
        const std::string path = tree.path("e/" + c.name);
        c.plant(path, tree.path("victim"));
        Result r = compile({});
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.out, fileError("e/" + c.name, "E:" + c.name, c.why));
        EXPECT_EQ(r.exitCode, 129);
        EXPECT_FALSE(tree.exists("compiled")) << "the compiler ran";
        EXPECT_EQ(tree.read("victim"), "precious");
        std::filesystem::remove(path);
        tree.write("e/ERRORS.MAC", "an old macro file");
    }
}

// The attack as it happens: the work drive is mapped into a directory another
// user owns or may write (a shared /tmp), and that user, under another uid,
// plants links at the work files' names before the run.
TEST_F(WorkFilePlaces, WhatAnotherUserPlantsIsNeverWrittenThrough) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    if (!zavtest::fileExists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv";
    ::chmod(tree.root().c_str(), 0711);   // the other user may pass through, not look
    tree.makeDirectory("shared");
    ::chmod(tree.path("shared").c_str(), 01777);
    tree.makeDirectory("theirs");
    ASSERT_EQ(::chown(tree.path("theirs").c_str(), 65534, 65534), 0);
    tree.makeDirectory("e/THEIRS");
    ASSERT_EQ(::chown(tree.path("e/THEIRS").c_str(), 65534, 65534), 0);
    auto asOtherUser = [](const std::string& command) {
        const std::string line = "setpriv --reuid=65534 --regid=65534 --clear-groups /bin/sh -c \"" + command + "\"";
        ASSERT_EQ(std::system(line.c_str()), 0) << line;
    };
    const std::string victim = tree.path("victim");
    asOtherUser("ln -s '" + victim + "' '" + tree.path("shared/ERRORS.$$$") + "'");
    asOtherUser("ln -s '" + victim + "' '" + tree.path("theirs/ERRORS.LST") + "'");
    asOtherUser("mkfifo '" + tree.path("e/THEIRS/ERR.LST") + "'");

    // A directory of our own in one of theirs: they could swap it for one of
    // theirs, full of links, between the checks and the compiler's redirection.
    tree.makeDirectory("theirs/mine");
    ::chmod(tree.path("theirs/mine").c_str(), 0700);

    const RefusedCompile cases[] = {
        {"a shared directory", {}, "shared",
         directoryError(tree.path("shared"), "E:ERRORS.LST", "is writable by other users")},
        {"a directory of the other user", {}, "theirs",
         directoryError(tree.path("theirs"), "E:ERRORS.LST", "belongs to another user")},
        {"a directory of the other user on our own drive", {"/OE:THEIRS\\ERR.LST"}, "e",
         directoryError(tree.path("e/THEIRS"), "E:THEIRS\\ERR.LST", "belongs to another user")},
        {"a directory of our own in one of the other user's", {}, "theirs/mine",
         ancestorError(tree.path("theirs"), "E:ERRORS.LST", "belongs to another user")},
    };
    for (const RefusedCompile& c : cases) expectRefused(c);

    // Root's sticky directories, as /tmp, let no one else rename or remove
    // what is ours: a directory of our own in one will do.
    tree.makeDirectory("shared/mine");
    ::chmod(tree.path("shared/mine").c_str(), 0700);
    Result r = compile({}, "shared/mine");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_TRUE(tree.exists("compiled"));
}

// A link on the way to a work file, followed as the system follows it, that
// another user owns where they may remove it (a sticky directory they may
// write: a group's of mode 1775, where the kernel's protection of links in
// sticky directories does not reach) could be swapped, after the checks, for
// one that leads into their own directory. The run is refused, and the Error
// names the link and its owner.
TEST_F(WorkFilePlaces, ALinkAnotherUserCouldReplaceOnTheWayIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    if (!zavtest::fileExists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv";
    ::chmod(tree.root().c_str(), 0711);
    tree.makeDirectory("group/mine");
    ASSERT_EQ(::chown(tree.path("group").c_str(), 0, 65534), 0);
    ASSERT_EQ(::chmod(tree.path("group").c_str(), 01775), 0);
    ::chmod(tree.path("group/mine").c_str(), 0700);
    const std::string mine = tree.path("group/mine");
    const std::string line = "setpriv --reuid=65534 --regid=65534 --clear-groups ln -s '" + mine + "' '" +
                             tree.path("group/THEIRS") + "'";
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
    ASSERT_EQ(::symlink(mine.c_str(), tree.path("group/OURS").c_str()), 0);
    // Theirs too, but where they may not remove it.
    tree.makeDirectory("closed");
    ASSERT_EQ(::symlink(mine.c_str(), tree.path("closed/THEIRS").c_str()), 0);
    ASSERT_EQ(::lchown(tree.path("closed/THEIRS").c_str(), 65534, 65534), 0);

    const struct passwd* other = ::getpwuid(65534);
    const std::string owner = other ? std::string(other->pw_name) + " (uid 65534)" : "uid 65534";
    auto linkError = [&](const std::string& name) {
        return errorLines("Link \"" + canonical(tree.path("group")) + "/THEIRS\" above " + name + " belongs to " +
                              owner + ", who may put another in its place; name the directory it leads to instead",
                          false);
    };
    const RefusedCompile cases[] = {
        {"an error file named through their link", {"/OC:\\GROUP\\THEIRS\\ERR.LST"}, "e",
         linkError("C:\\GROUP\\THEIRS\\ERR.LST")},
        {"the work drive mapped through it", {}, "group/THEIRS", linkError("E:ERRORS.LST")},
    };
    for (const RefusedCompile& c : cases) expectRefused(c);

    // TMP through it, for the names that take its directory.
    zavtest::Run spec;
    spec.args = {"/P-", "/OERR.LST", "prog.pas"};
    spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
    spec.env = {{"PATH", zavtest::programPath(tree)}, {"TMP", tree.path("group/THEIRS")}};
    spec.cwd = tree.path("work");
    Result r = zavtest::run(spec);
    EXPECT_EQ(r.out, linkError("C:\\GROUP\\THEIRS\\ERR.LST"));
    EXPECT_EQ(r.exitCode, 129);
    expectNothingDone();

    for (const char* way : {"C:\\GROUP\\OURS\\ERR.LST", "C:\\CLOSED\\THEIRS\\ERR.LST"}) {
        SCOPED_TRACE(way);
        tree.remove("compiled");
        r = compile({std::string("/O") + way});
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_TRUE(tree.exists("compiled"));
    }
}

// The way to a work directory is walked name by name, each name looked up in
// the directory reached before it, and each directory once a run: what the
// system is asked for a run grows with the depth of the work directory, not
// with its square, as it did when every step named the whole way again (a
// work directory 2,000 levels down took seconds). The names the system looks
// up for the program are counted at two depths.
TEST_F(WorkFilePlaces, TheWayToAWorkDirectoryCostsInProportionToItsDepth) {
    auto namesLookedUp = [&](int depth, long& names) {
        std::string relative = "deep" + std::to_string(depth);
        tree.makeDirectory(relative);
        for (int i = 0; i < depth; ++i) {
            relative += "/d";
            ASSERT_EQ(::mkdir(tree.path(relative).c_str(), i + 1 < depth ? 0755 : 0700), 0) << i;
        }
        zavtest::Run spec;
        spec.args = {"/P-", "prog.pas"};
        spec.drives = {{'C', tree.root()}, {'E', tree.path(relative)}};
        spec.env = {{"PATH", zavtest::programPath(tree)}};
        spec.cwd = tree.path("work");
        spec.pathSteps = tree.path("steps");
        tree.remove("steps");
        Result r = zavtest::run(spec);
        EXPECT_EQ(r.exitCode, 1) << r.out;
        long calls = 0;
        std::istringstream(tree.read("steps")) >> calls >> names;
        EXPECT_GT(calls, 0);
    };
    long shallow = -1;
    long deep = -1;
    namesLookedUp(250, shallow);
    namesLookedUp(1250, deep);
    // A level more costs each call that names a work file one name more, and
    // the walk one: a few dozen, where naming every step's whole way cost
    // thousands at these depths.
    EXPECT_LT((deep - shallow) / 1000, 150) << shallow << " names at 250 levels, " << deep << " at 1250";
}

// The lock that runs sharing the directory take turns under is a file of its
// own there: a work file of that name would be removed with it.
TEST_F(WorkFilePlaces, TheLocksNameIsNoWorkFile) {
    expectRefused({"the lock's name", {"/OE:.ZAV-LOCK"}, "e",
                   fileError("e/.ZAV-LOCK", "E:.ZAV-LOCK", "is the lock of its directory")});
}

// The lock file is opened without following a link and without waiting for a
// writer, and taken only when it is a plain file of the user's with one name:
// anything else in its place is an Error that names it, and nothing runs.
// (Once a FIFO there held every run, and the rest let two runs compile at
// once.) Run as another user than root where the test is root, whom no mode
// keeps out of a file.
TEST_F(WorkFilePlaces, ALockThatIsNoLockOfTheUsersIsRefused) {
    const bool asRoot = ::geteuid() == 0;
    if (asRoot && !zavtest::fileExists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv";
    const std::string lock = tree.path("e/.zav-lock");
    const struct Case {
        const char* what;
        std::string why;
        bool needsRoot;
        void (*plant)(const std::string& lock, const std::string& victim);
    } cases[] = {
        {"a FIFO", "is not a plain file", false,
         [](const std::string& lock, const std::string&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
        {"a directory", "is not a plain file", false,
         [](const std::string& lock, const std::string&) { ASSERT_EQ(::mkdir(lock.c_str(), 0700), 0); }},
        {"a link to another file", "is a symbolic link", false,
         [](const std::string& lock, const std::string& victim) {
             ASSERT_EQ(::symlink(victim.c_str(), lock.c_str()), 0);
         }},
        {"another name of another file", "has another name (a hard link)", false,
         [](const std::string& lock, const std::string& victim) { ASSERT_EQ(::link(victim.c_str(), lock.c_str()), 0); }},
        {"a file nobody may open", "cannot be opened for reading and writing", false,
         [](const std::string& lock, const std::string&) {
             std::ofstream(lock).flush();
             ASSERT_EQ(::chmod(lock.c_str(), 0), 0);
         }},
        {"a file of another user, open to all", "belongs to another user", true,
         [](const std::string& lock, const std::string&) {
             std::ofstream(lock).flush();
             ASSERT_EQ(::chmod(lock.c_str(), 0666), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !asRoot) continue;   // only root can hand a file to another user
        std::filesystem::remove_all(lock);
        c.plant(lock, tree.path("victim"));
        if (asRoot) {
            // The tree is the other user's but for what root planted.
            for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.root()))
                if (entry.path() != lock || !c.needsRoot) ::lchown(entry.path().c_str(), 65534, 65534);
            ::lchown(tree.root().c_str(), 65534, 65534);
        }
        zavtest::Run spec;
        if (asRoot) {
            spec.program = "/usr/bin/setpriv";
            spec.args = {"--reuid=65534", "--regid=65534", "--clear-groups", zavtest::zavBinary()};
        }
        spec.args.insert(spec.args.end(), {"/P-", "prog.pas"});
        spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
        spec.env = {{"PATH", zavtest::programPath(tree)}};
        spec.cwd = tree.path("work");
        spec.deadlineSeconds = 30;   // a FIFO must not hold the run
        Result r = zavtest::run(spec);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.out, errorLines("The lock \"" + canonical(tree.path("e")) + "/.zav-lock\" of E:ERRORS.LST " + c.why +
                                        ": remove it",
                                    false));
        EXPECT_EQ(r.exitCode, 129);
        expectNothingDone();
        EXPECT_FALSE(tree.exists("e/ERRORS.LST"));
    }
}

// Whatever the umask, the work files are the user's alone: the files ZAV
// writes, the error file the compiler's redirection writes and the macro file
// the macro compiler writes; a work file others could read loses that before
// the run. The compiler's own files keep the umask.
TEST_F(WorkFilePlaces, WorkFilesAreTheUsersAloneWhateverTheUmask) {
    zavtest::writeProgram(tree, "tpc", ": > prog.obj\n" + zavtest::prints("PROG.PAS(3): Error"));
    zavtest::writeProgram(tree, "quiet", ": > prog.obj\n");
    tree.write("work/ZAV.DAT", ".PAS quiet >$O\n");
    auto modeOf = [&](const std::string& relative) {
        struct stat info;
        return ::stat(tree.path(relative).c_str(), &info) == 0 ? info.st_mode & 07777 : 07777;
    };
    // Another user, who may pass through to the work directory, finds nothing
    // to write into.
    const bool otherUser = ::geteuid() == 0 && zavtest::fileExists("/usr/bin/setpriv");
    if (otherUser) ::chmod(tree.root().c_str(), 0711);
    ::chmod(tree.path("e").c_str(), 0755);
    struct Case {
        const char* what;
        std::vector<std::string> switches;
        int exitCode;
        mode_t earlier;   // of the work files left from an earlier run; 0: none
    } cases[] = {
        {"errors, the macro file built", {}, 1, 0},
        {"no error, the macro file emptied", {"/R"}, 0, 0},
        {"errors, files of an earlier run that others could read", {"/W-"}, 1, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"e/ERRORS.LST", "e/ERRORS.MAC", "work/prog.obj"}) tree.remove(name);
        if (c.earlier != 0) {
            for (const char* name : {"e/ERRORS.LST", "e/ERRORS.MAC"}) {
                tree.write(name, "from an earlier run");
                ::chmod(tree.path(name).c_str(), c.earlier);
            }
        }
        zavtest::Run spec;
        spec.program = "/bin/sh";
        spec.args = {"-c", "umask 000; exec \"$0\" \"$@\"", zavtest::zavBinary(), "/P-"};
        spec.args.insert(spec.args.end(), c.switches.begin(), c.switches.end());
        spec.args.push_back("prog.pas");
        spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
        spec.env = {{"PATH", zavtest::programPath(tree)}};
        spec.cwd = tree.path("work");
        Result r = zavtest::run(spec);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
        EXPECT_EQ(modeOf("e/ERRORS.LST"), 0600u);
        EXPECT_EQ(modeOf("e/ERRORS.MAC"), 0600u);
        EXPECT_EQ(modeOf("work/prog.obj"), 0666u) << "the compiler's umask was changed";
        if (otherUser) {
            for (const char* name : {"e/ERRORS.LST", "e/ERRORS.MAC"}) {
                const std::string line = "setpriv --reuid=65534 --regid=65534 --clear-groups /bin/sh -c "
                                         "\"echo Dos >> '" + tree.path(name) + "'\" 2>/dev/null";
                EXPECT_NE(std::system(line.c_str()), 0) << name << " could be written by another user";
            }
        }
    }
}

// The macros quote the names they hold for the editor: a name with a " in it
// would end the editor's text early and let the rest run as editor commands.
// A name that is no DOS name is refused before anything runs, shown with its
// control characters as "?".
TEST_F(WorkFilePlaces, ANameTheEditorCannotReadBackIsRefused) {
    const std::string why = " cannot be used: a DOS name holds no \" * ? < > | or control character";
    struct Case {
        const char* what;
        std::string dir;   // the source's directory in the tree
        std::string source;
        std::vector<std::string> switches;
        std::string shown;
    } cases[] = {
        {"a directory that would write editor commands", "x\" Return Dos \"y", "prog.pas", {},
         "C:\\X\" RETURN DOS \"Y\\PROG.PAS"},
        {"a source name with >", "work", "a>b.pas", {}, "C:\\WORK\\A>B.PAS"},
        {"a source name with *", "work", "a*b.pas", {}, "C:\\WORK\\A*B.PAS"},
        {"a directory with an escape character", "a\x1b[2Jb", "prog.pas", {}, "C:\\A?[2JB\\PROG.PAS"},
        {"a directory with a tab", "t\tb", "prog.pas", {}, "C:\\T?B\\PROG.PAS"},
        {"an error file with |", "work", "prog.pas", {"/OE:A|B.LST"}, "E:A|B.LST"},
        {"a macro file with ?", "work", "prog.pas", {"/ME:A?.MAC"}, "E:A?.MAC"},
        {"a macro file with <", "work", "prog.pas", {"/ME:<A>.MAC"}, "E:<A>.MAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.write(c.dir + "/" + c.source, "program x; begin end.\n");
        std::vector<std::string> args = {"/P-"};
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        args.push_back(c.source);
        zavtest::Run spec;
        spec.args = args;
        spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
        spec.env = {{"PATH", zavtest::programPath(tree)}};
        spec.cwd = tree.path(c.dir);
        Result r = zavtest::run(spec);
        EXPECT_EQ(r.out, errorLines(c.shown + why, false));
        EXPECT_EQ(r.exitCode, 129);
        expectNothingDone();
        EXPECT_FALSE(tree.exists("e/ERRORS.LST"));
    }
}

}  // namespace
