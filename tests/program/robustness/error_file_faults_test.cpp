// Failing file operations during the error-file processing of a whole compile
// run, injected into the built program by the fault library. A failure is an
// Error naming the file, no macros are built, and above all the error file the
// compiler wrote is never lost: it stays as written, or the complete annotated
// copy takes its place whole, and the macros point into the file that stays.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_programs.h"
#include "support/run.h"
#include "support/temp_tree.h"

namespace {

using zavtest::Result;

const std::string compileEcho = "tpc /q    C:\\WORK\\PROG.PAS   >E:ERRORS.LST\n\n";
const std::string error = "ZAV Error:  ";
const std::string qmacTail = "QMAC E:ERRORS.MAC E:$ZAV$.TMP B N\n\nQMAC ran\n\nZAV:  Macro file created for QEdit\n";
const std::string oldMacros = "macros of an earlier run";

const std::string smallErrors = "Turbo Pascal  Version 7.0\nPROG.PAS(12,5): Error 3: Unknown identifier.\nPROG.PAS(14): Bad\n";

// More than one 64 KiB block of the text files: an error in the first block,
// one in the last.
std::string bigErrors() {
    std::string text = "PROG.PAS(12,5): Error 3: Unknown identifier.\n";
    for (int i = 0; i < 5000; ++i) text += "compiling unit " + std::to_string(i) + " of the program\n";
    return text + "PROG.PAS(9000): Error 4: late\n";
}

// A compile of prog.pas on drives C and E of a fresh tree: the compiler prints
// the prepared text into E:ERRORS.LST, QMAC keeps the macro source it is handed.
class Compile {
public:
    explicit Compile(const std::string& errors) : errors_(errors) {
        tree.makeDirectory("e");
        tree.write("work/prog.pas", "program prog; begin end.\n");
        tree.write("compiler-output", errors);
        zavtest::writeProgram(tree, "tpc", zavtest::printsFile(tree));
        zavtest::writeProgram(tree, "QMAC", zavtest::keepsMacroSource(tree) + zavtest::prints("QMAC ran"));
        tree.write("e/ERRORS.MAC", oldMacros);
    }

    Result run(const std::string& faults, const std::vector<std::string>& args = {"/P-", "/B", "prog.pas"}) const {
        zavtest::Run spec;
        spec.args = args;
        spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
        spec.env = {{"PATH", zavtest::programPath(tree)}};
        spec.faults = faults;
        spec.faultLog = tree.path("fault.log");
        spec.cwd = tree.path("work");
        return zavtest::run(spec);
    }

    std::string errorFile() const { return tree.read("e/ERRORS.LST"); }
    bool exists(const std::string& relative) const { return tree.exists(relative); }
    std::string handed() const { return exists("handed.txt") ? tree.read("handed.txt") : "<none>"; }
    std::string faultLog() const { return tree.read("fault.log"); }
    const std::string& errors() const { return errors_; }

    zavtest::TempTree tree;

private:
    std::string errors_;
};

enum class ErrorFileAfter { AsWritten, WholeCopy };
enum class MacroSource { Whole, None };

struct Case {
    const char* what;
    std::string faults;
    bool big;
    std::string message;   // the Error, if any
    int exitCode;
    ErrorFileAfter errorFile;
    MacroSource handed;
    bool sourceLeft = false;   // the macro source could not be deleted
    std::string warning = "";  // after the run's last line
};

TEST(ErrorFileFaults, EveryFailureEndsTheScanAndLosesNothing) {
    using A = ErrorFileAfter;
    using M = MacroSource;
    const std::string copyError = error + "Error writing E:ERRORS.$$$\n";
    const std::string readError = error + "Error reading E:ERRORS.LST\n";
    const std::string sourceError = error + "Error writing E:$ZAV$.TMP\n";
    const Case cases[] = {
        // There, but not to be read: no error file without error lines.
        {"error file cannot be opened", "open:ERRORS.LST:1:EACCES", false, readError, 129, A::AsWritten, M::None},
        // Without the copy a run with errors would end as one without.
        {"copy cannot be created", "create:ERRORS.$$$:1:ENOSPC", false, copyError, 129, A::AsWritten, M::None},
        {"first read fails", "read:ERRORS.LST:1:EIO", false, readError, 129, A::AsWritten, M::None},
        {"read fails after the first block", "read:ERRORS.LST:2:EIO", true, readError, 129, A::AsWritten, M::None},
        {"disk full when the copy is closed", "write:ERRORS.$$$:1:ENOSPC", false, copyError, 129, A::AsWritten,
         M::None},
        {"short write when the copy is closed", "write:ERRORS.$$$:1:short,write:ERRORS.$$$:2+:ENOSPC", false,
         copyError, 129, A::AsWritten, M::None},
        {"disk full in the middle of the copy", "write:ERRORS.$$$:1:ENOSPC", true, copyError, 129, A::AsWritten,
         M::None},
        {"disk full from the second block of the copy", "write:ERRORS.$$$:2+:ENOSPC", true, copyError, 129,
         A::AsWritten, M::None},
        {"copy cannot be closed", "close:ERRORS.$$$:1:EIO", false, copyError, 129, A::AsWritten, M::None},
        // The macros would point into a copy that is not there.
        {"copy cannot take the error file's place", "rename:ERRORS.$$$:1+:EXDEV", false,
         error + "Error putting the annotated copy in the place of E:ERRORS.LST\n", 129, A::AsWritten, M::None},
        // The two names were swapped; the old file, now under the copy's name, stays.
        {"the old error file cannot be removed", "unlink:ERRORS.$$$:1:EIO", false,
         error + "Error putting the annotated copy in the place of E:ERRORS.LST\n", 129, A::AsWritten, M::None},
        {"macro source cannot be created", "create:$ZAV$.TMP:1:EACCES", false, sourceError, 129, A::AsWritten,
         M::None},
        {"disk full for the macro source", "write:$ZAV$.TMP:1+:ENOSPC", false, sourceError, 129, A::AsWritten,
         M::None},
        {"macro source cannot be closed", "close:$ZAV$.TMP:1:EIO", false, sourceError, 129, A::AsWritten, M::None},
        {"macro source cannot be deleted", "unlink:$ZAV$.TMP:1:EIO", false, "", 1, A::WholeCopy, M::Whole, true,
         "ZAV Warning:  E:$ZAV$.TMP could not be removed; it is left behind\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string errors = c.big ? bigErrors() : smallErrors;
        Compile reference(errors);
        ASSERT_EQ(reference.run("").exitCode, 1);
        const std::string wholeCopy = reference.errorFile();
        const std::string wholeSource = reference.handed();
        ASSERT_NE(wholeCopy, errors);

        Compile compile(errors);
        Result r = compile.run(c.faults);
        EXPECT_NE(compile.faultLog(), "") << "the fault never struck";
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, compileEcho + c.message + (c.exitCode == 1 ? qmacTail : "") + c.warning);
        EXPECT_EQ(r.err, "");

        const std::string after = compile.errorFile();
        EXPECT_TRUE(after == errors || after == wholeCopy) << "the error file is neither the compiler's nor the copy";
        EXPECT_EQ(after, c.errorFile == A::AsWritten ? errors : wholeCopy);
        EXPECT_FALSE(compile.exists("e/ERRORS.$$$"));
        EXPECT_EQ(compile.exists("e/$ZAV$.TMP"), c.sourceLeft);
        // No macros left from an earlier run unless new ones were built.
        if (c.exitCode != 1) EXPECT_EQ(compile.tree.read("e/ERRORS.MAC"), "");
        EXPECT_EQ(compile.handed(), c.handed == M::Whole ? wholeSource : "<none>");
    }
}

// A text that its $-variables make longer than a line's 255 characters is
// not used cut short: a unique or lead-in string cut short recognises other
// lines, a macro cut short does what no one wrote. The run ends as after a
// failed file, with an Error that names the text.
TEST(ErrorFileFaults, ATextMadeTooLongBuildsNoMacros) {
    // $F is 64 characters: four of them are one too many.
    const std::string dir = std::string(47, 'd');
    const std::string echo = "tpc C:\\WORK\\" + std::string(47, 'D') + "\\PROG.PAS >E:ERRORS.LST\n\n";
    const std::string tail = " longer than 255 characters, no macros built\n";
    struct Case {
        const char* what;
        std::string config;
        std::string message;   // empty: the macros are built
    } cases[] = {
        {"unique string", ".PAS 'tpc $F >$O' '$F$F$F$F'\r\n", "Unique string"},
        {"lead-in string", ".PAS 'tpc $F >$O' '' '$F$F$F$F'\r\n", "Lead-in string"},
        {"jump macro", ".PAS tpc $F >$O\r\n..Q @$K $F$F$F$F\r\n", "Jump to error macro"},
        {"second line of the jump macro", ".PAS tpc $F >$O\r\n..Q @$K &\r\n$F$F$F$F\r\n", "Jump to error macro"},
        {"next error macro", ".PAS tpc $F >$O\r\n..N f4 $F$F$F$F\r\n", "Next error macro"},
        {"a line of exactly 255 characters", ".PAS tpc $F >$O\r\n..Q $F$F$F" + std::string(63, 'x') + "\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Compile compile(smallErrors);
        compile.tree.write("work/" + dir + "/prog.pas", "program prog; begin end.\n");
        compile.tree.write("work/my.dat", c.config);
        Result r = compile.run("", {"/P-", "/B", "/Rmy", dir + "/prog.pas"});
        const std::string reading = "ZAV:  Reading configuration from C:\\WORK\\MY.DAT\n";
        if (c.message.empty()) {
            EXPECT_EQ(r.out, reading + echo + qmacTail);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_NE(compile.handed().find("\nC:\\WORK"), std::string::npos);
            continue;
        }
        EXPECT_EQ(r.out, reading + echo + error + c.message + tail);
        EXPECT_EQ(r.exitCode, 129);
        EXPECT_EQ(compile.errorFile(), smallErrors);
        EXPECT_FALSE(compile.exists("e/ERRORS.$$$"));
        EXPECT_FALSE(compile.exists("e/$ZAV$.TMP"));
        EXPECT_EQ(compile.tree.read("e/ERRORS.MAC"), "");
        EXPECT_EQ(compile.handed(), "<none>");
    }
}

// What fails in the steps before the scan, and does not stop the run, is
// taken by the step it belongs to: the scan sees none of it and reads the
// error file as it stands.
TEST(ErrorFileFaults, AFailureBeforeTheScanIsNoneOfTheScans) {
    const std::string reading = "ZAV:  Reading configuration from C:\\WORK\\MY.DAT\n";
    const std::string echo = reading + "tpc C:\\WORK\\PROG.PAS E:ERRORS.LST\n\n";
    struct Case {
        const char* what;
        std::string faults;
        bool compilerWrites;
        std::string out;
        int exitCode;
    } cases[] = {
        // No error file of an earlier run: its removal fails, and nothing is lost.
        {"the old error file's removal fails", "unlink:ERRORS.LST:1:EIO", true, echo + qmacTail, 1},
        // The file made for the command, which it left as it was: it stays,
        // empty, and holds no error line.
        {"the unused new error file's removal fails", "unlink:ERRORS.LST:2:EIO", false,
         echo + "ZAV Warning:  E:ERRORS.LST could not be removed; it is left behind\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Compile compile(smallErrors);
        // Others may search the work directory: the error file is made
        // before the command, which is handed its name.
        ::chmod(compile.tree.path("e").c_str(), 0755);
        compile.tree.write("work/my.dat", ".PAS tpc $F $O\r\n");
        zavtest::writeProgram(compile.tree, "tpc",
                              c.compilerWrites ? "cat '" + compile.tree.path("compiler-output") + "' > \"$2\"\n"
                                               : zavtest::notesThatItRan(compile.tree));
        Result r = compile.run(c.faults, {"/P-", "/B", "/Rmy", "prog.pas"});
        EXPECT_NE(compile.faultLog(), "") << "the fault never struck";
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.exitCode, c.exitCode);
    }
}

// Before the command runs, the macro file is emptied, the old error file
// removed and, where others may search the work directory, the new one made
// the user's alone: a step that fails is an Error, and the command does not run.
TEST(ErrorFileFaults, AFailureToMakeTheWorkFilesReadyStopsTheRunBeforeTheCommand) {
    const std::string earlier = "PROG.PAS(9): Error 9: of an earlier run\n";
    struct Case {
        const char* what;
        std::string faults;
        mode_t umask;
        std::string message;
        bool earlierStays;
    } cases[] = {
        {"the old error file cannot be removed", "unlink:ERRORS.LST:1:EPERM", 022,
         "E:ERRORS.LST could not be removed (read-only, or in use); nothing was run", true},
        // A umask that takes the owner's own rights makes the rights be set.
        {"the new error file cannot be made the user's alone", "chmod:ERRORS.LST:1+:EPERM", 0277,
         "E:ERRORS.LST cannot be made readable by the user alone; nothing was run", false},
        {"the macro file cannot be made the user's alone", "chmod:ERRORS.MAC:1+:EPERM", 022,
         "Error writing E:ERRORS.MAC", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Compile compile(smallErrors);
        ::chmod(compile.tree.path("e").c_str(), 0755);
        compile.tree.write("e/ERRORS.LST", earlier);
        zavtest::writeProgram(compile.tree, "tpc", zavtest::notesThatItRan(compile.tree));
        mode_t before = ::umask(c.umask);
        Result r = compile.run(c.faults);
        ::umask(before);
        EXPECT_NE(compile.faultLog(), "") << "the fault never struck";
        EXPECT_EQ(r.out, error + c.message + "\n");
        EXPECT_EQ(r.exitCode, 129);
        EXPECT_FALSE(compile.exists("compiled")) << "the compiler ran";
        if (c.earlierStays) EXPECT_EQ(compile.errorFile(), earlier);
        else EXPECT_FALSE(compile.exists("e/ERRORS.LST"));
    }
}

// A file-size limit (ulimit -f) that the copy outgrows, while the error file
// fits: the write fails as on a full disk, rather than ending ZAV half-way
// through its files. The compiler gets the default handling of the limit's
// signal back.
TEST(ErrorFileFaults, AFileSizeLimitIsAFailedWrite) {
    std::string errors;
    for (int i = 1; i <= 1000; ++i) errors += "PROG.PAS(" + std::to_string(i) + "): E\n";
    Compile compile(errors);
    zavtest::writeProgram(compile.tree, "tpc",
                          "sed -n 's/^SigIgn:\t//p' /proc/$$/status > '" + compile.tree.path("ignored") + "'\n" +
                              zavtest::printsFile(compile.tree));
    zavtest::Run spec;
    // 64 blocks of 512 or 1024 bytes: more than the error file, less than its copy.
    spec.program = "/bin/sh";
    spec.args = {"-c", "ulimit -f 64 && exec \"$0\" \"$@\"", zavtest::zavBinary(), "/P-", "/B", "prog.pas"};
    spec.drives = {{'C', compile.tree.root()}, {'E', compile.tree.path("e")}};
    spec.env = {{"PATH", zavtest::programPath(compile.tree)}};
    spec.cwd = compile.tree.path("work");
    Result r = zavtest::run(spec);
    EXPECT_EQ(r.out, compileEcho + error + "Error writing E:ERRORS.$$$\n");
    EXPECT_EQ(r.exitCode, 129);
    EXPECT_EQ(compile.errorFile(), errors);
    EXPECT_EQ(compile.tree.read("e/ERRORS.MAC"), "");
    for (const char* left : {"e/ERRORS.$$$", "e/$ZAV$.TMP", "e/.zav-lock"}) EXPECT_FALSE(compile.exists(left)) << left;
    EXPECT_EQ(std::stoull(compile.tree.read("ignored"), nullptr, 16) & (1ULL << (SIGXFSZ - 1)), 0u)
        << "the compiler runs with the limit's signal ignored";
}

// Without an error line nothing is written to the copy, however long the
// error file: a copy that could not be written costs such a run nothing.
TEST(ErrorFileFaults, ARunWithoutErrorLinesWritesNoCopy) {
    std::string plain = "Turbo Pascal  Version 7.0\n";
    for (int i = 0; i < 40000; ++i) plain += "compiling unit " + std::to_string(i) + " of PROG.PAS\n";
    for (const std::string& errors : {std::string("Turbo Pascal  Version 7.0\n12 lines, 0 errors\n"), plain}) {
        SCOPED_TRACE(errors.size());
        Compile compile(errors);
        Result r = compile.run("write:ERRORS.$$$:1+:ENOSPC");
        EXPECT_EQ(compile.faultLog(), "") << "the copy was written";
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, compileEcho);
        EXPECT_EQ(compile.errorFile(), errors);
        EXPECT_FALSE(compile.exists("e/ERRORS.$$$"));
        EXPECT_EQ(compile.tree.read("e/ERRORS.MAC"), "");
    }
}

// Whatever frees a large error file that the copy replaced, nothing of it is
// left: not its name, and, within moments, no process that holds it open.
TEST(ErrorFileFaults, ALargeReplacedErrorFileIsNotLeftBehind) {
    std::string errors = "PROG.PAS(12,5): Error 3: Unknown identifier.\n";
    while (errors.size() < (9u << 20)) errors += "compiling unit 0000 of the program, in the library\n";
    Compile compile(errors);
    Result r = compile.run("");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, compileEcho + qmacTail);
    const std::string after = compile.errorFile();
    EXPECT_EQ(after.size(), errors.size() + 3);
    EXPECT_EQ(after.rfind("\nPROG.PAS(\xff" "12,\xff" "5)", 0), 0u);
    EXPECT_FALSE(compile.exists("e/ERRORS.$$$"));
    auto holders = [&] {
        int found = 0;
        std::error_code ignored;
        for (const auto& process : std::filesystem::directory_iterator("/proc", ignored)) {
            std::filesystem::path fds = process.path() / "fd";
            for (const auto& fd : std::filesystem::directory_iterator(fds, ignored)) {
                std::string target = std::filesystem::read_symlink(fd.path(), ignored).string();
                if (target.rfind(compile.tree.root(), 0) == 0) ++found;
            }
        }
        return found;
    };
    int held = holders();
    for (int i = 0; i < 100 && held > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        held = holders();
    }
    EXPECT_EQ(held, 0);
}

// The fault library stays in ZAV's own process: the compiler that a rule
// would hit writes its error file untouched, and sees none of the variables.
TEST(ErrorFileFaults, TheProgramsZavStartsRunWithoutTheFaults) {
    Compile compile(smallErrors);
    zavtest::writeProgram(compile.tree, "tpc",
                          "env > '" + compile.tree.path("compiler-env") + "'\n" + zavtest::printsFile(compile.tree));
    Result r = compile.run("write:ERRORS.LST:1+:ENOSPC");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, compileEcho + qmacTail);
    EXPECT_EQ(compile.faultLog(), "");
    EXPECT_NE(compile.errorFile(), smallErrors) << "the compiler's output did not arrive";
    const std::string env = compile.tree.read("compiler-env");
    EXPECT_NE(env.find("PATH="), std::string::npos);
    EXPECT_EQ(env.find("LD_PRELOAD"), std::string::npos);
    EXPECT_EQ(env.find("ZAV_FAULT"), std::string::npos);
}

}  // namespace
