// The error-file processing and the macro compiler after it, without the
// compiler's run, over a real temporary tree: drives C and E mapped onto it, a
// fake QMAC on PATH that keeps a copy of the macro source.
#include "compile/error_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "compile/source_compile.h"
#include "core/config_block.h"
#include "core/run_state.h"
#include "platform/platform.h"
#include "support/fake_programs.h"
#include "support/in_process.h"
#include "support/lines.h"

namespace {

using zavtest::lines;

// What one processing left behind, read from the tree and the run state right after it.
struct Outcome {
    std::string console;
    std::string errorFile;      // E:ERRORS.LST afterwards
    std::string macroSource;    // what QMAC was handed; empty when it did not run
    bool qmacRan = false;
    int exitCode = -1;
};

// Each test sets up the configuration, hands an error file to process and compares the Outcome.
// The processing works on the global config and runState, which SetUp fills anew, so a test may
// change them freely; within one test the changes last from one process call to the next.
class ErrorFile : public zavtest::InProcessTest {
protected:
    void SetUp() override {
        InProcessTest::SetUp();
        tree.makeDirectory("e");
        tree.makeDirectory("work");
        zavtest::writeProgram(tree, "QMAC", zavtest::keepsMacroSource(tree) + "echo \"QMAC ran: $3 $4\"\n");
        // C is the root of the tree and E its directory e, so E:ERRORS.LST is e/ERRORS.LST on the
        // host and C:\WORK is work.
        env.set("ZAV_DRIVES", "C=" + tree.root() + ";E=" + tree.path("e"));
        // The host's own COMSPEC and TMP must not influence which shell or work files the test
        // meets.
        env.set("COMSPEC", std::nullopt);
        env.set("TMP", std::nullopt);
        env.set("PATH", zavtest::programPath(tree));
        startPlatform({"zav"});

        setBuiltinDefaults(config);
        config.pauseOnError = false;
        // The marker put before row and column in the annotated copy: (12,5) becomes (M12,M5).
        config.insertChar = 'M';
        std::memset(&runState, 0, sizeof runState);
        runState.runMode = RunMode::Compile;
        runState.sourceFile.assign("C:\\WORK\\PROG.PAS");
        // Derives the parts of the name, such as sourceExt, from sourceFile; it has to be called
        // again whenever a test assigns another source.
        splitSourceFile();
        runState.errorCopyFileName.assign("E:ERRORS.$$$");
        // As a compile run leaves it before its command runs.
        tree.write("e/ERRORS.MAC", "");
    }

    // Short templates, so that each macro line shows the values it was given.
    void useShortTemplates() {
        config.startupMacro.firstLine.assign("start r=$R s=$S c=$C");
        config.startupMacro.secondLine.clear();
        config.nextErrorMacro.firstLine.assign("next $U");
        config.nextErrorMacro.secondLine.clear();
        config.prevErrorMacro.firstLine.assign("prev $I");
        config.prevErrorMacro.secondLine.clear();
        config.jumpMacro.firstLine.assign("@$K r=$R s=$S c=$C");
        config.jumpMacro.secondLine.clear();
    }

    // Entries count from one: the default 10 is config.extensions[9].
    Outcome process(const std::string& errors, int16_t entry = 10) {
        tree.write("e/ERRORS.LST", errors);
        return processWithoutWriting(entry);
    }

    Outcome processWithoutWriting(int16_t entry = 10) {
        Outcome o;
        ::testing::internal::CaptureStdout();
        // A default CommandRun stands in for the compiler's run, so the result depends on the
        // error file alone.
        finishCompile(entry, CommandRun{});
        o.console = ::testing::internal::GetCapturedStdout();
        o.exitCode = runState.exitCode;
        o.errorFile = tree.read("e/ERRORS.LST");
        o.qmacRan = tree.exists("handed.txt");
        o.macroSource = tree.read("handed.txt");
        // The file's presence is what tells that QMAC ran; left in place, it would make the next
        // call in the same test report a run that did not happen.
        std::filesystem::remove(tree.path("handed.txt"));
        return o;
    }

    // The command as echoed, then the fake QMAC's own line with its third and fourth arguments,
    // then the closing message.
    static std::string qmacConsole() {
        return "QMAC E:ERRORS.MAC E:$ZAV$.TMP B N\n\nQMAC ran: B N\n\nZAV:  Macro file created for QEdit\n";
    }

    void expectWorkFilesGone() {
        EXPECT_FALSE(tree.exists("e/ERRORS.$$$"));
        EXPECT_FALSE(tree.exists("e/$ZAV$.TMP"));
    }
};

TEST_F(ErrorFile, RowAndColumnWithTheBuiltInTemplates) {
    Outcome o = process("Turbo Pascal  Version 7.0\r\nPROG.PAS(12,5): Error 3: Unknown identifier.\r\n");
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.console, qmacConsole());
    // The copy has LF line ends although the input has CR LF, and each number has its marker.
    EXPECT_EQ(o.errorFile, "Turbo Pascal  Version 7.0\nPROG.PAS(M12,M5): Error 3: Unknown identifier.\n");
    const std::string tail =
        "CursorRight MarkWord Copy PrevWindow GotoLine Paste Return NextWindow RepeatFind "
        "CursorRight MarkWord Copy BegLine MakeCtrOfScreen PrevWindow GotoColumn Paste Return "
        "MakeCtrOfScreen";
    EXPECT_EQ(o.macroSource,
              lines({"250 MacroBegin OneWindow EditFile \"C:\\WORK\\PROG.PAS\" Return HorizontalWindow "
                     "EditFile \"E:ERRORS.LST\" Return &",
                     "BegLine GotoLine \"2\" Return MakeCtrOfScreen PrevWindow BegLine GotoLine \"12\" "
                     "Return GotoColumn \"5\" Return MakeCtrOfScreen",
                     "f4   MacroBegin NextWindow EndLine Find \"PROG.PAS\" Return \"I\" Return BegLine "
                     "Find \"M\" Return \"I\" Return &",
                     tail,
                     "^f4  MacroBegin NextWindow BegLine Find \"PROG.PAS\" Return \"IB\" Return BegLine "
                     "Find \"M\" Return \"I\" Return &",
                     tail,
                     "@1 MacroBegin NextWindow BegLine GotoLine \"2\" Return MakeCtrOfScreen PrevWindow "
                     "BegLine GotoLine \"12\" Return GotoColumn \"5\" Return MakeCtrOfScreen"}));
    expectWorkFilesGone();
    // The values of the error stay in the run state after the processing.
    EXPECT_EQ(std::string(runState.errorRowText.data(), runState.errorRowText.size()), "12");
}

TEST_F(ErrorFile, RowOnlyLinesArePaddedToTheMarkerColumn) {
    // The prefix "PROG.PAS(12): " is 14 characters long, so the three lines are exactly 79, 100
    // and 78 long.
    const std::string x79 = "PROG.PAS(12): " + std::string(79 - 14, 'x');
    const std::string x100 = "PROG.PAS(12): " + std::string(100 - 14, 'y');
    const std::string x78 = "PROG.PAS(12): " + std::string(78 - 14, 'z');
    Outcome o = process(lines({"header", "PROG.PAS(12): Bad", x79, x100, x78}));
    // An error without a column gets "M1" at column 81, after padding to 80. The marker before the
    // row adds one character: the line of 79 fills the 80 exactly, that of 78 needs one blank, and
    // that of 100 is already past it and gets M1 directly behind its text.
    EXPECT_EQ(o.errorFile, lines({"header", "PROG.PAS(M12): Bad" + std::string(62, ' ') + "M1",
                                  "PROG.PAS(M12): " + std::string(65, 'x') + "M1",
                                  "PROG.PAS(M12): " + std::string(86, 'y') + "M1",
                                  "PROG.PAS(M12): " + std::string(64, 'z') + " M1"}));
    EXPECT_EQ(o.exitCode, 1);
}

TEST_F(ErrorFile, LinesThatAreNoErrorLinesAreCopiedAsTheyStand) {
    useShortTemplates();
    Outcome o = process(lines({"", "X", "PROG.PAS", "PROG.PAS(123456): too long", "here PROG.PAS, no digit",
                               "OTHER.PAS(3): elsewhere", "prog.pas(3): lower"}));
    // The name alone is not enough: a number must follow it, and one of six digits is not taken as
    // a row. Letter case does not matter, so the seventh line is the one error, while the copy
    // keeps its lower case.
    EXPECT_EQ(o.errorFile, lines({"", "X", "PROG.PAS", "PROG.PAS(123456): too long", "here PROG.PAS, no digit",
                                  "OTHER.PAS(3): elsewhere",
                                  "prog.pas(M3): lower" + std::string(61, ' ') + "M1"}));
    EXPECT_EQ(o.macroSource, lines({"start r=7 s=3 c=", "next PROG.PAS", "prev M", "@1 r=7 s=3 c="}));
}

// Lines longer than the 255 characters that are scanned are copied whole,
// the last one too when no line end follows it, however the buffer's end
// falls on it.
TEST_F(ErrorFile, LongLastLinesWithoutALineEndAreCopiedWhole) {
    // The lengths lie on both sides of 255 and of 512.
    for (int length : {254, 255, 256, 257, 511, 512, 513}) {
        SCOPED_TRACE(length);
        const std::string plain(static_cast<size_t>(length), 'x');
        // "PROG.PAS(7,2): " is 15 characters long, so the whole line has the length under test.
        const std::string error = "PROG.PAS(7,2): " + std::string(static_cast<size_t>(length - 15), 'y');
        Outcome o = process("PROG.PAS(1): a\n" + plain);
        // An error on the very first line puts an empty line before it in the copy, and the last
        // line gets the line end it lacked.
        EXPECT_EQ(o.errorFile, lines({"", "PROG.PAS(M1): a" + std::string(65, ' ') + "M1", plain}));
        o = process("head\n" + error);
        EXPECT_EQ(o.errorFile, lines({"head", "PROG.PAS(M7,M2): " + error.substr(15)}));
    }
}

// The copy is written only from the first error line on, the lines before it
// taken from the error file then: the copy is the same wherever that line
// stands, however the lines before it end, and wherever a buffer's end cuts it.
TEST_F(ErrorFile, TheCopyIsTheSameWhereverTheFirstErrorLineStands) {
    useShortTemplates();
    // Without batch mode no start macro is written; the next and prev macros depend on
    // writeErrorCopy instead.
    config.batchMode = false;
    const std::string error = "PROG.PAS(4,2): a";
    const std::string annotated = "PROG.PAS(M4,M2): a";
    // Plain lines of 40 characters, LF-ended: `count` of them.
    auto plainLines = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            std::string line = "compiling unit " + std::to_string(i) + " of the program";
            // The text around the number takes 30 characters, so the padding to 39 has room for
            // numbers of up to nine digits.
            text += line + std::string(39 - line.size(), '.') + "\n";
        }
        return text;
    };
    const std::string long300 = std::string(300, 'L');
    // For the cut at the block's end, 1638 lines of 40 characters make 65520 bytes and the eight
    // x's bring that to 65528. The error line therefore has its first eight characters, PROG.PAS,
    // before the 65536 boundary and its numbers after it. The 60000 lines of the last case are
    // 2400000 bytes.
    struct Case {
        const char* what;
        std::string errors;
        std::string copy;
    } cases[] = {
        {"on the first line", error + "\nnext\n", "\n" + annotated + "\nnext\n"},
        {"on the last line", "head\nmore\n" + error + "\n", "head\nmore\n" + annotated + "\n"},
        {"on the last line, without a line end", "head\n" + error, "head\n" + annotated + "\n"},
        {"after lines that end with CR LF", "a\r\nb\r\n" + error + "\r\nc\r\n", "a\nb\n" + annotated + "\nc\n"},
        {"after lines that end with a CR alone", "a\rb\r" + error + "\rc", "a\nb\n" + annotated + "\nc\n"},
        {"after LF lines and one CR LF", "a\nb\r\nc\n" + error + "\n", "a\nb\nc\n" + annotated + "\n"},
        {"after a line longer than 255", "a\n" + long300 + "\nb\n" + error + "\n",
         "a\n" + long300 + "\nb\n" + annotated + "\n"},
        // The first block of a text file is 64 KiB: the line across its end,
        // and the first error far beyond the first blocks read.
        {"cut by the first block's end", plainLines(1638) + "xxxxxxxx" + error + "\n",
         plainLines(1638) + "xxxxxxxx" + annotated + "\n"},
        {"beyond the first blocks", plainLines(60000) + error + "\n" + plainLines(3),
         plainLines(60000) + annotated + "\n" + plainLines(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome o = process(c.errors);
        EXPECT_EQ(o.exitCode, 1);
        // Compared as a truth value, so that a failure prints two sizes and not megabytes of text.
        EXPECT_TRUE(o.errorFile == c.copy) << o.errorFile.size() << " bytes against " << c.copy.size();
        expectWorkFilesGone();
    }
}

// Error lines between runs of lines that are passed in bulk, and across the
// ends of the text files' blocks: every one annotated, every line number right.
TEST_F(ErrorFile, ErrorLinesAmongPlainOnesAreAllFound) {
    useShortTemplates();
    config.batchMode = false;
    config.jumpMacro.firstLine.assign("f$K r=$R s=$S c=$C");
    std::vector<std::string> in, out;
    std::vector<std::string> jumps;
    // Before error i stand i % 4 plain lines, so runs of none to three alternate. They name
    // PROG.PAS as well, but with no number after it.
    for (int i = 1; in.size() < 9000; ++i) {
        for (int k = 0; k < i % 4; ++k) {
            in.push_back("unit " + std::to_string(i) + ", part " + std::to_string(k) + " of PROG.PAS compiled");
            out.push_back(in.back());
        }
        // Every third error has a row only, and so gets the padding and the M1 in the copy.
        bool column = i % 3 != 0;
        std::string row = std::to_string(i);
        in.push_back("PROG.PAS(" + row + (column ? ",7" : "") + "): message " + std::string(i % 50, 'm'));
        std::string annotated = "PROG.PAS(M" + row + (column ? ",M7" : "") + "): message " + std::string(i % 50, 'm');
        if (!column) annotated += std::string(annotated.size() < 80 ? 80 - annotated.size() : 0, ' ') + "M1";
        out.push_back(annotated);
        // A jump template that does not begin with @ gives macros for the first twelve errors. The
        // error has just been appended, so in.size() is its line number counted from one: the
        // first gives r=2 s=1 c=7.
        if (jumps.size() < 12)
            jumps.push_back("f" + std::to_string(jumps.size() + 1) + " r=" + std::to_string(in.size()) + " s=" + row +
                            " c=" + (column ? "7" : ""));
    }
    // The first line is a plain one, so the copy gains no head line and the line numbers agree
    // with and without it.
    for (bool copy : {true, false}) {
        SCOPED_TRACE(copy ? "copy on" : "copy off");
        config.writeErrorCopy = copy;
        Outcome o = process(lines(in));
        EXPECT_TRUE(o.errorFile == lines(copy ? out : in));
        std::vector<std::string> expected = jumps;
        if (copy) expected.insert(expected.begin(), {"next PROG.PAS", "prev M"});
        EXPECT_EQ(o.macroSource, lines(expected));
    }
}

TEST_F(ErrorFile, FirstLineErrorGetsAHeadLineInTheCopy) {
    useShortTemplates();
    Outcome o = process(lines({"PROG.PAS(4,2): a", "PROG.PAS(9,1): b"}));
    EXPECT_EQ(o.errorFile, lines({"", "PROG.PAS(M4,M2): a", "PROG.PAS(M9,M1): b"}));
    EXPECT_EQ(o.macroSource, lines({"start r=2 s=4 c=2", "next PROG.PAS", "prev M", "@1 r=2 s=4 c=2",
                                    "@2 r=3 s=9 c=1"}));
}

TEST_F(ErrorFile, WithoutTheCopyTheErrorFileStaysAndLinesKeepTheirNumbers) {
    useShortTemplates();
    config.writeErrorCopy = false;
    const std::string errors = lines({"PROG.PAS(4,2): a", "PROG.PAS(9): b"});
    Outcome o = process(errors);
    EXPECT_EQ(o.errorFile, errors);
    EXPECT_EQ(o.macroSource, lines({"start r=1 s=4 c=2", "@1 r=1 s=4 c=2", "@2 r=2 s=9 c="}));
    EXPECT_EQ(o.console, qmacConsole());
    EXPECT_EQ(o.exitCode, 1);
    expectWorkFilesGone();
}

TEST_F(ErrorFile, FifteenErrorsGetTenJumpMacros) {
    useShortTemplates();
    std::vector<std::string> errorLines = {"Compiling PROG.PAS"};
    for (int i = 1; i <= 15; ++i) errorLines.push_back("PROG.PAS(" + std::to_string(i * 10) + "): e");
    std::vector<std::string> jumps;
    for (int i = 1; i <= 10; ++i)
        jumps.push_back("@" + std::to_string(i % 10) + " r=" + std::to_string(i + 1) + " s=" +
                        std::to_string(i * 10) + " c=");

    for (bool copy : {true, false}) {
        SCOPED_TRACE(copy ? "copy on" : "copy off");
        config.writeErrorCopy = copy;
        Outcome o = process(lines(errorLines));
        std::vector<std::string> expected = {"start r=2 s=10 c="};
        if (copy) {
            expected.push_back("next PROG.PAS");
            expected.push_back("prev M");
        }
        expected.insert(expected.end(), jumps.begin(), jumps.end());
        EXPECT_EQ(o.macroSource, lines(expected));
        if (!copy) {
            EXPECT_EQ(o.errorFile, lines(errorLines));
            continue;
        }
        std::vector<std::string> annotated = {errorLines[0]};
        for (int i = 1; i <= 15; ++i) {
            std::string line = "PROG.PAS(M" + std::to_string(i * 10) + "): e";
            annotated.push_back(line + std::string(80 - line.size(), ' ') + "M1");
        }
        EXPECT_EQ(o.errorFile, lines(annotated));
        // The last error with a jump macro leaves its values behind.
        EXPECT_EQ(std::string(runState.errorNumberText.data(), runState.errorNumberText.size()), "0");
    }
}

TEST_F(ErrorFile, OtherJumpTemplatesGetTwelveMacrosNumberedInTwoDigits) {
    useShortTemplates();
    config.writeErrorCopy = false;
    config.batchMode = false;
    std::vector<std::string> errorLines;
    for (int i = 1; i <= 15; ++i) errorLines.push_back("PROG.PAS(" + std::to_string(i) + "): e");
    // Only an @ in the very first place limits the macros to ten: with a blank before it they run
    // to 12, like those of f.
    for (const char* head : {"f$K", " @$K"}) {
        SCOPED_TRACE(head);
        config.jumpMacro.firstLine.assign(head);
        Outcome o = process(lines(errorLines));
        std::vector<std::string> expected;
        for (int i = 1; i <= 12; ++i) expected.push_back(std::string(head).substr(0, head[0] == ' ' ? 2 : 1) +
                                                         std::to_string(i));
        EXPECT_EQ(o.macroSource, lines(expected));
    }
}

TEST_F(ErrorFile, UniqueAndLeadInStringsOfTheEntry) {
    useShortTemplates();
    config.writeErrorCopy = false;
    config.batchMode = false;
    config.jumpMacro.firstLine.assign("@$K s=$S c=$C u=$U l=$L");
    // The lead-in may stand before the unique text; the row follows the lead-in.
    config.extensions[9].uniqueString.assign("error");
    config.extensions[9].leadInString.assign("line");
    Outcome o = process(lines({"Line 14 col 3: Error in $N", "line 2 without the other word",
                               "error without the lead-in 5"}));
    // The first line has both words, in either order and any letter case. The second lacks "error"
    // and the third "line", so the 5 there makes no error line. Both texts appear in upper case in
    // the macro.
    EXPECT_EQ(o.macroSource, lines({"@1 s=14 c=3 u=ERROR l=LINE"}));

    // "** $F": two asterisks, a blank and the full name, upper-cased.
    runState.sourceFile.assign("C:\\WORK\\PROG.ASM");
    // Until this call the parts are still those of PROG.PAS from SetUp.
    splitSourceFile();
    o = process(lines({"Turbo Assembler", "**Error** c:\\work\\prog.asm(5) Undefined symbol: X1",
                       "**Error** OTHER.ASM(6) Undefined symbol"}), 1);
    // The 1 in X1 is not taken for a column, so $C stays empty. The entry's one text serves as
    // unique string and as lead-in.
    EXPECT_EQ(o.macroSource, lines({"@1 s=5 c= u=** C:\\WORK\\PROG.ASM l=** C:\\WORK\\PROG.ASM"}));
}

TEST_F(ErrorFile, SourceWithoutExtensionIsRecognisedByItsBareName) {
    useShortTemplates();
    config.writeErrorCopy = false;
    config.batchMode = false;
    config.jumpMacro.firstLine.assign("@$K s=$S u=$U");
    // With the extension empty the text looked for is PROG, without a dot.
    runState.sourceExt.clear();
    Outcome o = process(lines({"PROG(8): x"}));
    EXPECT_EQ(o.macroSource, lines({"@1 s=8 u=PROG"}));
}

TEST_F(ErrorFile, EmptyTemplateLinesAreLeftOut) {
    useShortTemplates();
    config.writeErrorCopy = false;
    config.batchMode = false;
    config.jumpMacro.secondLine.assign("$C");
    Outcome o = process(lines({"PROG.PAS(1,7): x", "PROG.PAS(2): y"}));
    // The second template line gives 7 for the first error but nothing for the second, which has
    // no column; it then vanishes instead of leaving a blank line.
    EXPECT_EQ(o.macroSource, lines({"@1 r=1 s=1 c=7", "7", "@2 r=2 s=2 c="}));
}

TEST_F(ErrorFile, NoErrorLineLeavesAnEmptyMacroFile) {
    const std::string errors = lines({"Turbo Pascal  Version 7.0", "12 lines, 0 errors"});
    Outcome o = process(errors);
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.console, "");
    EXPECT_FALSE(o.qmacRan);
    EXPECT_EQ(o.errorFile, errors);
    // The empty macro file that SetUp left must survive as it is.
    EXPECT_TRUE(tree.exists("e/ERRORS.MAC"));
    EXPECT_EQ(tree.read("e/ERRORS.MAC"), "");
    expectWorkFilesGone();
}

TEST_F(ErrorFile, MissingErrorFileIsLikeOneWithoutErrors) {
    Outcome o = processWithoutWriting();
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.console, "");
    EXPECT_FALSE(o.qmacRan);
    // The processing must not create the error file it did not find.
    EXPECT_FALSE(tree.exists("e/ERRORS.LST"));
    EXPECT_EQ(tree.read("e/ERRORS.MAC"), "");
    expectWorkFilesGone();
}

// The macro file is not claimed; its source stays, named, for the user, and the
// error file is the annotated copy the macros were made for.
TEST_F(ErrorFile, MacroCompilerThatCannotStartKeepsTheMacroSource) {
    // The compiler's run is skipped in these tests, so a shell that cannot start hits the macro
    // compiler alone.
    env.set("COMSPEC", "/nonexistent/shell");
    Outcome o = process(lines({"PROG.PAS(3): x"}));
    EXPECT_EQ(o.console, "QMAC E:ERRORS.MAC E:$ZAV$.TMP B N\n\n"
                         "ZAV Error:  DOS error on execution of target command line\n"
                         "ZAV Error:  The macro compiler did not run; the macro source is kept in E:$ZAV$.TMP\n");
    // A run whose macros were made ends with 1; this one must be told apart from it.
    EXPECT_EQ(o.exitCode, 129);
    EXPECT_FALSE(o.qmacRan);
    EXPECT_EQ(o.errorFile, lines({"", "PROG.PAS(M3): x" + std::string(65, ' ') + "M1"}));
    const std::string source = tree.read("e/$ZAV$.TMP");
    // rfind with position 0 tests that the source begins with this text.
    EXPECT_EQ(source.rfind("250 MacroBegin OneWindow EditFile \"C:\\WORK\\PROG.PAS\"", 0), 0u) << source;
    EXPECT_NE(source.find("\n@1 MacroBegin "), std::string::npos) << source;
    EXPECT_FALSE(tree.exists("e/ERRORS.$$$"));
    EXPECT_EQ(tree.read("e/ERRORS.MAC"), "");
}

// Without the copy a run with errors would end as one without.
TEST_F(ErrorFile, CopyThatCannotBeCreatedIsAnError) {
    // There is no directory NODIR under e, so the file cannot be created.
    runState.errorCopyFileName.assign("E:\\NODIR\\ERRORS.$$$");
    const std::string errors = lines({"PROG.PAS(3): x"});
    Outcome o = process(errors);
    EXPECT_EQ(o.exitCode, 129);
    EXPECT_EQ(o.console, "ZAV Error:  Error writing E:\\NODIR\\ERRORS.$$$\n");
    EXPECT_FALSE(o.qmacRan);
    EXPECT_EQ(o.errorFile, errors);
    EXPECT_EQ(tree.read("e/ERRORS.MAC"), "");
}

// The macro source cannot be made: the scan ends at the first error line, no
// macro compiler runs, and the error file, whose copy stopped short, is kept
// as the compiler wrote it.
TEST_F(ErrorFile, CutShortCopyDoesNotReplaceTheErrorFile) {
    config.tempFileName.assign("E:\\NODIR\\$ZAV$.TMP");
    // Had this command run, its output would show up in the console text compared below.
    config.macroCompilerCommand.assign("echo compiled");
    const std::string errors = lines({"head", "PROG.PAS(3): x", "PROG.PAS(4): y", "tail"});
    Outcome o = process(errors);
    EXPECT_EQ(o.exitCode, 129);
    EXPECT_EQ(o.console, "ZAV Error:  Error writing E:\\NODIR\\$ZAV$.TMP\n");
    EXPECT_EQ(o.errorFile, errors);
    // The unfinished copy is removed, not left beside the error file.
    EXPECT_FALSE(tree.exists("e/ERRORS.$$$"));
    EXPECT_EQ(tree.read("e/ERRORS.MAC"), "");
}

TEST_F(ErrorFile, LineNumbersBeyond16Bits) {
    useShortTemplates();
    config.writeErrorCopy = false;
    config.batchMode = false;
    std::string errors;
    errors.reserve(1200000);
    for (int i = 1; i < 40000; ++i) errors += "compiling\n";
    errors += "PROG.PAS(1): first\n";
    for (int i = 40001; i < 100001; ++i) errors += "compiling\n";
    errors += "PROG.PAS(2): second\n";
    Outcome o = process(errors);
    EXPECT_EQ(o.macroSource, lines({"@1 r=40000 s=1 c=", "@2 r=100001 s=2 c="}));
}

}  // namespace
