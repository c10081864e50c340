// Work files whose names meet: an error file named like its own annotated copy
// (one ending in .$$$), two work files that name one file, a work file that
// names the source, the configuration file read or the program. One would
// destroy the other, so the run stops before anything runs; the error file
// alone may take the copy's name when no copy is made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/expected_messages.h"
#include "support/fake_programs.h"
#include "support/run.h"
#include "support/temp_tree.h"

namespace {

// A compile of prog.pas on drives C and E (and D, on E's directory), the
// compiler printing one error line, QMAC keeping the macro source it is handed.
class Compile {
public:
    Compile() {
        tree.makeDirectory("e");
        tree.write("work/prog.pas", source);
        tree.write("compiler-output", errors);
        zavtest::writeProgram(tree, "tpc", zavtest::printsFile(tree));
        zavtest::writeProgram(tree, "QMAC", zavtest::keepsMacroSource(tree));
        tree.write("e/ERRORS.MAC", "an old macro file");
    }

    zavtest::Run spec(const std::vector<std::string>& switches) const {
        zavtest::Run spec;
        spec.args = {"/P-"};
        spec.args.insert(spec.args.end(), switches.begin(), switches.end());
        spec.args.push_back("prog.pas");
        spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}, {'D', tree.path("e")}};
        spec.env = {{"PATH", zavtest::programPath(tree)}};
        spec.cwd = tree.path("work");
        return spec;
    }
    zavtest::Result run(const std::vector<std::string>& switches) const { return zavtest::run(spec(switches)); }

    zavtest::TempTree tree;
    const std::string source = "program prog; begin end.\n";
    const std::string errors = "PROG.PAS(3,7): Error 3\nother\n";
};

TEST(ErrorFileNames, AnErrorFileNamedLikeItsCopyIsReadOnlyWithoutTheCopy) {
    struct Case {
        const char* name;
        const char* host;
    } cases[] = {{"E:OUT.$$$", "e/OUT.$$$"}, {"e:\\out.$$$", "e/out.$$$"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Compile compile;
        // With the copy, its creation would empty the error file before a line was read.
        zavtest::Result r = compile.run({"/B-", "/Q", std::string("/O") + c.name});
        EXPECT_EQ(r.out, zavtest::errorLines(std::string(c.name) + " and " + c.name +
                                                 " name the same file: one would destroy the other",
                                             false));
        EXPECT_EQ(r.exitCode, 129);
        EXPECT_FALSE(compile.tree.exists(c.host)) << "the compiler ran";

        // Without it the error file is kept and read.
        r = compile.run({"/B-", "/Q", "/W-", std::string("/O") + c.name});
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_EQ(compile.tree.read(c.host), compile.errors);
        // Without a copy there are no step macros; the jump macro still comes.
        EXPECT_EQ(compile.tree.read("handed.txt"),
                  "@1 MacroBegin NextWindow BegLine GotoLine \"1\" Return MakeCtrOfScreen PrevWindow BegLine "
                  "GotoLine \"3\" Return GotoColumn \"7\" Return MakeCtrOfScreen\n");
    }
}

// The names as the run has them: the error file, the macro source, the macro
// file, the copy, and the source file last.
TEST(ErrorFileNames, WorkFilesThatNameOneFileStopTheRunBeforeItStarts) {
    struct Case {
        const char* what;
        std::vector<std::string> switches;
        std::string config;   // ZAV.DAT, read with /R when given
        std::string first;
        std::string second;
    } cases[] = {
        {"/O and /M", {"/OE:X.LST", "/Me:x.lst"}, "", "E:X.LST", "e:x.lst"},
        {"the macro source and the error file", {"/R"}, ".PAS tpc $F >$O\n..T E:ERRORS.LST\n", "E:ERRORS.LST",
         "E:ERRORS.LST"},
        {"the macro source and the macro file", {"/R"}, ".PAS tpc $F >$O\n..T E:ERRORS.MAC\n", "E:ERRORS.MAC",
         "E:ERRORS.MAC"},
        {"the macro file and the copy", {"/ME:ERRORS.$$$"}, "", "E:ERRORS.$$$", "E:ERRORS.$$$"},
        {"the error file and the source", {"/Oprog.pas"}, "", "prog.pas", "C:\\WORK\\PROG.PAS"},
        {"the macro file and the source", {"/MC:\\WORK\\PROG.PAS"}, "", "C:\\WORK\\PROG.PAS", "C:\\WORK\\PROG.PAS"},
        {"two drives on one directory", {"/OD:X", "/ME:X"}, "", "D:X", "E:X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Compile compile;
        if (!c.config.empty()) compile.tree.write("work/ZAV.DAT", c.config);
        zavtest::Result r = compile.run(c.switches);
        std::string reading = c.config.empty() ? "" : "ZAV:  Reading configuration from C:\\WORK\\ZAV.DAT\n";
        EXPECT_EQ(r.out, reading + zavtest::errorLines(c.first + " and " + c.second +
                                                           " name the same file: one would destroy the other",
                                                       false));
        EXPECT_EQ(r.exitCode, 129);
        EXPECT_FALSE(compile.tree.exists("e/ERRORS.LST")) << "the compiler ran";
        EXPECT_FALSE(compile.tree.exists("e/X")) << "the compiler ran";
        EXPECT_EQ(compile.tree.read("work/prog.pas"), compile.source);
        EXPECT_EQ(compile.tree.read("e/ERRORS.MAC"), "an old macro file");
    }
    // Without macros only the error file is used: the macro file may be anything.
    Compile compile;
    zavtest::Result r = compile.run({"/Q-", "/ME:ERRORS.LST"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(compile.tree.read("e/ERRORS.LST"), compile.errors);
}

// What the run reads must survive what it writes: a work file that names the
// configuration file being read, or the program itself, stops the run too. A
// file of that name that is not read is no input.
TEST(ErrorFileNames, AWorkFileThatNamesWhatTheRunReadsStopsTheRunBeforeItStarts) {
    const std::string config = ".PAS tpc $F >$O\n";
    struct Case {
        const char* what;
        std::vector<std::string> switches;
        std::string configFile;   // in the tree
        std::string configLines;
        std::string first;
        std::string second;
    } cases[] = {
        {"/O over the configuration read", {"/RE:CFG.DAT", "/OE:CFG.DAT"}, "e/CFG.DAT", config, "E:CFG.DAT",
         "E:\\CFG.DAT"},
        {"/M over it, by another drive", {"/RE:CFG.DAT", "/MD:cfg.dat"}, "e/CFG.DAT", config, "D:cfg.dat",
         "E:\\CFG.DAT"},
        {"a configured macro source over it", {"/R"}, "work/ZAV.DAT", config + "..T C:\\WORK\\ZAV.DAT\n",
         "C:\\WORK\\ZAV.DAT", "C:\\WORK\\ZAV.DAT"},
        {"/O over the program", {"/OC:\\BIN\\ZAV.EXE"}, "", "", "C:\\BIN\\ZAV.EXE", "C:\\BIN\\ZAV"},
        {"/M over the program", {"/MC:\\BIN\\zav"}, "", "", "C:\\BIN\\zav", "C:\\BIN\\ZAV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Compile compile;
        const std::string program = compile.tree.path("bin/zav");
        std::filesystem::copy_file(zavtest::zavBinary(), program);
        const std::string programBytes = compile.tree.read("bin/zav");
        if (!c.configFile.empty()) compile.tree.write(c.configFile, c.configLines);
        zavtest::Run spec = compile.spec(c.switches);
        spec.program = program;
        zavtest::Result r = zavtest::run(spec);
        std::string reading;
        if (!c.configFile.empty())
            reading = "ZAV:  Reading configuration from " +
                      std::string(c.configFile[0] == 'e' ? "E:\\CFG.DAT" : "C:\\WORK\\ZAV.DAT") + "\n";
        EXPECT_EQ(r.out, reading + zavtest::errorLines(c.first + " and " + c.second +
                                                           " name the same file: one would destroy the other",
                                                       false));
        EXPECT_EQ(r.exitCode, 129);
        EXPECT_FALSE(compile.tree.exists("e/ERRORS.LST")) << "the compiler ran";
        if (!c.configFile.empty()) EXPECT_EQ(compile.tree.read(c.configFile), c.configLines);
        EXPECT_EQ(compile.tree.read("bin/zav"), programBytes);
        EXPECT_EQ(compile.tree.read("e/ERRORS.MAC"), "an old macro file");
    }
    // Without /R the configuration file is not read, and may be written.
    Compile compile;
    compile.tree.write("e/CFG.DAT", config);
    zavtest::Result r = compile.run({"/OE:CFG.DAT"});
    EXPECT_EQ(r.exitCode, 1) << r.out;
}

}  // namespace
