// The shell text built from an expanded command line: each inserted value, and
// each drive path written in the template, must reach the shell as plain data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/shell_quote.h"
#include "support/pieced_command.h"

namespace {

using zavtest::Piece;

// A small drive mapping of our own: C is the current drive, in \WORK; D's host
// directory has a blank in its name.
const char* hostDirOf(char letter) {
    // The cases list capitals only, so the letter is upper-cased first; that is how e:b and E:A in
    // a template reach the same directory.
    switch (upcaseChar(letter)) {
    case 'C': return "/host/c";
    case 'D': return "/mnt/my dir";
    case 'E': return "/run/zav";
    // Null marks an unmapped letter. Both functions below rest on it, so a drive added to this
    // switch is known to both at once.
    default: return nullptr;
    }
}

bool fakeDriveExists(char letter) { return hostDirOf(letter) != nullptr; }

// Maps a DOS name to a host path without looking at the disk. With a drive letter, the rest is
// hung on that drive's directory: E:ERRORS.LST gives /run/zav/ERRORS.LST. Without one, the name is
// on C, and in WORK unless it starts with a backslash: ERR.LST gives /host/c/WORK/ERR.LST. An
// unmapped letter or a path that does not fit gives false, with hostPath left untouched.
bool fakeHostPathOf(const char* dosName, int length, char* hostPath, int capacity) {
    // The name is taken by its length, so it need not end in a NUL.
    std::string name(dosName, static_cast<size_t>(length));
    std::string path;
    if (name.size() >= 2 && name[1] == ':') {
        if (!hostDirOf(name[0])) return false;
        path = hostDirOf(name[0]);
        name.erase(0, 2);
    } else {
        path = "/host/c";
        if (name.empty() || name[0] != '\\') path += "/WORK";
    }
    // A name that starts with a backslash gets its slash from the loop below, and an empty name
    // leaves the bare directory; any other needs the slash added here.
    if (!name.empty() && name[0] != '\\') path += '/';
    for (char c : name) path += c == '\\' ? '/' : c;
    // The ending NUL needs a byte too, so the longest path that fits has capacity - 1 characters.
    if (static_cast<int>(path.size()) >= capacity) return false;
    std::memcpy(hostPath, path.c_str(), path.size() + 1);
    return true;
}

const platform::posix::DriveLookup fakeDrives{fakeDriveExists, fakeHostPathOf, nullptr};
// Takes the place of a shell text, so that refusals can stand in the same tables as results.
const std::string refused = "<refused>";

// A piece marked 0 is template text; another mark is the letter of the value inserted there. The
// result is read by the returned length, not up to a NUL, so a stray NUL in the text would fail
// the comparison.
std::string shellTextOf(const std::vector<Piece>& pieces, int capacity = 16384) {
    zavtest::PiecedCommand built = zavtest::pieceTogether(pieces);
    std::vector<char> out(static_cast<size_t>(capacity) + 1);
    int n = platform::posix::buildShellText(built.command.data(), built.command.size(), &built.inserted,
                                            fakeDrives, out.data(), capacity);
    if (n < 0) return refused;
    return std::string(out.data(), static_cast<size_t>(n));
}

struct Case {
    const char* what;
    std::vector<Piece> pieces;
    std::string shell;
};

void checkCases(const std::vector<Case>& cases) {
    // EXPECT, not ASSERT: a failing row is reported by its name and the rows after it still run.
    for (const Case& c : cases) EXPECT_EQ(shellTextOf(c.pieces), c.shell) << c.what;
}

TEST(ShellQuote, BuiltInCommandLines) {
    checkCases({
        {"compiler, file names become quoted host paths, every blank kept",
         {{0, "tpc /q    "}, {'F', "C:\\WORK\\PROG.PAS"}, {0, "   >"}, {'O', "E:ERRORS.LST"}},
         "tpc /q    '/host/c/WORK/PROG.PAS'   >'/run/zav/ERRORS.LST'"},
        {"macro compiler, the $ of the work file does nothing",
         {{0, "QMAC "}, {'M', "E:ERRORS.MAC"}, {0, " "}, {'T', "E:$ZAV$.TMP"}, {0, " B N"}},
         "QMAC '/run/zav/ERRORS.MAC' '/run/zav/$ZAV$.TMP' B N"},
    });
}

TEST(ShellQuote, ValuesInEachPlace) {
    checkCases({
        {"bare: single quotes, ' as '\\''", {{0, "cc "}, {'1', "a'b"}, {0, " x"}}, "cc 'a'\\''b' x"},
        {"bare: shell syntax stays data", {{0, "cc "}, {'1', "$(x);y&z|w>v (u)"}},
         "cc '$(x);y&z|w>v (u)'"},
        {"bare: \" ` \\ and blanks", {{0, "cc "}, {'1', "\"`\\ \t"}}, "cc '\"`\\ \t'"},
        {"bare: an empty value inserts nothing", {{0, "cc "}, {'1', ""}, {0, " x"}}, "cc  x"},
        {"bare: values glued to template text", {{0, "-D"}, {'1', "a b"}, {0, ".x"}}, "-D'a b'.x"},
        {"single quotes: only ' is rewritten", {{0, "echo '-D"}, {'1', "a'b$c\"\\`"}, {0, "'"}},
         "echo '-Da'\\''b$c\"\\`'"},
        {"double quotes: $ ` \" \\ escaped", {{0, "echo \"-D"}, {'1', "a\"b$c`d\\e'f"}, {0, "\""}},
         "echo \"-Da\\\"b\\$c\\`d\\\\e'f\""},
        {"double quotes: an empty value", {{0, "echo \""}, {'1', ""}, {0, "\""}}, "echo \"\""},
        {"an escaped quote does not change the place", {{0, "echo \"a\\\""}, {'1', "x$"}, {0, "\""}},
         "echo \"a\\\"x\\$\""},
        {"a bare escaped quote opens nothing", {{0, "echo \\'"}, {'1', "v"}}, "echo \\''v'"},
        {"a file name on a missing drive is passed as written", {{0, "cc "}, {'F', "Q:\\X.PAS"}},
         "cc 'Q:\\X.PAS'"},
        {"a file name without a drive is on the current drive", {{0, "cc "}, {'O', "ERR.LST"}},
         "cc '/host/c/WORK/ERR.LST'"},
        {"a host path with a blank", {{0, "cc "}, {'F', "D:\\A.C"}}, "cc '/mnt/my dir/A.C'"},
        {"only F O M T are file names", {{0, "cc "}, {'1', "E:X"}, {0, " "}, {'N', "E:Y"}},
         "cc 'E:X' 'E:Y'"},
    });
}

TEST(ShellQuote, DrivePathsWrittenInTheTemplate) {
    // A drive path counts only at the start of the text or after a blank or one of = , ; | < > (
    // in the template. That is why E:B after & and E:X in -iE:X stay as they are. The characters
    // of a value do not end the word: E: with the value a;b'c and .OBJ is looked up as the single
    // name E:a;b'c.OBJ, and only the finished host path is quoted.
    checkCases({
        {"at the start", {{0, "E:TOOL -x"}}, "'/run/zav/TOOL' -x"},
        {"after each starter, either case",
         {{0, "cc -o=E:A,e:b;E:C|E:D <E:F (E:G) >E:H"}},
         "cc -o='/run/zav/A','/run/zav/b';'/run/zav/C'|'/run/zav/D' <'/run/zav/F' ('/run/zav/G') "
         ">'/run/zav/H'"},
        {"backslashes are part of the name", {{0, "cc >E:\\OUT\\A.LST"}}, "cc >'/run/zav/OUT/A.LST'"},
        {"the word ends at & \" ' `", {{0, "cc E:A&E:B E:C\"x\" E:D'y' E:E`z`"}},
         "cc '/run/zav/A'&E:B '/run/zav/C'\"x\" '/run/zav/D''y' '/run/zav/E'`z`"},
        {"a host directory with a blank", {{0, "cc >D:OUT"}}, "cc >'/mnt/my dir/OUT'"},
        {"a template $ in it stays", {{0, "cc E:$X"}}, "cc '/run/zav/$X'"},
        {"inside double quotes", {{0, "echo \"-o E:A$B\""}}, "echo \"-o /run/zav/A\\$B\""},
        {"inside single quotes", {{0, "echo '-o E:A'"}}, "echo '-o /run/zav/A'"},
        {"a drive letter inside a word", {{0, "cc -iE:X http://E:Y \"E:Z\""}}, "cc -iE:X http://E:Y \"E:Z\""},
        {"an escaped starter starts nothing", {{0, "cc \\;E:X"}}, "cc \\;E:X"},
        {"a value in the word joins the one DOS name",
         {{0, "cc -o E:"}, {'N', "a;b'c"}, {0, ".OBJ x"}}, "cc -o '/run/zav/a;b'\\''c.OBJ' x"},
        {"$D as the letter", {{0, "cc >"}, {'D', "C"}, {0, ":"}, {'P', "\\WORK\\"}, {'N', "PROG"}, {0, ".ERR"}},
         "cc >'/host/c/WORK/PROG.ERR'"},
        {"a value before the letter", {{0, "cc "}, {'1', "x"}, {0, "E:Y"}}, "cc 'x'E:Y"},
    });
}

// Written as it stands, a drive path on a drive that does not exist would name
// a file called "Q:..." in the current directory: the command is refused, and
// the letter, the first one found, upper-cased, is given back.
TEST(ShellQuote, ADrivePathOnAMissingDriveIsRefused) {
    struct MissingCase {
        const char* what;
        std::vector<Piece> pieces;
        char letter;
    } cases[] = {
        {"an unmapped letter", {{0, "cc Q:X >q:y"}}, 'Q'},
        {"the first of two", {{0, "cc >r:y Q:X"}}, 'R'},
        {"after a mapped one", {{0, "cc E:A >q:y"}}, 'Q'},
        {"$D of an unmapped drive", {{0, "cc "}, {'D', "Q"}, {0, ":X"}}, 'Q'},
    };
    for (const MissingCase& c : cases) {
        zavtest::PiecedCommand built = zavtest::pieceTogether(c.pieces);
        // Far more room than these commands need, so that a -1 below cannot come from a text that
        // does not fit.
        char out[256];
        platform::posix::ShellTextProblem problem{};
        // Called directly, not through shellTextOf, because that helper passes no problem and so
        // loses the reason and the letter.
        int n = platform::posix::buildShellText(built.command.data(), built.command.size(), &built.inserted,
                                                fakeDrives, out, sizeof out, &problem);
        EXPECT_EQ(n, -1) << c.what;
        EXPECT_EQ(problem.why, platform::posix::ShellRefusal::NoSuchDrive) << c.what;
        EXPECT_EQ(problem.named, c.letter) << c.what;
    }
    // Inside a word the letter names no drive; the text runs as written.
    EXPECT_EQ(shellTextOf({{0, "cc -iQ:X http://Q:Y"}}), "cc -iQ:X http://Q:Y");
}

TEST(ShellQuote, TemplateCharactersNextToAValue) {
    checkCases({
        {"a $ before a value is a plain dollar", {{0, "echo $"}, {'1', "HOME"}}, "echo \\$'HOME'"},
        {"the same in double quotes", {{0, "echo \"$"}, {'1', "(id)"}, {0, "\""}}, "echo \"\\$(id)\""},
        {"bare backslash before a value goes", {{0, "cc OUT\\"}, {'N', "PROG"}}, "cc OUT'PROG'"},
        {"backslash in double quotes before a plain character stays",
         {{0, "cc \"OUT\\"}, {'N', "PROG"}, {0, "\""}}, "cc \"OUT\\PROG\""},
        {"backslash in double quotes before $ goes",
         {{0, "cc \"OUT\\"}, {'1', "$x"}, {0, "\""}}, "cc \"OUT\\$x\""},
        {"backtick command before a value", {{0, "cc `echo -O2` "}, {'1', ";x"}}, "cc `echo -O2` ';x'"},
        {"values in a comment are left out", {{0, "cc "}, {'1', "a"}, {0, " # "}, {'2', "b\nid"}},
         "cc 'a' # "},
        {"a # inside a word is no comment", {{0, "cc a#"}, {'1', "b"}}, "cc a#'b'"},
    });
}

TEST(ShellQuote, RefusesWhatCannotBeMadeData) {
    // A value after ${A} or $'a' is refused although both are closed, while the test above accepts
    // one after a closed backtick command.
    checkCases({
        {"inside backticks", {{0, "cc `cat "}, {'1', "x"}, {0, "`"}}, refused},
        {"inside $(", {{0, "cc $(cat "}, {'1', "x"}, {0, ")"}}, refused},
        {"after ${", {{0, "cc ${A} "}, {'1', "x"}}, refused},
        {"after $'", {{0, "cc $'a' "}, {'1', "x"}}, refused},
        {"a NUL byte", {{0, "cc "}, {'I', std::string(1, '\0')}}, refused},
    });
    EXPECT_EQ(shellTextOf({{0, "cc $(pwd)"}}), "cc $(pwd)") << "no value there: runs as written";
    // The capacity counts the characters of the finished text, added quotes included: cc 'abc' has
    // 8, so 7 is one too few.
    EXPECT_EQ(shellTextOf({{0, "cc "}, {'1', "abc"}}, 7), refused) << "does not fit";
    EXPECT_EQ(shellTextOf({{0, "cc "}, {'1', "abc"}}, 8), "cc 'abc'");
}

}  // namespace
