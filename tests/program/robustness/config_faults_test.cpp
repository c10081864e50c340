// Failing file operations while a configuration file is read (/R, /C) and while
// /C writes the block into an executable, injected into the built program by
// the fault library: each gives the Errors of its failure table, stops the run,
// and leaves the executable as it was unless the write itself went wrong.
#include <gtest/gtest.h>

#include <string>

#include "core/config_block.h"
#include "support/fake_programs.h"
#include "support/patched_image.h"
#include "support/run.h"
#include "support/temp_tree.h"

namespace {

using zavtest::Result;

const std::string error = "ZAV Error:  ";

// Each test lays out files under `tree`, which stands for drive C, runs the built program with a
// fault and compares the whole output, the exit code and the files left behind. A case counts only
// if the fault log has an entry: without that check, a fault that matched no operation would go
// unnoticed wherever the files are expected to stay as they were.
class ConfigFaults : public ::testing::Test {
protected:
    zavtest::TempTree tree;

    // `faults` holds comma-separated entries of operation, file, count and outcome:
    // "read:MY.DAT:2:EIO" fails the second read of MY.DAT, and a count such as "2+" strikes from
    // the second one on. `cwd` is relative to the tree; when empty the run starts in the root, so
    // the messages name files as C:\T.BIN.
    Result zav(const std::vector<std::string>& args, const std::string& faults, const std::string& cwd = "") {
        zavtest::Run spec;
        spec.args = args;
        tree.makeDirectory("e");
        spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
        spec.env = {{"PATH", zavtest::programPath(tree)}};
        spec.faults = faults;
        spec.faultLog = tree.path("fault.log");
        spec.cwd = cwd.empty() ? tree.root() : tree.path(cwd);
        // Emptied before the run, so that an entry from an earlier case of the same test cannot
        // pass for a fault that struck in this one.
        tree.write("fault.log", "");
        return zavtest::run(spec);
    }
    std::string faultLog() const { return tree.read("fault.log"); }
};

// ---- The configuration file -----------------------------------------------------

const std::string reading = "ZAV:  Reading configuration from C:\\WORK\\MY.DAT\n";
const std::string readError = error + "Error reading C:\\WORK\\MY.DAT\n";
// Shows how far the reading got: the "..X" line stands in the first block, so this warning appears
// where that block was read and is missing where the open or the first read fails.
const std::string unknownX = "ZAV Warning:  Unknown configuration command \"..X\" ignored\n";
const std::string pasLine = ".PAS tpc $F >$O\n";

// Comment lines that bring the text to exactly `size` bytes once `last` follows.
std::string paddedTo(const std::string& head, const std::string& last, size_t size) {
    std::string text = head;
    while (text.size() + last.size() + 100 < size) text += "comment " + std::string(90, '-') + "\n";
    // Each filler line above has 99 bytes and is added only while more than 100 are missing, so 2
    // to 100 bytes remain once the loop has added any. With 60 missing, this line is 59 "=" and
    // the newline.
    text += std::string(size - text.size() - last.size() - 1, '=') + "\n";
    return text + last;
}

struct ReaderCase {
    const char* what;
    std::string file;
    std::string faults;
    std::string out;
};

TEST_F(ConfigFaults, ConfigurationReadingStopsTheRun) {
    tree.write("work/prog.pas", "");
    zavtest::writeProgram(tree, "tpc", zavtest::notesThatItRan(tree));
    const std::string small = "..X first\n" + pasLine;
    // The continuation of a macro line is the first line of the second block.
    const std::string continued = paddedTo(small, "..Q @$K jump &\n", 65536) + "   Return\n..Z late\n";
    // The second block starts after byte 65536, so "..Z" at byte 100000 is in the part that cannot
    // be read. A warning about "..Z" in the output would mean that the reading went on after the
    // failure.
    const std::string big = paddedTo(small, "", 100000) + "..Z late\n";
    // The "Reading configuration" line comes only once the file is open, so the first case expects
    // the Error alone. In the last case the macro line ends exactly at byte 65536, so the failed
    // read costs it its continuation and two Errors follow, the improper continuation first.
    const ReaderCase cases[] = {
        {"file cannot be opened", small, "open:MY.DAT:1:EACCES", readError},
        {"first read fails", small, "read:MY.DAT:1:EIO", reading + readError},
        {"read fails in the second block", big, "read:MY.DAT:2:EIO", reading + unknownX + readError},
        {"continuation cannot be read", continued, "read:MY.DAT:2:EIO",
         reading + unknownX + error + "Improper macro continuation line\n" + readError},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        tree.write("work/MY.DAT", c.file);
        Result r = zav({"/P-", "/Rmy", "prog.pas"}, c.faults, "work");
        EXPECT_NE(faultLog(), "") << "the fault never struck";
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.exitCode, 129);
        // The cases share one tree, so a compiler that ran in one case would fail the later ones
        // too.
        EXPECT_FALSE(tree.exists("compiled")) << "the compiler ran after a failed reading";
    }
}

// By the time of the close all lines have been read, so the run goes on. The echoed command comes
// from the .PAS row of MY.DAT, with $F as C:\WORK\PROG.PAS and $O as E:ERRORS.LST, which shows
// that the settings were kept. The "compiled" file also proves that the fake compiler leaves its
// trace, on which the test above relies.
TEST_F(ConfigFaults, AFailedCloseOfTheConfigurationFileIsNoFailure) {
    tree.write("work/prog.pas", "");
    zavtest::writeProgram(tree, "tpc", zavtest::notesThatItRan(tree));
    tree.write("work/MY.DAT", pasLine + "..Q off\n");
    Result r = zav({"/P-", "/Rmy", "prog.pas"}, "close:MY.DAT:1:EIO", "work");
    EXPECT_NE(faultLog(), "");
    EXPECT_EQ(r.out, reading + "tpc C:\\WORK\\PROG.PAS >E:ERRORS.LST\n\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(tree.exists("compiled"));
}

// ---- The patcher --------------------------------------------------------------

const std::string patchReading = "ZAV:  Reading configuration from C:\\CFG.DAT\n";
// Ends before the file name, so that a case can add the name and, where the program gives one, the
// reason.
const std::string ioProblem = error + "I/O problem while attempting to write ";
// Expected only where another copy would help: no permission, a read-only file system or a file in
// use. A full disk or a plain I/O error goes without it.
const std::string wayOut = "; give /C a writable copy of it in a directory of yours\n";
const std::string ioError = ioProblem + "C:\\T.BIN\n";
const std::string corrupted = error + "C:\\T.BIN is corrupted or wrong version\n";
// The block is laid over the image from the byte before this offset, 6399.
constexpr size_t markerAt = 6400;

// The state of the file does not follow from the exit code: a failed close ends with 129 although
// the whole block is in place.
enum class Executable { Unchanged, HalfWritten, Patched };

// `out` is what follows the "Reading configuration" line, which the loops put in front.
struct PatcherCase {
    const char* what;
    std::string faults;
    std::string out;
    int exitCode;
    Executable after;
};

// What the system says of a failure is told where it names a way out.
TEST_F(ConfigFaults, PatcherFailuresLeaveTheExecutableAsTheirTableSays) {
    tree.write("CFG.DAT", ".PAS tpc $F\n");
    const std::string original = zavtest::programLike(10000, markerAt);
    std::string patched = original;
    patched.replace(markerAt - 1, configBlockSize, zavtest::patchedImageForOnePasRow());
    std::string half = original;
    // The "short" fault lets the first write take only half of what it was given, and the writes
    // after it fail. The file then has the first half of the new block, followed by the old bytes.
    half.replace(markerAt - 1, configBlockSize / 2, zavtest::patchedImageForOnePasRow().substr(0, configBlockSize / 2));
    const std::string partly = error + "C:\\T.BIN is left partly written; run /C on it again\n";

    // An EIO has no reason to tell, so its message ends at the file name, while ENOSPC and EDQUOT
    // both read as a full disk. "Partly written" is expected only after some bytes went out; a
    // first write that fails outright leaves the file whole.
    const PatcherCase cases[] = {
        {"cannot be opened for writing", "open:T.BIN:1:EACCES",
         ioProblem + "C:\\T.BIN: no permission to write it" + wayOut, 129, Executable::Unchanged},
        {"on a read-only file system", "open:T.BIN:1:EROFS",
         ioProblem + "C:\\T.BIN: its file system is read-only" + wayOut, 129, Executable::Unchanged},
        {"in use", "open:T.BIN:1:EBUSY", ioProblem + "C:\\T.BIN: it is in use" + wayOut, 129,
         Executable::Unchanged},
        {"positioning fails", "seek:T.BIN:1:EIO", ioError + corrupted, 129, Executable::Unchanged},
        {"reading fails", "read:T.BIN:1:EIO", ioError + corrupted, 129, Executable::Unchanged},
        {"disk full", "write:T.BIN:1:ENOSPC", ioProblem + "C:\\T.BIN: the disk is full\n", 129,
         Executable::Unchanged},
        {"disk fills up during the write", "write:T.BIN:1:short,write:T.BIN:2+:ENOSPC",
         ioProblem + "C:\\T.BIN: the disk is full\n" + partly, 129, Executable::HalfWritten},
        {"the write fails otherwise", "write:T.BIN:1:EIO", ioError, 129, Executable::Unchanged},
        // What the system kept back to write at the close may be the block.
        {"close fails after the write", "close:T.BIN:1:EIO", ioError, 129, Executable::Patched},
        {"close fails on a full disk", "close:T.BIN:1:EDQUOT", ioProblem + "C:\\T.BIN: the disk is full\n", 129,
         Executable::Patched},
    };
    for (const PatcherCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Written afresh for each case, as some of them leave the file changed.
        tree.write("T.BIN", original);
        Result r = zav({"/P-", "/RCFG", "/CT.BIN"}, c.faults);
        EXPECT_NE(faultLog(), "") << "the fault never struck";
        EXPECT_EQ(r.out, patchReading + c.out);
        EXPECT_EQ(r.exitCode, c.exitCode);
        const std::string& expected = c.after == Executable::Unchanged ? original
                                      : c.after == Executable::Patched ? patched
                                                                       : half;
        // Compared as a plain truth value, so that a failure does not print thousands of binary
        // bytes.
        EXPECT_TRUE(tree.read("T.BIN") == expected) << "the executable is not as expected";
    }
}

// /C on the running program's own file writes a copy beside it (ZAV.$$$) and
// moves it into place: a failure at any step leaves the program as it was and
// no copy behind, and the Error names the program, not the copy.
TEST_F(ConfigFaults, AFailedStepLeavesTheRunningProgramWhole) {
    tree.write("CFG.DAT", ".PAS tpc $F\n");
    const std::string program = ioProblem + "C:\\ZAV";
    // The counts pick the step: the first close of ZAV.$$$ ends the copying, the second follows
    // the block. "1+" on the rename makes a repeated attempt fail as well, while the unlink fault
    // strikes once and leaves a later removal free to succeed.
    const PatcherCase cases[] = {
        {"no permission to make the copy", "create:ZAV.$$$:1:EACCES",
         program + ": no permission to write its directory" + wayOut, 129, Executable::Unchanged},
        {"the copy on a read-only file system", "create:ZAV.$$$:1:EROFS",
         program + ": its file system is read-only" + wayOut, 129, Executable::Unchanged},
        {"no room for the copy", "create:ZAV.$$$:1:ENOSPC", program + ": the disk is full\n", 129,
         Executable::Unchanged},
        {"disk full while copying", "write:ZAV.$$$:2:ENOSPC", program + ": the disk is full\n", 129,
         Executable::Unchanged},
        {"the program cannot be read", "open:ZAV:1:EACCES", program + "\n", 129, Executable::Unchanged},
        {"the copy fails to close", "close:ZAV.$$$:1:EIO", program + "\n", 129, Executable::Unchanged},
        {"the copy cannot be opened to take the block", "open:ZAV.$$$:1:EACCES",
         program + ": no permission to write it" + wayOut, 129, Executable::Unchanged},
        {"the block's place cannot be found in the copy", "seek:ZAV.$$$:1:EIO",
         program + "\n" + error + "C:\\ZAV is corrupted or wrong version\n", 129, Executable::Unchanged},
        // The block may not have reached the copy: it must not take the program's place.
        {"the copy fails to close after the block", "close:ZAV.$$$:2:EIO", program + "\n", 129,
         Executable::Unchanged},
        {"the copy cannot take the program's place", "rename:ZAV.$$$:1+:EIO", program + "\n", 129,
         Executable::Unchanged},
        {"no permission to rename in the directory", "rename:ZAV.$$$:1+:EACCES",
         program + ": no permission to write its directory" + wayOut, 129, Executable::Unchanged},
        {"the old program cannot be removed", "unlink:ZAV.$$$:1:EIO", program + "\n", 129,
         Executable::Unchanged},
    };
    for (const PatcherCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The case runs this copy, so that /CZAV names the very file being executed and the built
        // program itself is never the target.
        tree.write("ZAV", zavtest::readFile(zavtest::zavBinary()), true);
        const std::string before = tree.read("ZAV");
        // `zav` is not used here because it leaves the program to run at its default; the log must
        // therefore be emptied by hand below.
        zavtest::Run spec;
        spec.program = tree.path("ZAV");
        spec.args = {"/P-", "/RCFG", "/CZAV"};
        spec.drives = {{'C', tree.root()}};
        spec.faults = c.faults;
        spec.faultLog = tree.path("fault.log");
        spec.cwd = tree.root();
        tree.write("fault.log", "");
        Result r = zavtest::run(spec);
        EXPECT_NE(faultLog(), "") << "the fault never struck";
        EXPECT_EQ(r.out, patchReading + c.out);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(tree.read("ZAV") == before) << "the program was changed";
        EXPECT_FALSE(tree.exists("ZAV.$$$"));
    }
}

// The file opens but its first read fails, so no settings are there to write. The output ends with
// the reading Error, with no message about T.BIN, although /C was given.
TEST_F(ConfigFaults, AFailedReadingWritesNothingIntoTheExecutable) {
    tree.write("CFG.DAT", ".PAS tpc $F\n");
    const std::string original = zavtest::programLike(10000, markerAt);
    tree.write("T.BIN", original);
    Result r = zav({"/P-", "/RCFG", "/CT.BIN"}, "read:CFG.DAT:1:EIO");
    EXPECT_NE(faultLog(), "");
    EXPECT_EQ(r.out, patchReading + error + "Error reading C:\\CFG.DAT\n");
    EXPECT_EQ(r.exitCode, 129);
    EXPECT_TRUE(tree.read("T.BIN") == original);
}

}  // namespace
