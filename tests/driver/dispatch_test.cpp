// Whole compile runs of the built program: drives C and E on a temporary tree,
// fake compilers that print a prepared error text (the command line redirects
// it into E:ERRORS.LST), and a fake QMAC that keeps the macro source it is handed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/lines.h"
#include "support/run.h"
#include "support/temp_tree.h"

namespace {

using zavtest::lines;
using zavtest::Result;
using zavtest::splitLines;

const std::string marker = "\xFF";

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

class CompileRun : public ::testing::Test {
protected:
    zavtest::TempTree tree;

    void SetUp() override {
        tree.makeDirectory("e");
        tree.write("work/prog.pas", "program prog; begin end.\n");
        tree.write("work/prog.asm", "ideal\nend\n");
        const std::string compiler = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + tree.path("compiler-args") +
                                     "'\ncat '" + tree.path("compiler-output") + "'\n";
        tree.write("bin/tpc", compiler, true);
        tree.write("bin/tasm", compiler, true);
        tree.write("bin/QMAC", "#!/bin/sh\ncp \"$2\" '" + tree.path("handed.txt") + "'\necho QMAC ran\n", true);
        tree.write("e/ERRORS.MAC", "an old macro file");
    }

    Result zav(const std::vector<std::string>& args, const std::string& compilerOutput,
               const std::map<std::string, std::string>& extraEnv = {}) {
        tree.write("compiler-output", compilerOutput);
        zavtest::Run spec;
        spec.args = args;
        spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
        spec.env = {{"PATH", tree.path("bin") + ":/usr/bin:/bin"}};
        for (const auto& [name, value] : extraEnv) spec.env[name] = value;
        spec.cwd = tree.path("work");
        return zavtest::run(spec);
    }

    std::string handed() const { return tree.read("handed.txt"); }
    std::string errorFile() const { return tree.read("e/ERRORS.LST"); }

    static std::string pasEcho() { return "tpc /q    C:\\WORK\\PROG.PAS   >E:ERRORS.LST\n\n"; }
    static std::string qmacTail() {
        return "QMAC E:ERRORS.MAC E:$ZAV$.TMP B N\n\nQMAC ran\n\nZAV:  Macro file created for QEdit\n";
    }

    void expectWorkFilesGone() const {
        EXPECT_FALSE(tree.exists("e/ERRORS.$$$"));
        EXPECT_FALSE(tree.exists("e/$ZAV$.TMP"));
    }
};

TEST_F(CompileRun, RowAndColumn) {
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

TEST_F(CompileRun, RowOnlyInLowerCaseOnTheFirstLine) {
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

TEST_F(CompileRun, TheCopyKeepsLinesLongerThan255CharactersWhole) {
    const std::string longNote = "note: " + std::string(400, 'n');
    const std::string longError = "PROG.PAS(3,9): " + std::string(300, 'e');
    Result r = zav({"prog.pas"}, longNote + "\r\n" + longError + "\r\n");
    EXPECT_EQ(r.exitCode, 1);
    // Only the first 255 characters are scanned; nothing of the line is lost.
    EXPECT_EQ(errorFile(), longNote + "\nPROG.PAS(" + marker + "3," + marker + "9): " + std::string(300, 'e') + "\n");
}

TEST_F(CompileRun, ACommandLineCutShortIsReported) {
    // 14 characters of the template, a $F of 48 and a $O of 72.
    tree.write("work/" + std::string(30, 'd') + "/prog.pas", "program prog; begin end.\n");
    const std::string errorFile = "/OE:" + std::string(66, 'L') + ".LST";
    Result r = zav({errorFile, std::string(30, 'd') + "/prog.pas"}, "");
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
              "ZAV Warning:  Command line longer than 127 characters, the rest is cut off\n");
    EXPECT_EQ(r.exitCode, 0);
}

TEST_F(CompileRun, AssemblerRowFindsItsLinesByTheUniqueString) {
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

TEST_F(CompileRun, FifteenErrorsWithAndWithoutTheCopy) {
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

TEST_F(CompileRun, WithoutBatchModeThereIsNoStartupMacro) {
    Result r = zav({"/B-", "prog.pas"}, "PROG.PAS(3,9): x\n");
    EXPECT_EQ(r.exitCode, 1);
    std::vector<std::string> source = splitLines(handed());
    ASSERT_EQ(source.size(), 5u);
    EXPECT_TRUE(startsWith(source[0], "f4   ")) << source[0];
}

TEST_F(CompileRun, NoErrorLinesLeaveAnEmptyMacroFile) {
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

TEST_F(CompileRun, MissingErrorFile) {
    // The compiler writes its messages elsewhere; nothing ever makes E:ERRORS.LST.
    tree.write("bin/tpc", "#!/bin/sh\nrm -f '" + tree.path("e/ERRORS.LST") + "'\n", true);
    Result r = zav({"prog.pas"}, "");
    EXPECT_EQ(r.out, pasEcho());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(tree.read("e/ERRORS.MAC"), "");
    EXPECT_FALSE(tree.exists("e/ERRORS.LST"));
    expectWorkFilesGone();
}

TEST_F(CompileRun, MissingInterpreter) {
    Result r = zav({"/P-", "prog.pas"}, "PROG.PAS(1): x\n", {{"COMSPEC", "/nonexistent"}});
    EXPECT_EQ(r.out, pasEcho() + "ZAV Error:  DOS error on execution of target command line\n\a");
    EXPECT_EQ(r.exitCode, 129);
    EXPECT_EQ(tree.read("e/ERRORS.MAC"), "an old macro file");
    EXPECT_FALSE(tree.exists("handed.txt"));
}

// A configuration file gives the row a unique string and a lead-in that stands
// before it: the row number is the first one after the lead-in.
TEST_F(CompileRun, AMacroCompilerCommandCutShortIsReported) {
    // "QMAC $M $T B N" with names of 60 and 70 characters: 140.
    const std::string macroName = "E:" + std::string(54, 'M') + ".MAC";
    tree.write("work/ZAV.DAT", ".PAS tpc $F >$O\r\n..T E:" + std::string(64, 'T') + ".TMP\r\n..M " + macroName + "\r\n");
    Result r = zav({"/R", "prog.pas"}, "PROG.PAS(1): x\n");
    const std::string cutCommand = ("QMAC " + macroName + " E:" + std::string(64, 'T') + ".TMP B N").substr(0, 127);
    EXPECT_NE(r.out.find("ZAV Warning:  Command line longer than 127 characters, the rest is cut off\n" + cutCommand +
                         "\n\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.exitCode, 1);
}

TEST_F(CompileRun, LeadInFromAConfigurationFile) {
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

}  // namespace
