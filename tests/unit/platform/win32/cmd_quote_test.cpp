// The cmd.exe text built from an expanded command line: each inserted value
// must reach cmd.exe, and the program's splitting of its arguments, as the
// text it stands for. Built on every host: the quoting is pure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/cmd_quote.h"
#include "support/pieced_command.h"

namespace {

using platform::win32::CmdRefusal;
using zavtest::Piece;

// The reason for a refusal is dropped here; RefusesWhatCannotBeData calls buildCmdText itself to
// check it.
std::string cmdTextOf(const std::vector<Piece>& pieces, int capacity = 2048) {
    zavtest::PiecedCommand built = zavtest::pieceTogether(pieces);
    std::vector<char> out(static_cast<size_t>(capacity) + 1);
    platform::win32::CmdTextProblem problem{};
    int n = platform::win32::buildCmdText(built.command.data(), built.command.size(), &built.inserted, out.data(),
                                          capacity, problem);
    if (n < 0) return "<refused>";
    return std::string(out.data(), static_cast<size_t>(n));
}

struct Case {
    const char* what;
    std::vector<Piece> pieces;
    std::string text;
};

void checkCases(const std::vector<Case>& cases) {
    // The name of the row is printed with a mismatch, as the texts alone are hard to tell apart.
    for (const Case& c : cases) EXPECT_EQ(cmdTextOf(c.pieces), c.text) << c.what;
}

TEST(CmdQuote, PlainValuesGoInAsTheyAre) {
    // File names stay DOS names here, unlike in the shell text: no drive is looked up and no
    // backslash is turned.
    checkCases({
        {"the built-in compiler command",
         {{0, "tpc /q    "}, {'F', "C:\\WORK\\PROG.PAS"}, {0, "   >"}, {'O', "E:ERRORS.LST"}},
         "tpc /q    C:\\WORK\\PROG.PAS   >E:ERRORS.LST"},
        {"the macro compiler, $ and ! are plain",
         {{0, "QMAC "}, {'M', "E:ERRORS.MAC"}, {0, " "}, {'T', "E:$ZAV$.TMP"}, {0, " B N "}, {'1', "A!B!"}},
         "QMAC E:ERRORS.MAC E:$ZAV$.TMP B N A!B!"},
        {"an empty value inserts nothing", {{0, "cc "}, {'1', ""}, {0, " x"}}, "cc  x"},
    });
}

TEST(CmdQuote, ValuesThatCmdWouldActOnAreQuoted) {
    // The quotes go round the value alone, not round the whole argument: -I, the value \MY DIR and
    // .x give -I"\MY DIR".x, which the program's splitting joins into one argument.
    checkCases({
        {"a blank in TMP", {{0, "gcc "}, {'F', "D:\\HELLO.C"}, {0, " >"}, {'O', "C:\\USERS\\JOHN SMITH\\ERRORS.LST"},
                            {0, " 2>&1"}},
         "gcc D:\\HELLO.C >\"C:\\USERS\\JOHN SMITH\\ERRORS.LST\" 2>&1"},
        {"each character cmd acts on", {{0, "cc "}, {'1', "a b\tc&d|e<f>g^h(i)j,k;l=m@n+o"}},
         "cc \"a b\tc&d|e<f>g^h(i)j,k;l=m@n+o\""},
        {"a control character and 0xFF", {{0, "cc "}, {'I', "\x1b"}, {0, " "}, {'I', "\xff"}},
         "cc \"\x1b\" \"\xff\""},
        {"glued to template text", {{0, "-I"}, {'P', "\\MY DIR"}, {0, ".x"}}, "-I\"\\MY DIR\".x"},
    });
}

TEST(CmdQuote, TemplatesThatQuoteAlready) {
    // Whether a quote is open is carried from piece to piece. Inside the template's quotes a value
    // gets none of its own, as a second pair would close the first. Where a closing quote would
    // meet an opening one, both are left out, since "" inside quotes can be read as a quote
    // character: "a b" followed by "-x y" gives "a b-x y". A caret before a quote of ours would
    // escape it and leave the & of the value bare, so it is dropped.
    checkCases({
        {"\"$F\"", {{0, "gcc \""}, {'F', "D:\\MY PROJECTS\\A&B.C"}, {0, "\""}}, "gcc \"D:\\MY PROJECTS\\A&B.C\""},
        {">\"$O\"", {{0, "cc >\""}, {'O', "C:\\MY TEMP\\E.LST"}, {0, "\""}}, "cc >\"C:\\MY TEMP\\E.LST\""},
        {"\">$O\"", {{0, "cc \">"}, {'O', "C:\\MY TEMP\\E.LST"}, {0, "\""}}, "cc \">C:\\MY TEMP\\E.LST\""},
        {"a quote of ours and the template's next one become one stretch",
         {{0, "cc "}, {'1', "a b"}, {0, "\"-x y\""}}, "cc \"a b-x y\""},
        {"the template's closing quote and ours", {{0, "cc \"-I\""}, {'1', "a b"}}, "cc \"-Ia b\""},
        {"two quoted values side by side", {{0, "cc "}, {'1', "a b"}, {'2', "c;d"}}, "cc \"a bc;d\""},
        {"a caret before a value goes; before the template's own characters it stays",
         {{0, "echo a^&b ^"}, {'1', "&x"}}, "echo a^&b \"&x\""},
        {"a caret inside quotes is a caret", {{0, "echo \"^"}, {'1', "x"}, {0, "\""}}, "echo \"^x\""},
    });
}

// For the program's splitting, a backslash right before a double quote escapes
// it: quotes of ours go in front of backslashes, and the backslashes a value
// ends with are doubled before a quote of the template.
TEST(CmdQuote, BackslashesBeforeQuotes) {
    checkCases({
        {"a value that ends with one", {{0, "cc "}, {'D', "C"}, {0, ":"}, {'P', "\\MY DIR\\"}, {'N', "PROG"},
                                        {0, ".OBJ"}},
         "cc C:\"\\MY DIR\"\\PROG.OBJ"},
        {"the template's backslash before a value", {{0, "cc E:\\"}, {'N', "MY FILE"}, {0, ".OBJ"}},
         "cc E:\"\\MY FILE\".OBJ"},
        {"before the template's closing quote", {{0, "cd \""}, {'P', "\\MY DIR\\"}, {0, "\""}},
         "cd \"\\MY DIR\\\\\""},
        {"a plain value before the template's opening quote", {{0, "cc "}, {'P', "\\WORK\\"}, {0, "\"x\""}},
         "cc \\WORK\\\\\"x\""},
        {"the template's own \\\" stays", {{0, "cc \\\"x\\\""}}, "cc \\\"x\\\""},
    });
}

// cmd.exe replaces %NAME% inside quotes too. A % of a value stands between a
// closing and an opening quote, so that every name read between two % holds a
// quote; so does a value between two % of the template.
TEST(CmdQuote, PercentSigns) {
    // For %PATH% the text is ""%"PATH"%"": the name between the two % is "PATH" with its quotes,
    // not PATH. A backslash before the % moves out behind the closing quote, so A\%B gives
    // "A"\%"B". A plain value is quoted only when a % of the template stands on both sides of it;
    // after %OPTS% with no later %, D:\X.C stays bare.
    checkCases({
        {"in a file name", {{0, "cc "}, {'F', "D:\\100%.C"}}, "cc \"D:\\100\"%\".C\""},
        {"a value of two", {{0, "cc "}, {'1', "%PATH%"}}, "cc \"\"%\"PATH\"%\"\""},
        {"inside the template's quotes", {{0, "cc \"-D"}, {'1', "A%B"}, {0, "\""}}, "cc \"-DA\"%\"B\""},
        {"after a backslash", {{0, "cc "}, {'1', "A\\%B"}}, "cc \"A\"\\%\"B\""},
        {"between two % of the template", {{0, "echo %"}, {'1', "PATH"}, {0, "%"}}, "echo %\"PATH\"%"},
        {"after the template's %VAR%, with none after", {{0, "tpc %OPTS% "}, {'F', "D:\\X.C"}},
         "tpc %OPTS% D:\\X.C"},
        {"a quote between keeps them apart", {{0, "cc \"%A%\" \""}, {'F', "D:\\MY X.C"}, {0, "\" \"%B%\""}},
         "cc \"%A%\" \"D:\\MY X.C\" \"%B%\""},
    });
}

TEST(CmdQuote, RefusesWhatCannotBeData) {
    struct RefusedCase {
        const char* what;
        std::vector<Piece> pieces;
        CmdRefusal why;
        // The letter of the value at fault, or '\0' when the template itself is. The row for that
        // case gives its string a length of 5, as a plain literal would end at the NUL.
        char named;
    } cases[] = {
        {"a double quote", {{0, "cc "}, {'1', "-DX=\"y\""}}, CmdRefusal::ValueNotData, '1'},
        {"a line feed", {{0, "cc "}, {'I', "\n"}}, CmdRefusal::ValueNotData, 'I'},
        {"a carriage return", {{0, "cc \""}, {'I', "\r"}, {0, "\""}}, CmdRefusal::ValueNotData, 'I'},
        {"a NUL", {{0, "cc "}, {'I', std::string(1, '\0')}}, CmdRefusal::ValueNotData, 'I'},
        {"in quotes between two % of the template", {{0, "echo \"%"}, {'1', "PATH"}, {0, "%\""}},
         CmdRefusal::ValueNotData, '1'},
        {"a NUL of the template", {{0, std::string("cc \0x", 5)}}, CmdRefusal::HoldsNul, '\0'},
    };
    for (const RefusedCase& c : cases) {
        zavtest::PiecedCommand built = zavtest::pieceTogether(c.pieces);
        // Large enough for each row, so that the -1 comes from the content and not from the room.
        char out[256];
        platform::win32::CmdTextProblem problem{};
        int n = platform::win32::buildCmdText(built.command.data(), built.command.size(), &built.inserted, out,
                                              sizeof out, problem);
        EXPECT_EQ(n, -1) << c.what;
        EXPECT_EQ(problem.why, c.why) << c.what;
        EXPECT_EQ(problem.named, c.named) << c.what;
    }
    // The added quotes count towards the capacity: cc "a b" has 8 characters, so 7 is refused and
    // 8 is just enough.
    EXPECT_EQ(cmdTextOf({{0, "cc "}, {'1', "a b"}}, 7), "<refused>") << "does not fit";
    EXPECT_EQ(cmdTextOf({{0, "cc "}, {'1', "a b"}}, 8), "cc \"a b\"");
}

}  // namespace
