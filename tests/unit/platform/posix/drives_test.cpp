// Drives over host directories: full-path expansion, DOS names to host paths
// and back, the drive mapping and its Warnings, the private work drive, and the
// program parameters.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/platform.h"
#include "platform/posix/posix.h"
#include "support/in_process.h"

namespace zavtest {
namespace {

// Adds nothing to the base; it gives these tests a suite name of their own.
class DrivesTest : public InProcessTest {};

TEST_F(DrivesTest, ExpandsNamesAgainstTheCurrentDirectory) {
    tree.makeDirectory("Work/Src");
    tree.makeDirectory("other");
    mapDrives("C=" + tree.root() + ";d=" + tree.path("other"), "Work/Src");

    // A bare drive letter means the current directory of that drive, which is the root on D
    // because the program stands on C. Going up stops at the root, so four steps up from two
    // levels deep give C:\UP. A backslash at the end is kept, an unmapped letter such as Q still
    // expands, and bytes above 127 are not upper-cased.
    struct Case {
        const char* name;
        const char* expanded;
    } cases[] = {
        {"prog.pas", "C:\\WORK\\SRC\\PROG.PAS"},
        {"..\\x.c", "C:\\WORK\\X.C"},
        {"\\x.c", "C:\\X.C"},
        {"/a/b.c", "C:\\A\\B.C"},
        {"examples/broken.c", "C:\\WORK\\SRC\\EXAMPLES\\BROKEN.C"},
        {"d:x.c", "D:\\X.C"},
        {"c:", "C:\\WORK\\SRC"},
        {"d:", "D:\\"},
        {"D:\\", "D:\\"},
        {"", "C:\\WORK\\SRC"},
        {".", "C:\\WORK\\SRC"},
        {"..\\..", "C:\\"},
        {"..\\..\\..\\..\\up", "C:\\UP"},
        {"a\\.\\b\\..\\c", "C:\\WORK\\SRC\\A\\C"},
        {"a\\\\b", "C:\\WORK\\SRC\\A\\B"},
        {"C:\\Work\\", "C:\\WORK\\"},
        {"q:\\x", "Q:\\X"},
        {"\xe4\xc4z.c", "C:\\WORK\\SRC\\\xe4\xc4Z.C"},
    };
    for (const Case& c : cases) EXPECT_EQ(expand(c.name), c.expanded) << "name: " << c.name;

    std::string longName(100, 'n');
    std::string full = expand(longName);
    // The directory takes 12 characters, so the full name would have 112; the cut at 79 leaves 67
    // of the 100.
    EXPECT_EQ(full.size(), 79u);
    EXPECT_EQ(full, ("C:\\WORK\\SRC\\" + std::string(100, 'N')).substr(0, 79));
}

TEST_F(DrivesTest, CurrentDriveIsTheLongestHolderOrElseTheFirstNamed) {
    tree.makeDirectory("Work/Src");
    tree.makeDirectory("other");
    // Both drives hold Work/Src. W reaches deeper, so it becomes the current drive, and C then
    // stands at its root.
    mapDrives("C=" + tree.root() + ";W=" + tree.path("Work"), "Work/Src");
    EXPECT_EQ(expand("x"), "W:\\SRC\\X");
    EXPECT_EQ(expand("c:x"), "C:\\X");

    mapDrives("D=" + tree.path("other") + ";C=" + tree.root() + "/", "");
    // The root directory lies in neither mapped directory, which leaves the first drive named, D.
    // The platform is started again after the move so that it sees the new current directory.
    if (chdir("/") != 0) FAIL();
    startPlatform({"zav"});
    EXPECT_EQ(expand("x"), "D:\\X");
}

TEST_F(DrivesTest, TurnsDosNamesIntoHostPaths) {
    // Foo.c and fOO.c differ in case only, and neither is spelled FOO.C. For exact.c both the
    // lower and the upper spelling exist, so either can be named exactly.
    tree.write("Work/Src/Foo.c", "");
    tree.write("Work/Src/fOO.c", "");
    tree.write("Work/Src/exact.c", "");
    tree.write("Work/Src/EXACT.C", "");
    tree.write("bin/zav", "", true);
    tree.write("bin/both", "");
    tree.write("bin/BOTH.EXE", "");
    mapDrives("C=" + tree.root(), "Work/Src");
    std::string r = root();

    // The name is searched as it stands first: BOTH.EXE finds its own entry although both exists
    // too. Only ZAV.EXE, which has no entry, falls back to zav. If neither is there, as with
    // NONE.EXE, the name is kept so that a file can be created under it. An unmapped drive or an
    // undecided spelling gives no path at all.
    struct Case {
        const char* dosName;
        std::string host;
    } cases[] = {
        {"C:\\WORK\\SRC\\FOO.C", "<none>"},                   // several, none spelled so
        {"foo.c", "<none>"},
        {"C:\\WORK\\SRC\\EXACT.C", r + "/Work/Src/EXACT.C"},  // exact spelling wins
        {"C:\\work\\src\\exact.c", r + "/Work/Src/exact.c"},
        {"C:\\Work\\New\\File.Txt", r + "/Work/New/File.Txt"},  // missing keeps its spelling
        {"c:\\work\\new.lst", r + "/Work/new.lst"},
        {"C:\\BIN\\ZAV.EXE", r + "/bin/zav"},                    // executables have no .EXE
        {"C:\\BIN\\BOTH.EXE", r + "/bin/BOTH.EXE"},
        {"C:\\BIN\\NONE.EXE", r + "/bin/NONE.EXE"},
        {"C:\\..\\..\\etc", r + "/etc"},                         // never above the drive
        {"C:\\", r + "/"},
        {"C:\\WORK\\", r + "/Work/"},
        {"D:\\X", "<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(host(c.dosName), c.host) << "name: " << c.dosName;

    // The entries that a name cannot tell apart, and where.
    platform::posix::SeveralEntries several;
    // Succeeds only where the choice is open: more than one entry fits and none is spelled as
    // asked. The lengths 5, 7 and 6 are passed because names need no closing NUL.
    ASSERT_TRUE(platform::posix::severalEntriesOf("foo.c", 5, several));
    EXPECT_EQ(std::string(several.directory), r + "/Work/Src");
    ASSERT_EQ(several.count, 2);
    ASSERT_EQ(several.shown, 2);
    // The names are expected in byte order, F (0x46) before f (0x66), not in whatever order the
    // host lists the directory.
    EXPECT_EQ(std::string(several.names[0]), "Foo.c");
    EXPECT_EQ(std::string(several.names[1]), "fOO.c");
    // One entry is spelled exactly so, which settles the choice; none.c below has no entry to
    // choose from.
    EXPECT_FALSE(platform::posix::severalEntriesOf("exact.c", 7, several));
    EXPECT_FALSE(platform::posix::severalEntriesOf("none.c", 6, several));

    // A NUL inside a name must not cut it short onto another file.
    std::string withNul("C:\\BIN\\ZAV\0X", 12);
    char buffer[platform::posix::hostPathCapacity];
    EXPECT_FALSE(platform::posix::hostPathOf(withNul.data(), static_cast<int>(withNul.size()), buffer, sizeof buffer));
    // Five bytes cannot hold the path. It is refused instead of cut, as a cut path would name
    // another file.
    EXPECT_FALSE(platform::posix::hostPathOf("C:\\BIN\\ZAV", 10, buffer, 5));
    EXPECT_TRUE(platform::driveExists('c'));
    EXPECT_FALSE(platform::driveExists('D'));
}

TEST_F(DrivesTest, CurrentDirectoryKeepsItsHostSpelling) {
    // Two directories differing only in case: the one we stand in is meant.
    tree.makeDirectory("SRC");
    tree.makeDirectory("Src");
    mapDrives("C=" + tree.root(), "Src");
    EXPECT_EQ(expand("a.c"), "C:\\SRC\\A.C");
    // The DOS name C:\SRC\A.C would fit both directories, and SRC even exactly. The current
    // directory decides for Src, also when the name is written out in full as below.
    EXPECT_EQ(host("a.c"), root() + "/Src/a.c");
    EXPECT_EQ(host("C:\\SRC\\B.C"), root() + "/Src/B.C");
}

// The names inside the program are upper-cased, but each stands for the entry
// spelled as it was typed, or as the host gave it; of entries that differ only
// in case, the upper-cased one is no better than any other.
TEST_F(DrivesTest, ANameStandsForTheEntrySpelledAsItWasTyped) {
    for (const char* name : {"Work/prog.c", "Work/PROG.C", "Work/two.c", "Work/TWO.C", "Work/Two.C", "Work/tmp/vv/x",
                             "Work/tmp/VV/x", "Work/sub/a", "Work/SUB/a", "Work/only.c"})
        tree.write(name, "");
    std::string w = root() + "/Work";
    struct Case {
        const char* typed;
        const char* guessed;       // the extension a guess adds to what was typed
        std::string host;          // of the name the program then holds
    } cases[] = {
        {"prog.c", "", w + "/prog.c"},
        {"PROG.C", "", w + "/PROG.C"},
        {"Two.C", "", w + "/Two.C"},
        {"two.c", "", w + "/two.c"},
        {"prog", ".C", "<none>"},  // prog.C, which prog.c and PROG.C both differ from
        {"sub\\a", "", w + "/sub/a"},
        {"ONLY", ".C", w + "/only.c"},   // the one entry of that name, whatever its case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Started anew for each case, so that a spelling typed in one case cannot decide the next:
        // prog.c and PROG.C both become C:\WORK\PROG.C.
        mapDrives("C=" + tree.root(), "Work");
        // The order matters: expanding gives the upper-cased name and also has the typed spelling
        // remembered, and the host path is then found by it. The guessed extension is added
        // afterwards, so the full name prog.C was never typed, and with two entries to choose from
        // there is no answer.
        EXPECT_EQ(host(expand(c.typed) + c.guessed), c.host);
    }

    // What the host gives keeps the host's spelling: TMP names /tmp/vv, not the
    // TMP\VV that its DOS name might read as.
    setenv("TMP", tree.path("Work/tmp/vv").c_str(), 1);
    startPlatform({"zav"});
    // Asking for the variable is what ties this DOS name to the host's spelling, so it has to come
    // before the path is looked up. The second round gives the same DOS name but leads to the
    // other directory.
    EXPECT_EQ(environment("TMP"), "C:\\WORK\\TMP\\VV");
    EXPECT_EQ(host("C:\\WORK\\TMP\\VV\\X"), w + "/tmp/vv/x");
    setenv("TMP", tree.path("Work/tmp/VV").c_str(), 1);
    startPlatform({"zav"});
    EXPECT_EQ(environment("TMP"), "C:\\WORK\\TMP\\VV");
    EXPECT_EQ(host("C:\\WORK\\TMP\\VV\\X"), w + "/tmp/VV/x");
    // And so does every directory on its way.
    tree.makeDirectory("Work/TMP");
    EXPECT_EQ(host("C:\\WORK\\TMP\\NEW.LST"), w + "/tmp/NEW.LST");
}

TEST_F(DrivesTest, GivesHostPathsOfTheEnvironmentAsDosNames) {
    tree.makeDirectory("Work/tmp");
    tree.makeDirectory("bin");
    mapDrives("C=" + tree.root());

    // The slash at the end is dropped in the DOS name.
    setenv("TMP", tree.path("Work/tmp/").c_str(), 1);
    EXPECT_EQ(environment("TMP"), "C:\\WORK\\TMP");
    // A host path that lies in no mapped directory has no DOS name, so the variable reads as
    // empty.
    setenv("TMP", "/nowhere/near", 1);
    EXPECT_EQ(environment("TMP"), "");
    // Already a DOS name: it is passed on as it is, although no drive E is mapped here.
    setenv("TMP", "E:", 1);
    EXPECT_EQ(environment("TMP"), "E:");

    // Piece by piece: bin lies on C, the empty piece means the current directory and becomes a
    // dot, the relative one only gets its slash turned, /nowhere is on no drive and is left out,
    // and the tree itself is the root of C.
    setenv("PATH", (tree.path("bin") + "::rel/dir:/nowhere:" + tree.root()).c_str(), 1);
    EXPECT_EQ(environment("PATH"), "C:\\BIN;.;rel\\dir;C:\\");
    unsetenv("TMP");
    EXPECT_EQ(environment("TMP"), "");
    setenv("TMP", std::string(300, 'x').c_str(), 1);
    // A value of 300 characters is cut to the 255 that a long text holds.
    EXPECT_EQ(environment("TMP").size(), 255u);
}

// A directory that is not there gets the command that makes it: private for
// E, the work drive of the built-in names, quoted where the shell needs it.
TEST_F(DrivesTest, ReportsBadMappingsWhenTheyAreTaken) {
    tree.makeDirectory("Work");
    tree.write("plain", "");
    // The first mapping of C holds and the second is reported. The empty piece between the two
    // semicolons passes without a Warning. G names a plain file, for which no mkdir command can be
    // offered.
    mapDrives("c=" + tree.root() + ";C=" + tree.path("Work") + ";7=/x;Q=" + tree.path("missing") + ";;x=;E=" +
              tree.path("work drive/e") + ";F=~/zav;G=" + tree.path("plain"));
    // Bad mappings are noted at the start but handed over only when asked for.
    EXPECT_TRUE(collectedWarnings().empty());
    collectWarnings();
    const std::string notFound = " not found, drive ignored";
    // The Warnings come in the order of the mappings, which the index 4 further down relies on.
    std::vector<std::string> expected = {
        "Drive C: named twice in ZAV_DRIVES, \"C=" + tree.path("Work") + "\" ignored",
        "Drive mapping \"7=/x\" in ZAV_DRIVES ignored",
        "Directory \"" + tree.path("missing") + "\" of drive Q:" + notFound + "; make it with: mkdir -p " +
            tree.path("missing"),
        "Drive mapping \"x=\" in ZAV_DRIVES ignored",
        "Directory \"" + tree.path("work drive/e") + "\" of drive E:" + notFound +
            "; make it with: mkdir -p -m 700 '" + tree.path("work drive/e") + "'",
        "Directory \"~/zav\" of drive F:" + notFound + "; write $HOME for ~, which the shell does not replace there",
        "Directory \"" + tree.path("plain") + "\" of drive G:" + notFound,
    };
    EXPECT_EQ(collectedWarnings(), expected);
    EXPECT_TRUE(platform::driveExists('C'));
    EXPECT_FALSE(platform::driveExists('Q'));
    EXPECT_FALSE(platform::driveExists('X'));
    EXPECT_EQ(host("C:\\WORK"), root() + "/Work");

    // The command given makes the work drive as the program wants it.
    const std::string& made = expected[4];
    ASSERT_EQ(std::system(made.substr(made.find("mkdir")).c_str()), 0);
    struct stat info;
    ASSERT_EQ(stat(tree.path("work drive/e").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The list only grows, so it is emptied before the next start to show what that start adds.
    collectedWarnings().clear();
    mapDrives("C=" + tree.root() + ";E=" + tree.path("work drive/e"));
    collectWarnings();
    EXPECT_TRUE(collectedWarnings().empty());
    EXPECT_TRUE(platform::driveExists('E'));

    // A new start has only its own Warnings to give.
    collectedWarnings().clear();
    mapDrives("C=" + tree.root() + ";bad");
    collectWarnings();
    EXPECT_EQ(collectedWarnings(), std::vector<std::string>{"Drive mapping \"bad\" in ZAV_DRIVES ignored"});
}

TEST_F(DrivesTest, SplitsTheCommandTailIntoWords) {
    // The arguments are joined into one tail and split again, so their own borders do not count.
    // Blanks, the tab and the control byte 0x01 separate words, and the empty arguments give none:
    // a, b, /x, c and d remain.
    mapDrives("C=/", "", {"zav", "a  b", "/x", "", "c\td\x01", " "});
    EXPECT_EQ(platform::parameterCount(), 5);
    const char* words[] = {"a", "b", "/x", "c", "d"};
    for (int i = 1; i <= 5; ++i) {
        CommandText p;
        platform::parameter(i, p);
        EXPECT_EQ(std::string(p.data(), p.size()), words[i - 1]);
    }
    CommandText beyond;
    // One past the last parameter gives an empty text, not a failure.
    platform::parameter(6, beyond);
    EXPECT_TRUE(beyond.empty());

#if defined(__linux__)
    // Parameter 0 is the running program's own full DOS name.
    char self[PATH_MAX];
    // readlink writes no closing NUL, so the length n is what bounds the loop below.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    std::string dos = "C:";
    for (ssize_t i = 0; i < n; ++i) dos += self[i] == '/' ? '\\' : static_cast<char>(toupper(self[i]));
    CommandText zero;
    platform::parameter(0, zero);
    // The program's own name is cut at 79 characters like any full name, hence the substr for a
    // deeply nested build directory.
    EXPECT_EQ(std::string(zero.data(), zero.size()), dos.substr(0, 79));
    FileName ownHere;
    platform::ownExecutableName(ownHere);
    EXPECT_EQ(std::string(ownHere.data(), ownHere.size()), dos.substr(0, 79));
#endif

    // Outside every drive it has no DOS name.
    mapDrives("C=" + tree.root());
    FileName own;
    platform::ownExecutableName(own);
    EXPECT_TRUE(own.empty());
}

TEST_F(DrivesTest, FindsEntriesUnderTheMask) {
    tree.write("Work/file.txt", "x");
    tree.makeDirectory("Work/sub");
    tree.write("Work/tool", "", true);
    mapDrives("C=" + tree.root(), "Work");
    // A link whose target is missing: the entry is there, but it must count as not found.
    if (symlink("nowhere", tree.path("Work/dangling").c_str()) != 0) FAIL();

    // A directory is found only if the mask admits directories, while a plain file is found even
    // with mask 0. TOOL.EXE finds the host's tool, by the same rule as for paths.
    struct Case {
        const char* name;
        int mask;
        bool found;
    } cases[] = {
        {"FILE.TXT", platform::attrEveryEntry, true},
        {"file.txt", platform::attrFilesOnly, true},
        {"C:\\WORK\\FILE.TXT", 0, true},
        {"SUB", platform::attrEveryEntry, true},
        {"SUB", platform::attrFilesOnly, false},
        {"SUB", platform::attrDirectory, true},
        {"TOOL.EXE", platform::attrFilesOnly, true},
        {"MISSING", platform::attrEveryEntry, false},
        {"DANGLING", platform::attrEveryEntry, false},
        {"D:\\FILE.TXT", platform::attrEveryEntry, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::entryExists(fileName(c.name), c.mask), c.found) << c.name << " mask " << c.mask;
}

// The work drive E of the default mapping must be a directory of our own.
class WorkDriveTest : public InProcessTest {
protected:
    // Without ZAV_DRIVES the built-in mapping applies, and XDG_RUNTIME_DIR moves its work
    // directory into the tree, away from the tester's real one. Whatever the test wants to find at
    // workDir must be in place before this call, since the directory is checked or made at the
    // start.
    void startDefault() {
        unsetenv("ZAV_DRIVES");
        setenv("XDG_RUNTIME_DIR", tree.root().c_str(), 1);
        startPlatform({"zav"});
        collectWarnings();
    }
    std::string workDir() const { return tree.path("zav"); }
};

TEST_F(WorkDriveTest, CreatesAPrivateDirectory) {
    startDefault();
    EXPECT_TRUE(collectedWarnings().empty());
    struct stat info;
    // lstat looks at the entry itself; stat would follow a link and report the directory behind
    // it.
    ASSERT_EQ(lstat(workDir().c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(platform::driveExists('E'));
    EXPECT_TRUE(platform::driveExists('C'));
    EXPECT_FALSE(platform::driveExists('D'));
    // The tree may itself be reached through a link, so the expected path is brought into its
    // canonical form first.
    EXPECT_EQ(host("E:ERRORS.LST"), canonical(workDir()) + "/ERRORS.LST");
    EXPECT_EQ(host("C:\\ETC"), "/etc");
}

TEST_F(WorkDriveTest, RefusesADirectoryOthersCouldReach) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; directory and
        // root are passed in instead.
        void (*prepare)(const std::string& dir, const std::string& root);
        const char* why;
    } cases[] = {
        {"symlink",
         [](const std::string& dir, const std::string& root) {
             // The directory behind the link is private and our own, so the link alone is the
             // reason to refuse it.
             mkdir((root + "/real").c_str(), 0700);
             if (symlink((root + "/real").c_str(), dir.c_str()) != 0) ADD_FAILURE();
         },
         "is a symbolic link"},
        {"open to all",
         [](const std::string& dir, const std::string&) {
             mkdir(dir.c_str(), 0700);
             // mkdir lets the umask take bits away, chmod does not; the open mode is therefore set
             // in a second step.
             chmod(dir.c_str(), 0777);
         },
         "is writable by other users"},
        {"group writable",
         [](const std::string& dir, const std::string&) {
             mkdir(dir.c_str(), 0700);
             chmod(dir.c_str(), 0770);
         },
         "is writable by other users"},
        {"plain file",
         [](const std::string& dir, const std::string&) {
             FILE* f = fopen(dir.c_str(), "w");
             if (f) fclose(f);
         },
         "is not a directory"},
    };
    for (const Case& c : cases) {
        std::string dir = workDir();
        // Removing a link leaves its target, so the directory real is named as well. Each case
        // then starts with neither present.
        std::string cleanup = "rm -rf '" + dir + "' '" + tree.path("real") + "'";
        if (system(cleanup.c_str()) != 0) ADD_FAILURE();
        c.prepare(dir, tree.root());
        // Emptied so that the comparison below sees the Warnings of this case alone.
        collectedWarnings().clear();
        startDefault();
        EXPECT_FALSE(platform::driveExists('E')) << c.what;
        // A refused work directory costs drive E only; the rest of the mapping stays in use.
        EXPECT_TRUE(platform::driveExists('C')) << c.what;
        std::vector<std::string> expected = {"Work directory \"" + dir + "\" " + c.why + ", drive E: not available"};
        EXPECT_EQ(collectedWarnings(), expected) << c.what;
        // With the drive gone, a name on it has no host path, so no work file can end up in the
        // refused directory.
        EXPECT_EQ(host("E:ERRORS.LST"), "<none>") << c.what;
    }
}

TEST_F(WorkDriveTest, RefusesADirectoryOfAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "handing a directory to another user needs root";
    // The mode is the private one the program asks for, which leaves the owner as the only thing
    // wrong with the directory.
    mkdir(workDir().c_str(), 0700);
    ASSERT_EQ(chown(workDir().c_str(), 4321, 4321), 0);
    startDefault();
    EXPECT_FALSE(platform::driveExists('E'));
    std::vector<std::string> expected = {"Work directory \"" + workDir() + "\" belongs to another user, drive E: not available"};
    EXPECT_EQ(collectedWarnings(), expected);
}

}  // namespace
}  // namespace zavtest
