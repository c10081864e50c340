// Whole compile runs of the built program, from the extension's command line
// to the macro compiler: drives C and E on a temporary tree, fake compilers
// that print a prepared error text (the command line redirects it into
// E:ERRORS.LST), and a fake QMAC that keeps the macro source it is handed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/expected_messages.h"
#include "support/fake_programs.h"
#include "support/lines.h"
#include "support/run.h"
#include "support/temp_tree.h"

namespace {

using zavtest::errorLines;
using zavtest::lines;
using zavtest::Result;
using zavtest::splitLines;

const std::string marker = "\xFF";

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

class SourceCompile : public ::testing::Test {
protected:
    zavtest::TempTree tree;

    void SetUp() override {
        tree.makeDirectory("e");
        tree.write("work/prog.pas", "program prog; begin end.\n");
        tree.write("work/prog.asm", "ideal\nend\n");
        const std::string compiler = zavtest::notesArguments(tree) + zavtest::printsFile(tree);
        zavtest::writeProgram(tree, "tpc", compiler);
        zavtest::writeProgram(tree, "tasm", compiler);
        zavtest::writeProgram(tree, "QMAC", zavtest::keepsMacroSource(tree) + zavtest::prints("QMAC ran"));
        tree.write("e/ERRORS.MAC", "an old macro file");
    }

    Result zav(const std::vector<std::string>& args, const std::string& compilerOutput,
               const std::map<std::string, std::string>& extraEnv = {}) {
        return zavOn({{'C', tree.root()}, {'E', tree.path("e")}}, args, compilerOutput, extraEnv);
    }

    Result zavOn(const std::vector<std::pair<char, std::string>>& drives, const std::vector<std::string>& args,
                 const std::string& compilerOutput, const std::map<std::string, std::string>& extraEnv = {},
                 const std::string& cwd = "work") {
        tree.write("compiler-output", compilerOutput);
        zavtest::Run spec;
        spec.args = args;
        spec.drives = drives;
        spec.env = {{"PATH", zavtest::programPath(tree)}};
        for (const auto& [name, value] : extraEnv) spec.env[name] = value;
        spec.cwd = tree.path(cwd);
        return zavtest::run(spec);
    }

    // A compiler that does what the shell text says, after noting its arguments.
    void compilerDoes(const std::string& script) const {
        zavtest::writeProgram(tree, "tpc", zavtest::notesArguments(tree) + script);
    }

    std::string handed() const { return tree.read("handed.txt"); }
    std::string errorFile() const { return tree.read("e/ERRORS.LST"); }
    bool compilerRan() const { return tree.exists("compiler-args"); }

    static std::string pasEcho() { return "tpc /q    C:\\WORK\\PROG.PAS   >E:ERRORS.LST\n\n"; }
    static std::string qmacTail() {
        return "QMAC E:ERRORS.MAC E:$ZAV$.TMP B N\n\nQMAC ran\n\nZAV:  Macro file created for QEdit\n";
    }
    static std::string readingWorkDat() { return "ZAV:  Reading configuration from C:\\WORK\\ZAV.DAT\n"; }

    // The names in a directory of the tree, sorted.
    std::vector<std::string> entries(const std::string& dir) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(tree.path(dir)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    void expectWorkFilesGone() const {
        EXPECT_FALSE(tree.exists("e/ERRORS.$$$"));
        EXPECT_FALSE(tree.exists("e/$ZAV$.TMP"));
    }
};

TEST_F(SourceCompile, RowAndColumn) {
    Result r = zav({"/B", "prog.pas"},
                   "Turbo Pascal  Version 7.0\r\nPROG.PAS(12,5): Error 3: Unknown identifier.\r\n");
    EXPECT_EQ(r.out, pasEcho() + qmacTail());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(tree.read("compiler-args"), "/q\n" + tree.path("work/prog.pas") + "\n");
    EXPECT_EQ(errorFile(), "Turbo Pascal  Version 7.0\nPROG.PAS(" + marker + "12," + marker +
                               "5): Error 3: Unknown identifier.\n");
    std::vector<std::string> source = splitLines(handed());
    ASSERT_EQ(source.size(), 7u);
    EXPECT_EQ(source[0], "250 MacroBegin OneWindow EditFile \"C:\\WORK\\PROG.PAS\" Return HorizontalWindow "
                         "EditFile \"E:ERRORS.LST\" Return &");
    EXPECT_EQ(source[2], "f4   MacroBegin NextWindow EndLine Find \"PROG.PAS\" Return \"I\" Return BegLine "
                         "Find \"" + marker + "\" Return \"I\" Return &");
    EXPECT_EQ(source[6], "@1 MacroBegin NextWindow BegLine GotoLine \"2\" Return MakeCtrOfScreen PrevWindow "
                         "BegLine GotoLine \"12\" Return GotoColumn \"5\" Return MakeCtrOfScreen");
    expectWorkFilesGone();
}

TEST_F(SourceCompile, RowOnlyInLowerCaseOnTheFirstLine) {
    Result r = zav({"prog.pas"}, "prog.pas(7): Semicolon expected\n");
    EXPECT_EQ(r.exitCode, 1);
    const std::string line = "prog.pas(" + marker + "7): Semicolon expected";
    // The head line keeps the error off the first line.
    EXPECT_EQ(errorFile(), "\n" + line + std::string(80 - line.size(), ' ') + marker + "1\n");
    std::vector<std::string> source = splitLines(handed());
    ASSERT_EQ(source.size(), 7u);
    EXPECT_EQ(source[1], "BegLine GotoLine \"2\" Return MakeCtrOfScreen PrevWindow BegLine GotoLine \"7\" "
                         "Return GotoColumn \"\" Return MakeCtrOfScreen");
}

TEST_F(SourceCompile, TheCopyKeepsLinesLongerThan255CharactersWhole) {
    const std::string longNote = "note: " + std::string(400, 'n');
    const std::string longError = "PROG.PAS(3,9): " + std::string(300, 'e');
    Result r = zav({"prog.pas"}, longNote + "\r\n" + longError + "\r\n");
    EXPECT_EQ(r.exitCode, 1);
    // Only the first 255 characters are scanned; nothing of the line is lost.
    EXPECT_EQ(errorFile(), longNote + "\nPROG.PAS(" + marker + "3," + marker + "9): " + std::string(300, 'e') + "\n");
}

// Cut at 127 characters the command would run without its redirection and
// leave a stray file named after the cut text: it does not run at all.
TEST_F(SourceCompile, ACommandLineTooLongIsNotRun) {
    // 14 characters of the template, a $F of 48 and a $O of 72.
    tree.write("work/" + std::string(30, 'd') + "/prog.pas", "program prog; begin end.\n");
    const std::vector<std::string> workBefore = entries("work"), eBefore = entries("e");
    const std::string errorFile = "/OE:" + std::string(66, 'L') + ".LST";
    Result r = zav({errorFile, std::string(30, 'd') + "/prog.pas"}, "PROG.PAS(1): x\n");
    EXPECT_EQ(r.out, errorLines("Command line longer than 127 characters, not run"));
    EXPECT_EQ(r.exitCode, 129);
    EXPECT_FALSE(compilerRan());
    EXPECT_EQ(entries("work"), workBefore);
    EXPECT_EQ(entries("e"), eBefore);
    EXPECT_EQ(tree.read("e/ERRORS.MAC"), "an old macro file");
}

// The parameters after FILE reach the compiler only through $1 ... $9: any
// the command line has no variable for is named in a Warning, as it was
// given, before the command runs without it.
TEST_F(SourceCompile, ParametersTheCommandLineDoesNotUseAreNamed) {
    const std::string unused = "ZAV Warning:  Not passed on (the command line has no $1 ... $9 for them):";
    std::vector<std::string> ten;
    for (char c = 'a'; c <= 'j'; ++c) ten.push_back(std::string(1, c));
    struct Case {
        const char* what;
        std::string row;
        std::vector<std::string> after;   // the parameters after FILE
        std::string warning;
        std::string arguments;   // the compiler's, one a line; "F" for the source file
    } cases[] = {
        {"no variable at all", ".PAS tpc $F >$O", {"-Iinclude", "/B"}, unused + " -Iinclude /B\n", "F\n"},
        {"the second one left out", ".PAS tpc $1 $F >$O", {"-O2", "-g"}, unused + " -g\n", "-O2\nF\n"},
        {"each in its place", ".PAS tpc $2 $F $1 >$O", {"-O2", "-g"}, "", "-g\nF\n-O2\n"},
        {"none given", ".PAS tpc $F $1 >$O", {}, "", "F\n"},
        {"the tenth has no variable", ".PAS tpc $1$2$3$4$5$6$7$8$9 >$O", ten, unused + " j\n", "abcdefghi\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.write("work/ZAV.DAT", c.row + "\n..Q OFF\n");
        std::vector<std::string> args = {"/R", "prog.pas"};
        args.insert(args.end(), c.after.begin(), c.after.end());
        Result r = zav(args, "");
        EXPECT_EQ(r.out.substr(0, readingWorkDat().size() + c.warning.size()), readingWorkDat() + c.warning);
        EXPECT_EQ(r.out.find("Warning", readingWorkDat().size() + c.warning.size()), std::string::npos) << r.out;
        EXPECT_EQ(r.exitCode, 0);
        std::string arguments = c.arguments;
        size_t file = arguments.find("F\n");
        if (file != std::string::npos) arguments.replace(file, 1, zavtest::canonical(tree.path("work/prog.pas")));
        EXPECT_EQ(tree.read("compiler-args"), arguments);
    }
}

// A failed compile is not "no errors": without an error line of its own, a
// command that ended with a non-zero status or by a signal is an Error, and
// the macro file is emptied as for a clean compile. With error lines found the
// run ends as always.
TEST_F(SourceCompile, ACommandThatFailedIsAnErrorUnlessItsErrorLinesWereFound) {
    const std::string notFound = "The command ended with exit status ";
    struct Case {
        const char* what;
        std::string config;     // ZAV.DAT, read with /R when given, whose command is echoed as `echo`
        std::string echo;
        std::string compiler;   // what the fake compiler does
        std::vector<std::string> switches;
        std::string out;        // after the echo
        int exitCode;
    } cases[] = {
        {"the compiler is not installed", ".PAS nosuch $F >$O\n", "nosuch", "", {},
         errorLines(notFound + "127 and no error line was found", false), 129},
        {"the compiler failed with messages of its own", "", "", "echo 'Fatal: out of memory'\nexit 2\n", {},
         errorLines(notFound + "2 and no error line was found", false), 129},
        {"the compiler crashed", ".PAS exec tpc $F >$O\n", "exec tpc", "echo 'Compiling'\nkill -KILL $$\n", {},
         errorLines("The command was ended by signal 9 and no error line was found", false), 129},
        {"messages of another form", "", "", "echo 'prog.p:3: error: x'\nexit 1\n", {},
         errorLines(notFound + "1 and no error line was found", false), 129},
        {"error lines found", "", "", "echo 'PROG.PAS(3): Error 3'\nexit 1\n", {}, qmacTail(), 1},
        {"without macros, failed", "", "", "exit 3\n", {"/Q-"}, errorLines(notFound + "3", false), 129},
        {"without macros, crashed", ".PAS exec tpc $F >$O\n", "exec tpc", "kill -KILL $$\n", {"/Q-"},
         errorLines("The command was ended by signal 9", false), 129},
        {"without macros, ended well", "", "", "exit 0\n", {"/Q-"}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.write("e/ERRORS.MAC", "an old macro file");
        std::filesystem::remove(tree.path("handed.txt"));
        compilerDoes(c.compiler);
        std::vector<std::string> args = {"/P-"};
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        std::string echo = pasEcho();
        if (!c.config.empty()) {
            tree.write("work/ZAV.DAT", c.config);
            args.push_back("/R");
            echo = readingWorkDat() + c.echo + " C:\\WORK\\PROG.PAS >E:ERRORS.LST\n\n";
        }
        args.push_back("prog.pas");
        Result r = zav(args, "");
        EXPECT_EQ(r.out, echo + c.out);
        EXPECT_EQ(r.exitCode, c.exitCode);
        bool macros = c.switches.empty();
        if (macros) EXPECT_EQ(tree.read("e/ERRORS.MAC"), c.exitCode == 1 ? handed() : "");
        EXPECT_EQ(tree.exists("handed.txt"), c.exitCode == 1);
        expectWorkFilesGone();
    }
}

// The error file of an earlier run is gone before the command runs, and the
// run reads only what the command wrote. No file at all, when the output went
// elsewhere or the command wrote nothing, is a run without error lines,
// unless the command failed, or the interpreter was to make the file (">$O")
// and did not, whatever it said of itself.
TEST_F(SourceCompile, OnlyWhatTheCommandWroteIsRead) {
    const std::string earlier = "PROG.PAS(3): Error 3: from an earlier run\n";
    const std::string notWritten = "did not write E:ERRORS.LST";
    // An interpreter that carries out nothing, complains, and ends well, as
    // one may that cannot make the file it redirects into.
    zavtest::writeProgram(tree, "quiet-shell", "echo 'cannot make the file' >&2\nexit 0\n");
    struct Case {
        const char* what;
        std::string command;
        std::string echo;
        bool quietShell;
        std::string out;   // after the echo
        int exitCode;
    } cases[] = {
        {"redirected elsewhere", "tpc $F >/dev/null", "tpc C:\\WORK\\PROG.PAS >/dev/null", false, "", 0},
        {"a command that writes nothing", "true", "true", false, "", 0},
        {"a command that writes nothing and fails", "false", "false", false,
         errorLines("The command ended with exit status 1 and " + notWritten, false), 129},
        {"an interpreter that did not make the file", "tpc $F >\"$O\"", "tpc C:\\WORK\\PROG.PAS >\"E:ERRORS.LST\"",
         true, errorLines("The command " + notWritten, false), 129},
    };
    // A directory no one else may search: the file is not made ready for the command.
    ::chmod(tree.path("e").c_str(), 0700);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.write("e/ERRORS.LST", earlier);
        tree.write("e/ERRORS.MAC", "an old macro file");
        tree.write("work/ZAV.DAT", ".PAS " + c.command + "\n");
        std::map<std::string, std::string> env;
        if (c.quietShell) env["COMSPEC"] = tree.path("bin/quiet-shell");
        Result r = zav({"/P-", "/R", "prog.pas"}, earlier, env);
        EXPECT_EQ(r.out, readingWorkDat() + c.echo + "\n\n" + c.out);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_FALSE(tree.exists("e/ERRORS.LST"));
        EXPECT_EQ(tree.read("e/ERRORS.MAC"), "");
        EXPECT_FALSE(tree.exists("handed.txt"));
        expectWorkFilesGone();
    }

    // Where others may search the directory the file is made ready, private,
    // for the command; one that writes nothing leaves none.
    ::chmod(tree.path("e").c_str(), 0755);
    tree.write("work/ZAV.DAT", ".PAS true\n");
    Result quiet = zav({"/P-", "/R", "prog.pas"}, earlier);
    EXPECT_EQ(quiet.out, readingWorkDat() + "true\n\n");
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_FALSE(tree.exists("e/ERRORS.LST"));
    EXPECT_EQ(tree.read("e/ERRORS.MAC"), "");

    // Written again with the very same bytes, it is this run's.
    tree.write("e/ERRORS.LST", earlier);
    std::filesystem::last_write_time(tree.path("e/ERRORS.LST"),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
    Result r = zav({"/P-", "prog.pas"}, earlier);
    EXPECT_EQ(r.out, pasEcho() + qmacTail());
    EXPECT_EQ(r.exitCode, 1);
    const std::string annotated = "PROG.PAS(" + marker + "3): Error 3: from an earlier run";
    EXPECT_EQ(errorFile(), "\n" + annotated + std::string(80 - annotated.size(), ' ') + marker + "1\n");
}

// A macro compiler that failed built no macro file: that is not claimed, and
// its source, which holds the macros, stays where it was made.
TEST_F(SourceCompile, AMacroCompilerThatFailedKeepsTheMacroSource) {
    const std::string keptIn = "; the macro source is kept in E:$ZAV$.TMP";
    struct Case {
        const char* what;
        std::string config;
        std::string qmac;
        std::string out;
    } cases[] = {
        {"ended with a non-zero status", "", "exit 3\n",
         pasEcho() + "QMAC E:ERRORS.MAC E:$ZAV$.TMP B N\n\n" +
             errorLines("The macro compiler ended with exit status 3" + keptIn, false)},
        {"ended by a signal", ".PAS tpc /q    $F   >$O\n..C exec QMAC $M $T B N\n", "kill -KILL $$\n",
         readingWorkDat() + pasEcho() + "exec QMAC E:ERRORS.MAC E:$ZAV$.TMP B N\n\n" +
             errorLines("The macro compiler was ended by signal 9" + keptIn, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(tree.path("handed.txt"));
        zavtest::writeProgram(tree, "QMAC", zavtest::keepsMacroSource(tree) + c.qmac);
        std::vector<std::string> args = {"/P-", "prog.pas"};
        if (!c.config.empty()) {
            tree.write("work/ZAV.DAT", c.config);
            args.insert(args.begin() + 1, "/R");
        }
        Result r = zav(args, "PROG.PAS(12,5): Error 3\n");
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.exitCode, 129);
        // The error file is the copy the macros point into.
        EXPECT_EQ(errorFile(), "\nPROG.PAS(" + marker + "12," + marker + "5): Error 3\n");
        ASSERT_TRUE(tree.exists("e/$ZAV$.TMP"));
        EXPECT_EQ(tree.read("e/$ZAV$.TMP"), handed());
        EXPECT_NE(handed().find("\n@1 MacroBegin NextWindow BegLine GotoLine \"2\" "), std::string::npos) << handed();
        EXPECT_FALSE(tree.exists("e/ERRORS.$$$"));
        // No macros of an earlier run stay beside this run's error file.
        EXPECT_EQ(tree.read("e/ERRORS.MAC"), "");
        tree.write("e/ERRORS.MAC", "an old macro file");
        std::filesystem::remove(tree.path("e/$ZAV$.TMP"));
    }
}

// A drive letter that names no drive, in a work-file name or written in the
// command line, would have the shell create a file literally named "E:..." in
// the current directory: nothing runs. A command refused when it is handed to
// the interpreter finds the macros of an earlier run gone already.
TEST_F(SourceCompile, ADriveThatDoesNotExistStopsTheRunBeforeItStarts) {
    struct Case {
        const char* what;
        std::vector<std::pair<char, std::string>> drives;
        std::string config;
        std::vector<std::string> switches;
        std::string out;
        std::string macrosAfter;
    } cases[] = {
        {"the built-in work drive is not mapped", {{'C', tree.root()}}, "", {},
         errorLines("E:ERRORS.LST names drive E:, which does not exist", false), "an old macro file"},
        {"the macro file on a missing drive", {{'C', tree.root()}, {'E', tree.path("e")}}, "", {"/MQ:ERRORS.MAC"},
         errorLines("Q:ERRORS.MAC names drive Q:, which does not exist", false), "an old macro file"},
        {"a missing drive written in the command", {{'C', tree.root()}, {'E', tree.path("e")}},
         ".PAS 'tpc $F >Q:OUT'\n", {"/R"},
         readingWorkDat() + "tpc C:\\WORK\\PROG.PAS >Q:OUT\n\n" +
             errorLines("Command line names drive Q:, which does not exist; not run", false),
         ""},
    };
    const std::vector<std::string> workBefore = entries("work");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"/P-"};
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        args.push_back("prog.pas");
        if (!c.config.empty()) tree.write("work/ZAV.DAT", c.config);
        Result r = zavOn(c.drives, args, "PROG.PAS(1): x\n");
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.exitCode, 129);
        EXPECT_FALSE(compilerRan());
        std::filesystem::remove(tree.path("work/ZAV.DAT"));
        EXPECT_EQ(entries("work"), workBefore) << "a stray file was made";
        EXPECT_EQ(tree.read("e/ERRORS.MAC"), c.macrosAfter);
        tree.write("e/ERRORS.MAC", "an old macro file");
    }
}

// Off DOS the error file is the host's text: a Ctrl-Z the compiler echoes from
// a source line is an ordinary byte, and the lines after it are kept and scanned.
TEST_F(SourceCompile, ACtrlZInTheCompilersOutputIsAnOrdinaryByte) {
    Result r = zav({"/P-", "prog.pas"}, "Compiling\nline 3: x := 1; \x1a{ comment }\nPROG.PAS(4,2): Error 5\n");
    EXPECT_EQ(r.out, pasEcho() + qmacTail());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(errorFile(),
              "Compiling\nline 3: x := 1; \x1a{ comment }\nPROG.PAS(" + marker + "4," + marker + "2): Error 5\n");
    std::vector<std::string> source = splitLines(handed());
    ASSERT_EQ(source.size(), 7u);
    EXPECT_EQ(source[6], "@1 MacroBegin NextWindow BegLine GotoLine \"3\" Return MakeCtrOfScreen PrevWindow "
                         "BegLine GotoLine \"4\" Return GotoColumn \"2\" Return MakeCtrOfScreen");
}

TEST_F(SourceCompile, AssemblerRowFindsItsLinesByTheUniqueString) {
    Result r = zav({"prog.asm"},
                   lines({"Turbo Assembler  Version 4.1", "**Error** C:\\WORK\\PROG.ASM(5) Undefined symbol: X",
                          "*Warning* PROG.ASM(6) Argument needs type override"}));
    EXPECT_EQ(r.out, "tasm C:\\WORK\\PROG.ASM >E:ERRORS.LST\n\n" + qmacTail());
    EXPECT_EQ(r.exitCode, 1);
    std::string annotated = "**Error** C:\\WORK\\PROG.ASM(" + marker + "5) Undefined symbol: X";
    annotated += std::string(80 - annotated.size(), ' ') + marker + "1";
    EXPECT_EQ(errorFile(), lines({"Turbo Assembler  Version 4.1", annotated,
                                  "*Warning* PROG.ASM(6) Argument needs type override"}));
    std::vector<std::string> source = splitLines(handed());
    ASSERT_EQ(source.size(), 7u);
    EXPECT_TRUE(startsWith(source[2], "f4   MacroBegin NextWindow EndLine Find \"** C:\\WORK\\PROG.ASM\"")) << source[2];
}

TEST_F(SourceCompile, FifteenErrorsWithAndWithoutTheCopy) {
    std::vector<std::string> output = {"Compiling PROG.PAS"};
    for (int i = 1; i <= 15; ++i) output.push_back("PROG.PAS(" + std::to_string(i) + ",3): e");

    Result withCopy = zav({"/W+", "prog.pas"}, lines(output));
    EXPECT_EQ(withCopy.exitCode, 1);
    std::vector<std::string> copy = splitLines(errorFile());
    ASSERT_EQ(copy.size(), 16u);
    EXPECT_EQ(copy[15], "PROG.PAS(" + marker + "15," + marker + "3): e");
    std::vector<std::string> source = splitLines(handed());
    ASSERT_EQ(source.size(), 16u);   // start-up, next, previous: two lines each; ten jumps
    EXPECT_TRUE(startsWith(source[4], "^f4 ")) << source[4];
    EXPECT_TRUE(startsWith(source[6], "@1 ")) << source[6];
    EXPECT_TRUE(startsWith(source[15], "@0 MacroBegin NextWindow BegLine GotoLine \"11")) << source[15];

    Result withoutCopy = zav({"/W-", "prog.pas"}, lines(output));
    EXPECT_EQ(withoutCopy.exitCode, 1);
    EXPECT_EQ(errorFile(), lines(output));
    source = splitLines(handed());
    ASSERT_EQ(source.size(), 12u);   // start-up and ten jumps
    EXPECT_TRUE(startsWith(source[2], "@1 ")) << source[2];
    EXPECT_TRUE(startsWith(source[11], "@0 MacroBegin NextWindow BegLine GotoLine \"11")) << source[11];
    expectWorkFilesGone();
}

TEST_F(SourceCompile, WithoutBatchModeThereIsNoStartupMacro) {
    Result r = zav({"/B-", "prog.pas"}, "PROG.PAS(3,9): x\n");
    EXPECT_EQ(r.exitCode, 1);
    std::vector<std::string> source = splitLines(handed());
    ASSERT_EQ(source.size(), 5u);
    EXPECT_TRUE(startsWith(source[0], "f4   ")) << source[0];
}

TEST_F(SourceCompile, NoErrorLinesLeaveAnEmptyMacroFile) {
    const std::string output = lines({"Turbo Pascal  Version 7.0", "3 lines, 0.1 seconds"});
    Result r = zav({"prog.pas"}, output);
    EXPECT_EQ(r.out, pasEcho());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(errorFile(), output);
    EXPECT_TRUE(tree.exists("e/ERRORS.MAC"));
    EXPECT_EQ(tree.read("e/ERRORS.MAC"), "");
    EXPECT_FALSE(tree.exists("handed.txt"));
    expectWorkFilesGone();
}

// A compiler that writes its messages elsewhere and leaves no error file found
// no error; one whose error file the interpreter made is gone is no clean run.
TEST_F(SourceCompile, MissingErrorFile) {
    zavtest::writeProgram(tree, "tpc", "rm -f '" + tree.path("e/ERRORS.LST") + "'\n");
    tree.write("work/ZAV.DAT", ".PAS tpc $F\n");
    Result elsewhere = zav({"/R", "prog.pas"}, "");
    EXPECT_EQ(elsewhere.out, readingWorkDat() + "tpc C:\\WORK\\PROG.PAS\n\n");
    EXPECT_EQ(elsewhere.exitCode, 0);
    EXPECT_EQ(tree.read("e/ERRORS.MAC"), "");
    EXPECT_FALSE(tree.exists("e/ERRORS.LST"));

    Result r = zav({"/P-", "prog.pas"}, "");
    EXPECT_EQ(r.out, pasEcho() + errorLines("The command did not write E:ERRORS.LST", false));
    EXPECT_EQ(r.exitCode, 129);
    EXPECT_EQ(tree.read("e/ERRORS.MAC"), "");
    EXPECT_FALSE(tree.exists("e/ERRORS.LST"));
    expectWorkFilesGone();
}

// No macros of an earlier run stay beside the error file, which is gone too.
TEST_F(SourceCompile, MissingInterpreter) {
    tree.write("e/ERRORS.LST", "PROG.PAS(3): Error 3: from an earlier run\n");
    Result r = zav({"/P-", "prog.pas"}, "PROG.PAS(1): x\n", {{"COMSPEC", "/nonexistent"}});
    EXPECT_EQ(r.out, pasEcho() + "ZAV Error:  DOS error on execution of target command line\n");
    EXPECT_EQ(r.exitCode, 129);
    EXPECT_EQ(tree.read("e/ERRORS.MAC"), "");
    EXPECT_FALSE(tree.exists("e/ERRORS.LST"));
    EXPECT_FALSE(tree.exists("handed.txt"));
}

// Each message reaches the console in one write, with the lines that belong
// to it: the echo of a command with the empty line under it, the empty line
// above "Macro file created", the empty line of the pause under an Error
// (where no key is waited for, the prompt is not written).
TEST_F(SourceCompile, EachMessageReachesTheConsoleInOneWrite) {
    tree.write("work/ZAV.DAT", ".PAS tpc $F >$O\r\n");
    tree.write("compiler-output", "PROG.PAS(3): x\n");
    auto writes = [&](const std::string& qmac) {
        zavtest::writeProgram(tree, "QMAC", qmac);
        zavtest::Run spec;
        spec.args = {"/R", "prog.pas"};
        spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
        spec.env = {{"PATH", zavtest::programPath(tree)}};
        spec.cwd = tree.path("work");
        spec.consoleLog = tree.path("console.log");
        std::filesystem::remove(spec.consoleLog);
        Result r = zavtest::run(spec);
        std::vector<std::string> pieces;
        size_t at = 0;
        for (const std::string& count : splitLines(tree.read("console.log"))) {
            pieces.push_back(r.out.substr(at, std::stoul(count)));
            at += std::stoul(count);
        }
        EXPECT_EQ(at, r.out.size()) << r.out;
        return pieces;
    };
    const std::string echo = "tpc C:\\WORK\\PROG.PAS >E:ERRORS.LST\n\n";
    const std::string qmacEcho = "QMAC E:ERRORS.MAC E:$ZAV$.TMP B N\n\n";
    EXPECT_EQ(writes(zavtest::keepsMacroSource(tree)),
              (std::vector<std::string>{readingWorkDat(), echo, qmacEcho, "\nZAV:  Macro file created for QEdit\n"}));
    EXPECT_EQ(writes("exit 3\n"),
              (std::vector<std::string>{readingWorkDat(), echo, qmacEcho,
                                        errorLines("The macro compiler ended with exit status 3; the macro source "
                                                   "is kept in E:$ZAV$.TMP")}));
}

// The macro compiler's command does not fit: it does not run, and the macro
// source stays for the user; the macro file is left empty.
TEST_F(SourceCompile, AMacroCompilerCommandTooLongIsNotRun) {
    // "QMAC $M $T B N" with names of 60 and 70 characters: 140.
    const std::string macroName = "E:" + std::string(54, 'M') + ".MAC";
    const std::string sourceName = "E:" + std::string(64, 'T') + ".TMP";
    tree.write("work/ZAV.DAT", ".PAS tpc $F >$O\r\n..T " + sourceName + "\r\n..M " + macroName + "\r\n");
    Result r = zav({"/R", "prog.pas"}, "PROG.PAS(1): x\n");
    EXPECT_EQ(r.out, readingWorkDat() + "tpc C:\\WORK\\PROG.PAS >E:ERRORS.LST\n\n" +
                         errorLines("Command line longer than 127 characters, not run") +
                         errorLines("The macro compiler did not run; the macro source is kept in " + sourceName));
    EXPECT_EQ(r.exitCode, 129);
    EXPECT_FALSE(tree.exists("handed.txt"));
    EXPECT_NE(tree.read("e/" + sourceName.substr(2)).find("\n@1 MacroBegin "), std::string::npos);
    EXPECT_EQ(tree.read("e/" + macroName.substr(2)), "");
}

// A configuration file gives the row a unique string and a lead-in that stands
// before it: the row number is the first one after the lead-in.
TEST_F(SourceCompile, LeadInFromAConfigurationFile) {
    tree.write("work/ZAV.DAT", ".PAS \"tpc $F >$O\" \"$N.$E\" \"line\"\r\n");
    Result r = zav({"/R", "prog.pas"}, lines({"Error 85 at line 12 col 4 of prog.pas", "line 3 of other.pas"}));
    EXPECT_EQ(r.out, "ZAV:  Reading configuration from C:\\WORK\\ZAV.DAT\n"
                     "tpc C:\\WORK\\PROG.PAS >E:ERRORS.LST\n\n" + qmacTail());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(errorFile(), lines({"", "Error 85 at line " + marker + "12 col " + marker + "4 of prog.pas",
                                  "line 3 of other.pas"}));
    std::vector<std::string> source = splitLines(handed());
    ASSERT_EQ(source.size(), 7u);
    EXPECT_EQ(source[6], "@1 MacroBegin NextWindow BegLine GotoLine \"2\" Return MakeCtrOfScreen PrevWindow "
                         "BegLine GotoLine \"12\" Return GotoColumn \"4\" Return MakeCtrOfScreen");
}

// gcc's "file:row:column:" gives its column only with ..L ON; every other
// line scans as without it.
TEST_F(SourceCompile, ColumnsAfterAColonOnRequest) {
    const std::string output = lines({"prog.pas: In function 'main':", "prog.pas:4:40: error: x undeclared",
                                      "prog.pas:5: error: y", "PROG.PAS(6): Error 3: z"});
    auto pad = [](const std::string& line) { return line + std::string(80 - line.size(), ' ') + marker + "1"; };
    const std::string row5 = pad("prog.pas:" + marker + "5: error: y");
    const std::string row6 = pad("PROG.PAS(" + marker + "6): Error 3: z");
    const std::string entry = ".PAS 'tpc $F >$O', 'error', '.$E'\n";
    struct Case { std::string setting; std::string line2; std::string column; } cases[] = {
        {"..L ON\n", "prog.pas:" + marker + "4:" + marker + "40: error: x undeclared", "40"},
        {"..L OFF\n", pad("prog.pas:" + marker + "4:40: error: x undeclared"), ""},
        {"", pad("prog.pas:" + marker + "4:40: error: x undeclared"), ""},
    };
    for (const Case& c : cases) {
        tree.write("work/ZAV.DAT", entry + c.setting);
        Result r = zav({"/R", "/B-", "prog.pas"}, output);
        EXPECT_EQ(r.out, readingWorkDat() + "tpc C:\\WORK\\PROG.PAS >E:ERRORS.LST\n\n" + qmacTail()) << c.setting;
        EXPECT_EQ(errorFile(), lines({"prog.pas: In function 'main':", c.line2, row5, row6})) << c.setting;
        std::vector<std::string> source = splitLines(handed());
        ASSERT_EQ(source.size(), 7u) << c.setting;
        EXPECT_EQ(source[4], "@1 MacroBegin NextWindow BegLine GotoLine \"2\" Return MakeCtrOfScreen PrevWindow "
                             "BegLine GotoLine \"4\" Return GotoColumn \"" + c.column + "\" Return MakeCtrOfScreen")
            << c.setting;
        EXPECT_NE(source[5].find("GotoLine \"5\" Return GotoColumn \"\" Return"), std::string::npos);
        EXPECT_NE(source[6].find("GotoLine \"6\" Return GotoColumn \"\" Return"), std::string::npos);
    }
}

}  // namespace
