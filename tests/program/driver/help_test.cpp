// The usage screen as the built program writes it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/dos_tree.h"
#include "support/expected_messages.h"
#include "support/expected_usage.h"

namespace {

using zavtest::DosTree;
using zavtest::errorLines;
using zavtest::helpScreen;
using zavtest::HelpValues;

// The request ends the run before anything after it counts: FOO.PAS is not compiled, and the /X
// behind /H, an Error when it comes first, leaves the output and the exit code 0 as they are. Text
// stuck to the letter, as in /Hxyz, is ignored.
TEST(HelpScreen, ShownWithoutParametersOrForAHelpRequest) {
    DosTree tree;
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {}, {"?"}, {"/?"}, {"-?"}, {"/H"}, {"/h"}, {"-H"}, {"/Hxyz"}, {"?", "FOO.PAS"},
             {"/H", "/X"}}) {
        auto result = tree.zav(args);
        // The first case has no arguments, so args[0] may not be read there; the label stands in
        // for it in failure messages.
        std::string shown = args.empty() ? "(none)" : args[0];
        EXPECT_EQ(result.out, helpScreen()) << shown;
        EXPECT_EQ(result.exitCode, 0) << shown;
        EXPECT_EQ(result.err, "") << shown;
    }
}

// The long options every command-line tool of a POSIX host knows.
TEST(HelpScreen, LongOptionsForHelpAndVersion) {
    DosTree tree;
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // A long option still sees the switches before it: with /G- in front, the screen must show
    // guessing as off.
    HelpValues noGuess;
    noGuess.guess = false;
    for (const Case& c : std::vector<Case>{
             {{"--help"}, helpScreen()},
             {{"--help", "FOO.PAS"}, helpScreen()},
             {{"/G-", "--help"}, helpScreen(noGuess)},
             {{"--version"}, "ZAV:  Zavelin  2.08  17-Nov-1989\n"},
             {{"--version", "/X", "FOO.PAS"}, "ZAV:  Zavelin  2.08  17-Nov-1989\n"},
         }) {
        auto result = tree.zav(c.args);
        EXPECT_EQ(result.out, c.out) << c.args[0];
        EXPECT_EQ(result.exitCode, 0) << c.args[0];
        EXPECT_EQ(result.err, "") << c.args[0];
    }
    // Any other long option is named as it was given, with the usage screen
    // after it; "--" alone is still the switch "-".
    HelpValues noMacro;
    // In the /Q- case the Error must leave the earlier switch in force on the screen. That case
    // also shows that long options are matched with their case, and that parsing ends there, since
    // /X adds no second Error.
    noMacro.createMacro = false;
    for (const Case& c : std::vector<Case>{
             {{"--verbose", "FOO.PAS"}, errorLines("unknown option --verbose") + helpScreen()},
             {{"--helpme"}, errorLines("unknown option --helpme") + helpScreen()},
             {{"/Q-", "--Version", "/X"}, errorLines("unknown option --Version") + helpScreen(noMacro)},
             {{"--"}, errorLines("Unrecognized command switch \"-\"") + helpScreen()},
         }) {
        auto result = tree.zav(c.args);
        EXPECT_EQ(result.out, c.out) << c.args[0];
        EXPECT_EQ(result.exitCode, 129) << c.args[0];
    }
}

TEST(HelpScreen, ShowsTheSwitchesGivenBeforeTheHelpRequest) {
    DosTree tree;
    HelpValues values;
    values.createMacro = false;
    EXPECT_EQ(tree.zav({"/Q-", "/H"}).out, helpScreen(values));

    HelpValues allOff;
    allOff.guess = allOff.createMacro = allOff.batch = allOff.writeCopy = allOff.pause = false;
    auto result = tree.zav({"/G-", "/B-", "/Q-", "/W-", "/P-", "/?"});
    EXPECT_EQ(result.out, helpScreen(allOff));
    EXPECT_EQ(result.exitCode, 0);

    // /N is /G under another letter; /B on turns macro creation back on.
    HelpValues batch;
    // createMacro keeps its default here although /Q- was given, because the /B after it wins;
    // with the two in the other order this expectation would not hold.
    batch.guess = false;
    EXPECT_EQ(tree.zav({"/N-", "/Q-", "/B", "/H"}).out, helpScreen(batch));
}

TEST(HelpScreen, InsertionCharacterCodeIsRightAlignedInThreeColumns) {
    DosTree tree;
    struct Case {
        std::string argument;
        int shown;
    };
    // A number is kept in one byte: 300 shows as 300 - 256 = 44, and 2147483647, whose low eight
    // bits are all set, as 255. An argument that does not begin with a digit gives the code of its
    // first character, so A is 65 and *9 is 42. Digits followed by something else, as in 7x, show
    // 255. Leading zeros do not count towards the size of the number.
    for (const Case& c : std::vector<Case>{{"/I7", 7},
                                           {"/I64", 64},
                                           {"/I0", 0},
                                           {"/I300", 44},
                                           {"/IA", 65},
                                           {"/I*9", 42},
                                           {"/I7x", 255},
                                           {"/I2147483647", 255},
                                           {"/I00000000000000000065", 65}}) {
        HelpValues values;
        values.insertChar = c.shown;
        EXPECT_EQ(tree.zav({c.argument, "/H"}).out, helpScreen(values)) << c.argument;
    }
    // A number beyond 2^31 - 1 leaves the character alone, even where its low
    // bits would give another one.
    HelpValues seven;
    seven.insertChar = 7;
    // The low byte of 2147483648 is 0, and 4294967361 is 2^32 + 65, so a wrapped or truncated
    // value would show 0 or 65 instead of the 7 set before.
    EXPECT_EQ(tree.zav({"/I7", "/I2147483648", "/H"}).out, helpScreen(seven));
    EXPECT_EQ(tree.zav({"/I7", "/I4294967361", "/H"}).out, helpScreen(seven));
}

TEST(HelpScreen, ErrorAndMacroFileNamesGivenDoNotChangeTheNamesShown) {
    DosTree tree;
    EXPECT_EQ(tree.zav({"/OERR.OUT", "/MMY.MAC", "/H"}).out, helpScreen());
}

// A copy of the program whose stored block names other work files, as /C
// would leave it; returns its name in the tree.
std::string copyWithWorkFiles(const DosTree& tree, const std::string& errorFile,
                              const std::string& macroFile) {
    std::string image = zavtest::readFile(zavtest::zavBinary());
    std::string marker = std::string(1, '\x18') + "**ZAV 2.08** PATCH AREA>";
    // The search runs from the end, so an earlier occurrence of the same text in the image is
    // passed over. Without a match the result is an empty name, which callers must check before
    // running the copy.
    size_t block = image.rfind(marker);
    if (block == std::string::npos) return "";
    // A name field is a length byte and 79 characters padded with zeros: ERRORS.LST is stored as
    // 10, the name and 69 zeros. The name may not exceed 79 characters, or the unsigned
    // subtraction wraps. Replacing exactly 79 bytes keeps the image size and every later offset
    // unchanged.
    auto setName = [&](size_t offset, const std::string& name) {
        image[block + offset] = static_cast<char>(name.size());
        std::string field = name + std::string(79 - name.size(), '\0');
        image.replace(block + offset + 1, 79, field);
    };
    // Each field takes 80 bytes, so the second name begins right behind the first, at 106 + 80 =
    // 186.
    setName(106, errorFile);
    setName(186, macroFile);
    tree.write("BIN/zav", image, true);
    return "BIN/zav";
}

TEST(HelpScreen, TmpDirectoryGoesBeforeStoredNamesWithoutDriveOrDirectory) {
    DosTree tree;
    std::string copy = copyWithWorkFiles(tree, "ERRORS.LST", "X.MAC");
    ASSERT_FALSE(copy.empty());
    struct Case {
        const char* tmp;
        std::string errorFile;
        std::string macroFile;
    };
    // A backslash is put between TMP and the name unless TMP already ends in a backslash or a
    // colon. An empty TMP adds nothing, not even the backslash, which would move the files to the
    // root.
    for (const Case& c : std::vector<Case>{
             {"C:\\TEMP", "C:\\TEMP\\ERRORS.LST", "C:\\TEMP\\X.MAC"},
             {"C:\\TEMP\\", "C:\\TEMP\\ERRORS.LST", "C:\\TEMP\\X.MAC"},
             {"D:", "D:ERRORS.LST", "D:X.MAC"},
             {"", "ERRORS.LST", "X.MAC"}}) {
        HelpValues values;
        values.errorFile = c.errorFile;
        values.macroFile = c.macroFile;
        auto result = tree.zav({"/H"}, copy, {{"TMP", c.tmp}});
        EXPECT_EQ(result.out, helpScreen(values)) << c.tmp;
        EXPECT_EQ(result.exitCode, 0);
    }
    // A host directory is seen under its DOS name.
    tree.makeDirectory("TEMP");
    HelpValues host;
    host.errorFile = "C:\\TEMP\\ERRORS.LST";
    host.macroFile = "C:\\TEMP\\X.MAC";
    EXPECT_EQ(tree.zav({"/H"}, copy, {{"TMP", tree.path("TEMP")}}).out, helpScreen(host));

    HelpValues unset;
    unset.errorFile = "ERRORS.LST";
    unset.macroFile = "X.MAC";
    EXPECT_EQ(tree.zav({"/H"}, copy).out, helpScreen(unset));
}

TEST(HelpScreen, TmpLeavesNamesWithADriveOrDirectoryAlone) {
    DosTree tree;
    // The built-in names all carry a drive.
    EXPECT_EQ(tree.zav({"/H"}, "", {{"TMP", "C:\\TEMP"}}).out, helpScreen());

    // One name has a directory but no drive, the other only a leading backslash; either is enough
    // to keep TMP away.
    std::string copy = copyWithWorkFiles(tree, "SUB\\ERR.LST", "\\X.MAC");
    ASSERT_FALSE(copy.empty());
    HelpValues values;
    values.errorFile = "SUB\\ERR.LST";
    values.macroFile = "\\X.MAC";
    EXPECT_EQ(tree.zav({"/H"}, copy, {{"TMP", "C:\\TEMP"}}).out, helpScreen(values));
}

TEST(HelpScreen, OverlongTmpIsCutToAFileName) {
    DosTree tree;
    std::string copy = copyWithWorkFiles(tree, "E.LST", "M.MAC");
    ASSERT_FALSE(copy.empty());
    // 79 characters without a final backslash: the appended one is lost.
    std::string tmp = "C:\\" + std::string(76, 'T');
    // The 79 characters of TMP fill the whole name, so both files show the same text, without
    // E.LST or M.MAC, and the MORE added below is dropped too.
    HelpValues values;
    values.errorFile = tmp;
    values.macroFile = tmp;
    EXPECT_EQ(tree.zav({"/H"}, copy, {{"TMP", tmp + "MORE"}}).out, helpScreen(values));

    // This is the longest TMP that still leaves room: 73 characters, the backslash and a name of 5
    // make exactly 79, so substr cuts nothing off.
    std::string fits = "C:\\" + std::string(70, 'T');
    values.errorFile = (fits + "\\E.LST").substr(0, 79);
    values.macroFile = (fits + "\\M.MAC").substr(0, 79);
    EXPECT_EQ(tree.zav({"/H"}, copy, {{"TMP", fits}}).out, helpScreen(values));
}

TEST(HelpScreen, AnErrorComesBeforeTheScreenWithTheEarlierSwitchesShown) {
    DosTree tree;
    HelpValues values;
    // Only /Q- shows on the screen. The /W- stands behind the faulty /X and is not read, so
    // writeCopy keeps its default.
    values.createMacro = false;
    auto result = tree.zav({"/Q-", "/X", "/W-"});
    EXPECT_EQ(result.out, errorLines("Unrecognized command switch \"X\"") + helpScreen(values));
    EXPECT_EQ(result.exitCode, 129);
}

}  // namespace
