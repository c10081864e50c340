// The configuration-file reader through the built program: a file is read
// with /R and written by /C into a copy of the program, whose /S listing and
// help screen then show what the reading stored.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/dos_tree.h"
#include "support/expected_listing.h"

namespace {

using zavtest::DosTree;
using zavtest::Result;

class ConfigReader : public testing::Test {
protected:
    void SetUp() override { tree.copyProgram("ZAV"); }

    // Reads the file as CFG.DAT into the copy ZAV; the switches come first.
    Result configure(const std::string& file, std::vector<std::string> switches = {}) {
        tree.write("CFG.DAT", file);
        std::vector<std::string> args = {"/P-"};
        args.insert(args.end(), switches.begin(), switches.end());
        args.push_back("/RCFG");
        args.push_back("/CZAV");
        return tree.zav(args);
    }
    std::string listing() { return tree.zav({"/S"}, "ZAV").out; }
    std::string help() { return tree.zav({}, "ZAV").out; }
    // The listing up to the key prompt: heading, ruler and rows.
    std::string table() {
        std::string out = listing();
        size_t end = out.find(zavtest::keyPrompt + "Error file: ");
        return end == std::string::npos ? out : out.substr(0, end);
    }

    // The Warning for a value that does not fit its field.
    static std::string cut(int line, const std::string& what, int capacity) {
        return "ZAV Warning:  Line " + std::to_string(line) + " of C:\\CFG.DAT: " + what + " longer than " +
               std::to_string(capacity) + " characters, cut\n";
    }

    DosTree tree;
    const std::string reading = "ZAV:  Reading configuration from C:\\CFG.DAT\n";
    const std::string written = "ZAV:  New defaults written to C:\\ZAV\n";
};

TEST_F(ConfigReader, EverySettingOfTheFileReachesTheCopy) {
    std::string file =
        "; settings of one configuration\r\n"
        "..T C:\\W\\MAC.TMP  \r\n"          // trailing blanks belong to the value
        "..O C:\\W\\ERR.LST\r\n"
        "..M C:\\W\\ERR.MAC\r\n"
        "..c qmac $M $T\r\n"
        "..B 250 Start &\r\n"
        "   Second line\r\n"
        "..Q @$K Jump\r\n"
        "..N Next &\r\n"
        "\tnext tail\r\n"
        "..P Prev\r\n"
        "..I 65\r\n"
        "..G off\r\n"
        "..W ON\r\n"
        ".pas tpc /q $F >$O\r\n"
        ".ASM \"tasm $F >$O\" \"** $F\" 'lead'\r\n"
        "..1 special $F\r\n"
        ". empty $F\r\n";
    // The file's settings win over the switches before it.
    auto result = configure(file, {"/B-", "/G+", "/W-"});
    EXPECT_EQ(result.out, reading + written);
    EXPECT_EQ(result.exitCode, 0);

    EXPECT_EQ(listing(), zavtest::listingHead() +
                             "   PAS      tpc /q $F >$O\n"
                             "   ASM      tasm $F >$O\n"
                             "            Unique string: \"** $F\"   Lead-in string: \"lead\"\n"
                             "    /1      special $F\n"
                             "            empty $F\n" +
                             zavtest::keyPrompt +
                             "Error file: C:\\W\\ERR.LST\n"
                             "Temp  file: C:\\W\\MAC.TMP  \n"
                             "Macro file: C:\\W\\ERR.MAC\n"
                             "\n"
                             "Startup macro:  250 Start Second line\n\n"
                             "Jump to error macro:  @$K Jump\n\n"
                             "Next error macro:  Next next tail\n\n"
                             "Prev error macro:  Prev\n\n"
                             "QMAC command line: qmac C:\\W\\ERR.MAC C:\\W\\MAC.TMP  \n");
    std::string screen = help();
    EXPECT_NE(screen.find("/G+ /G-   Default: OFF (-):  Guess"), std::string::npos) << screen;
    EXPECT_NE(screen.find("/B+ /B-   Default: ON  (+):  Batch"), std::string::npos);
    EXPECT_NE(screen.find("/P+ /P-   Default: OFF (-):  Pause"), std::string::npos);
    EXPECT_NE(screen.find("/Ichar    Default: CHR(  65 ):  Char"), std::string::npos);
    EXPECT_NE(screen.find("/Ofile    Default: C:\\W\\ERR.LST:  File"), std::string::npos);
}

TEST_F(ConfigReader, HeadOfALine) {
    struct Case { const char* line; const char* row; } cases[] = {
        {".pas tpc", "   PAS      tpc\n"},
        {".PAS   \t tpc  ", "   PAS      tpc  \n"},       // blanks and tabs before the value go
        {". tpc $F", "            tpc $F\n"},            // empty extension
        {".ABCDE x", "   ABCD      x\n"},                 // 4 characters, then the 6th is dropped
        {".PAS\ttpc", "   PAS\t      pc\n"},              // only a blank ends the token
        {"..1x $F", "   /1X      $F\n"},
    };
    for (const Case& c : cases) {
        auto result = configure(std::string(c.line) + "\n");
        EXPECT_EQ(result.out, reading + written) << c.line;
        EXPECT_EQ(table(), zavtest::listingHead() + c.row) << c.line;
    }
}

TEST_F(ConfigReader, LinesThatDoNotCount) {
    auto result = configure(
        "\n"
        "comment .PAS x\n"
        " .PAS indented\n"
        ".ASM\n"                // 4 characters
        ".ASM \n"               // 5 characters
        "..I 7\n"               // 5 characters: insertChar stays
        "..  word\n"            // "." alone
        ".C cc $F\n");
    EXPECT_EQ(result.out, reading + written);
    EXPECT_EQ(table(), zavtest::listingHead() + "     C      cc $F\n");
    EXPECT_NE(help().find("CHR( 255 )"), std::string::npos);
}

TEST_F(ConfigReader, CommandValues) {
    struct Case { const char* lines; const char* shown; } cases[] = {
        {"..BATCH ON\n", "Startup macro:  H ON\n"},
        {"..B NO\n", "Startup macro:  NO\n"},
        {"..B   \n", "Startup macro:  \n"},                // empty value: flag on, lines empty
        {"..Q @$K MacroBegin NextWindow BegLine Return\n",
         "Jump to error macro:  @$K MacroBegin NextWindow BegLine Return\n"},
        {"..N a & \nnot continued\n", "Next error macro:  a & \n"},
        {"..N a&\n", "Next error macro:  a&\n"},              // "&" on the last line
        {"..N a &", "Next error macro:  a &\n"},              // ... without a line end
        {"..P b&\n  .PAS x\n", "Prev error macro:  b"},        // refused continuation: old second line
        {"..P x&\nnext\n", "Prev error macro:  xnext\n"},    // joined with nothing between
    };
    for (const Case& c : cases) {
        auto result = configure(std::string(".PAS x\n") + c.lines, {"/B-"});
        std::string out = listing();
        EXPECT_NE(out.find(c.shown), std::string::npos) << c.lines << "\n" << out;
    }
}

TEST_F(ConfigReader, ValuesBeginningWithOSetOnlyTheFlag) {
    auto result = configure(".PAS x\n..B ON\n..Q On\n", {"/B-"});
    EXPECT_EQ(result.out, reading + written);
    std::string out = listing();
    EXPECT_NE(out.find(zavtest::builtinStartup), std::string::npos);
    EXPECT_NE(out.find(zavtest::builtinJump), std::string::npos);

    configure(".PAS x\n..B Off\n..Q OFF now\n");
    EXPECT_EQ(listing(), zavtest::listingHead() + "   PAS      x\n\nQEdit macro creation is disabled\n");
    EXPECT_NE(help().find("/B+ /B-   Default: OFF (-)"), std::string::npos);
}

// ..L by the on/off rule, kept in the byte after the insertion character,
// which every block written before holds as 0; the listing names it only when on.
TEST_F(ConfigReader, ColumnsAfterAColon) {
    struct Case { const char* line; bool on; } cases[] = {
        {"..L ON\n", true}, {"..L off now\n", false}, {"..l on\n", true},
        {"..L OFF\n", false}, {"..L   \n", true}, {"", false},
    };
    const size_t flagAt = tree.read("ZAV").size() - 16 - 1;   // the block's last byte, before the end marker
    for (const Case& c : cases) {
        auto result = configure(std::string(".PAS x\n") + c.line, {"/B-", "/W-"});
        EXPECT_EQ(result.out, reading + written) << c.line;
        EXPECT_EQ(tree.read("ZAV")[flagAt], c.on ? 1 : 0) << c.line;
        std::string files = zavtest::builtinFiles();
        if (c.on) files.insert(files.size() - 1, "Columns after a colon: ON\n");
        EXPECT_EQ(listing(), zavtest::listingHead() + "   PAS      x\n" + zavtest::keyPrompt + files +
                                 zavtest::builtinJump + zavtest::builtinQmac)
            << c.line;
    }
}

TEST_F(ConfigReader, InsertCharacter) {
    struct Case { const char* line; const char* shown; } cases[] = {
        {"..I 65\n", "CHR(  65 )"}, {"..I 321\n", "CHR(  65 )"}, {"..I 65 \n", "CHR( 255 )"},
        {"..I 6x\n", "CHR( 255 )"}, {"..I  #\n", "CHR(  35 )"}, {"..I  7\n", "CHR(   7 )"},
        {"..I   \n", "CHR( 255 )"},   // no character at all: unchanged
    };
    for (const Case& c : cases) {
        configure(std::string(".PAS x\n") + c.line);
        EXPECT_NE(help().find(c.shown), std::string::npos) << c.line;
    }
}

TEST_F(ConfigReader, ValuesAreCutToTheirFields) {
    std::string seventy(70, 'c');
    auto result = configure(".PAS " + seventy + "\n"
                            ".ASM '" + seventy + "' 'uuuuuuuuuuuuuuuuXX' 'llllllllllllllllYY'\n"
                            "..T " + std::string(100, 't') + "\n"
                            "..C " + std::string(130, 'q') + "\n");
    EXPECT_EQ(result.out, reading + cut(1, "command line", 64) + cut(2, "command line", 64) +
                              cut(2, "unique string", 16) + cut(2, "lead-in string", 16) + cut(3, "value", 79) +
                              cut(4, "value", 127) + written);
    EXPECT_EQ(result.exitCode, 0);
    std::string out = listing();
    EXPECT_NE(out.find("   PAS      " + std::string(64, 'c') + "\n   ASM"), std::string::npos) << out;
    EXPECT_NE(out.find("Unique string: \"" + std::string(16, 'u') + "\"   Lead-in string: \"" +
                       std::string(16, 'l') + "\"\n"),
              std::string::npos);
    EXPECT_NE(out.find("Temp  file: " + std::string(79, 't') + "\n"), std::string::npos);
    EXPECT_NE(out.find("QMAC command line: " + std::string(127, 'q') + "\n"), std::string::npos);
}

// Every value the reading cuts is named by its line, the file's other lines
// counted too; a value that fits exactly, a long line that is no command and a
// long value of a macro are not. What is stored is the value cut to its field.
TEST_F(ConfigReader, EveryCutIsNamedByItsLine) {
    const std::string x300(300, 'x');
    auto result = configure("; the comment counts as line 1, however long: " + x300 + "\n"
                            ".PAS x\n"
                            "..O " + std::string(79, 'o') + "\n"
                            "..M " + std::string(80, 'm') + "\n"
                            "..O E:" + std::string(78, 'O') + "\n"
                            "..N a&\n"
                            "  " + x300 + "\n"
                            "..P " + std::string(250, 'p') + "\n"
                            "..C " + std::string(127, 'q') + "\n");
    EXPECT_EQ(result.out, reading + cut(4, "value", 79) + cut(5, "value", 79) + cut(7, "line", 255) + written);
    EXPECT_EQ(result.exitCode, 0);
    std::string out = listing();
    EXPECT_NE(out.find("Error file: E:" + std::string(77, 'O') + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Macro file: " + std::string(79, 'm') + "\n"), std::string::npos);
    // The continuation line was cut at 255 characters, its blanks then stripped.
    EXPECT_NE(out.find("Next error macro:  a" + std::string(253, 'x') + "\n"), std::string::npos);
    EXPECT_NE(out.find("Prev error macro:  " + std::string(250, 'p') + "\n"), std::string::npos);
    EXPECT_NE(out.find("QMAC command line: " + std::string(127, 'q') + "\n"), std::string::npos);
}

TEST_F(ConfigReader, WarningsLeaveTheRunGoing) {
    std::string file =
        "..X something\n"
        ".PAS first\n"
        ".pas second\n"
        ".ASM 'tasm $F >$O\n";
    for (int i = 3; i <= 10; ++i) file += ".E" + std::to_string(i) + " xx\n";
    file += ".FULL x\n..1 xx\n.PAS third\n..z ignored\n";
    auto result = configure(file);
    EXPECT_EQ(result.out, reading +
                              "ZAV Warning:  Unknown configuration command \"..X\" ignored\n"
                              "ZAV Warning:  Duplicate definition for \"PAS\" ignored\n"
                              "ZAV Warning:  Unmatched ' in input line of C:\\CFG.DAT\n"
                              "ZAV Warning:  Extension table full, extension \"FULL\" ignored\n"
                              "ZAV Warning:  Extension table full, extension \"/1\" ignored\n"
                              "ZAV Warning:  Extension table full, extension \"PAS\" ignored\n"
                              "ZAV Warning:  Unknown configuration command \"..Z\" ignored\n" +
                              written);
    EXPECT_EQ(result.exitCode, 0);
    std::string rows = table();
    EXPECT_NE(rows.find("   PAS      first\n   ASM      tasm $F >$O\n    E3      xx\n"), std::string::npos) << rows;
    EXPECT_NE(rows.find("   E10      xx\n"), std::string::npos);
}

TEST_F(ConfigReader, ImproperContinuationIsAnErrorButTheReadingGoesOn) {
    auto result = configure(".PAS x\n..N first &\n  .ASM not a row\n.C cc $F\n");
    EXPECT_EQ(result.out, reading + "ZAV Error:  Improper macro continuation line\n" + written);
    // The write still happens; the Error's exit code stays.
    EXPECT_EQ(result.exitCode, 129);
    std::string out = listing();
    EXPECT_NE(out.find("   PAS      x\n     C      cc $F\n"), std::string::npos) << out;
    // The second line keeps what it held: the built-in tail.
    EXPECT_NE(out.find("Next error macro:  first " + zavtest::stepTail + "\n"), std::string::npos) << out;
}

TEST_F(ConfigReader, FailuresLeaveTheCopyAlone) {
    const std::string before = tree.read("ZAV");
    struct Case { std::string file; std::string out; } cases[] = {
        {"", reading + "ZAV Error:  No extensions found in C:\\CFG.DAT\n"},
        {"\x1a", reading + "ZAV Error:  No extensions found in C:\\CFG.DAT\n"},
        {"; only comments\n..G off\n", reading + "ZAV Error:  No extensions found in C:\\CFG.DAT\n"},
        {"\x1a.PAS x\n", reading + "ZAV Error:  No extensions found in C:\\CFG.DAT\n"},
    };
    for (const Case& c : cases) {
        auto result = configure(c.file);
        EXPECT_EQ(result.out, c.out) << c.file;
        EXPECT_EQ(result.exitCode, 129);
        EXPECT_EQ(tree.read("ZAV"), before);
    }

    // The message names the file as configured when it is not found.
    auto result = tree.zav({"/P-", "/Rnope", "/CZAV"});
    EXPECT_EQ(result.out, "ZAV Error:  nope.DAT cannot be found\n");
    EXPECT_EQ(result.exitCode, 129);

    // A directory of that name is found but cannot be read.
    tree.makeDirectory("DIR.DAT");
    result = tree.zav({"/P-", "/RDIR", "/CZAV"});
    const std::string error = "ZAV Error:  Error reading C:\\DIR.DAT\n";
    EXPECT_TRUE(result.out == error || result.out == "ZAV:  Reading configuration from C:\\DIR.DAT\n" + error)
        << result.out;
    EXPECT_EQ(result.exitCode, 129);
    EXPECT_EQ(tree.read("ZAV"), before);
}

TEST_F(ConfigReader, TextFileRules) {
    // Ctrl-Z ends the file; LF and CR alone end lines too; a last line without end counts.
    auto result = configure(".PAS a\r.ASM b\n.C ccc\r\n.D ddd\x1a.E eee\n");
    EXPECT_EQ(result.out, reading + written);
    EXPECT_EQ(table(), zavtest::listingHead() + "   PAS      a\n   ASM      b\n     C      ccc\n     D      ddd\n");

    result = configure(".PAS no line end");
    EXPECT_EQ(result.out, reading + written);
    EXPECT_EQ(table(), zavtest::listingHead() + "   PAS      no line end\n");
}

TEST_F(ConfigReader, LongLinesAndNulBytes) {
    std::string file = ".PAS " + std::string(5000, 'p') + ".ASM hidden\n" +
                       std::string(3000, 'z') + "\n" +
                       ".ASM tasm\n" +
                       std::string(".C a\0b", 6) + "\n" +
                       std::string("\0.D hidden\n", 11);
    auto result = configure(file);
    // Only the line that counts is named; the long line of z's is no command.
    EXPECT_EQ(result.out, reading + cut(1, "line", 255) + cut(1, "command line", 64) + written);
    EXPECT_EQ(table(), zavtest::listingHead() + "   PAS      " + std::string(64, 'p') +
                           "\n   ASM      tasm\n     C      " + std::string("a\0b", 3) + "\n");
}

TEST_F(ConfigReader, HugeFileIsReadToItsEnd) {
    std::string file;
    for (int i = 0; i < 65000; ++i) file += "; a comment line of the kind a long file is made of\n";
    file += ".PAS at the end\n";
    ASSERT_GT(file.size(), 3u << 20);
    auto result = configure(file);
    EXPECT_EQ(result.out, reading + written);
    EXPECT_EQ(table(), zavtest::listingHead() + "   PAS      at the end\n");
}

TEST_F(ConfigReader, BinaryFileEndsWithTheMessagesOfTheReader) {
    std::mt19937 random(1989);
    for (int round = 0; round < 4; ++round) {
        std::string file(200000, '\0');
        for (char& c : file) {
            c = static_cast<char>(random() & 0xFF);
            if (random() % 8 == 0) c = '.';   // plenty of lines that count
            if (c == '\x1a' && round < 3) c = 'z';   // the last round ends early at a Ctrl-Z
        }
        // An empty line first, in case the last random line asks for a continuation.
        if (round == 0) file += "\n\n.PAS x\n";
        auto result = configure(file);
        EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 129) << result.exitCode;
        EXPECT_TRUE(result.err.empty()) << result.err;
        // Every line is one of the reader's messages.
        const std::string& out = result.out;
        size_t start = 0;
        while (start < out.size()) {
            size_t end = out.find('\n', start);
            ASSERT_NE(end, std::string::npos);
            std::string line = out.substr(start, end - start);
            EXPECT_TRUE(line.rfind("ZAV:  ", 0) == 0 || line.rfind("ZAV Warning:  ", 0) == 0 ||
                        line.rfind("ZAV Error:  ", 0) == 0)
                << line;
            start = end + 1;
        }
        if (round == 0) EXPECT_EQ(result.out.substr(result.out.size() - written.size()), written);
    }
}

TEST_F(ConfigReader, ConfigureLeavesWorkFileNamesAsTheFileGivesThem) {
    tree.write("CFG.DAT", ".PAS x\n..O ERR.LST\n");
    auto result = tree.zav({"/P-", "/RCFG", "/CZAV"}, "", {{"TMP", "C:\\T"}});
    EXPECT_EQ(result.out, reading + written);
    EXPECT_NE(listing().find("Error file: ERR.LST\n"), std::string::npos);
}

// In a compile run the file's names win, /O and /M over them, and TMP goes
// in front of a name without a path: the echoed command line shows them.
TEST_F(ConfigReader, CompileWithConfigurationFile) {
    tree.write("PROG.PAS", "program p;\n");
    tree.makeDirectory("T");   // the error file's directory
    tree.write("CFG.DAT", ".PAS echo $O $M $T\n..O FROMFILE.LST\n..M C:\\FROM.MAC\n..T C:\\FROM.TMP\n");
    auto result = tree.zav({"/P-", "/Q-", "/RCFG", "/MC:\\OVER.MAC", "PROG.PAS"}, "", {{"TMP", "C:\\T"}});
    EXPECT_EQ(result.out.substr(0, reading.size()), reading);
    EXPECT_NE(result.out.find("\necho C:\\T\\FROMFILE.LST C:\\OVER.MAC C:\\FROM.TMP\n\n"), std::string::npos)
        << result.out;
    EXPECT_EQ(result.exitCode, 0);

    // Without /R no file is read, even when ZAV.DAT is at hand.
    tree.write("ZAV.DAT", ".PAS echo from the file\n");
    tree.write("CFG.DAT", "");
    result = tree.zav({"/P-", "/Q-", "/1", "PROG.PAS"});
    EXPECT_EQ(result.out.find("Reading configuration"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("No matching command line found for extension \"/1\""), std::string::npos);
}

}  // namespace
