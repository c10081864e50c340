// Malformed command lines: each gets its Error, the usage screen and exit code 129.
#include <gtest/gtest.h>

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

struct ErrorCase {
    std::vector<std::string> args;
    std::string message;
    std::string before = "";   // what comes first, a Warning
};

TEST(SwitchErrors, EachReportsItsErrorThenTheUsageScreen) {
    DosTree tree;
    std::string longTail(298, 'y');
    for (const ErrorCase& c : std::vector<ErrorCase>{
             {{"/X"}, "Unrecognized command switch \"X\""},
             {{"-x", "FOO.PAS"}, "Unrecognized command switch \"X\""},
             {{"/"}, "Unrecognized command switch \" \""},
             {{"-"}, "Unrecognized command switch \" \""},
             {{"//x"}, "Unrecognized command switch \"/\""},
             {{"/0"}, "Unrecognized command switch \"0\""},
             {{"/#"}, "Unrecognized command switch \"#\""},
             {{"/A" + longTail}, "Unrecognized command switch \"A\""},
             {{"/I"}, "Insertion character missing on /I switch"},
             {{"-i", "FOO.PAS"}, "Insertion character missing on /I switch"},
             {{"/O"}, "File name missing on /O or /M switch"},
             {{"/M", "FOO.PAS"}, "File name missing on /O or /M switch"},
             {{"/B"}, "File name missing"},
             {{"/R"}, "File name missing"},
             {{"/Rmy", "/3"}, "File name missing"},
             {{"/S", "/R"}, "File name missing", "ZAV Warning:  /S is ignored: /R comes after it\n"},
         }) {
        auto result = tree.zav(c.args);
        EXPECT_EQ(result.out, c.before + errorLines(c.message) + helpScreen()) << c.args[0];
        EXPECT_EQ(result.exitCode, 129) << c.args[0];
        EXPECT_EQ(result.err, "") << c.args[0];
    }
}

// A file-name argument cut to the 79 characters of a DOS name would name
// another file: the Error shows the full DOS name built from the argument (the
// parameter keeps the 127 characters of a DOS command tail), the default
// extension counting too. A drive nearer to it would not help these names.
TEST(SwitchErrors, AFileNameArgumentLongerThan79Characters) {
    DosTree tree;
    const std::string tooLong = "Name longer than 79 characters: C:\\";
    for (const ErrorCase& c : std::vector<ErrorCase>{
             {{"/O" + std::string(80, 'o'), "FOO.PAS"}, tooLong + std::string(80, 'O')},
             {{"/M" + std::string(80, 'm'), "FOO.PAS"}, tooLong + std::string(80, 'M')},
             {{"/O" + std::string(200, 'o'), "FOO.PAS"}, tooLong + std::string(125, 'O')},
             {{"/R" + std::string(80, 'r'), "FOO.PAS"}, tooLong + std::string(80, 'R') + ".DAT"},
             {{"/R" + std::string(76, 'r'), "FOO.PAS"}, tooLong + std::string(76, 'R') + ".DAT"},
             {{"/C" + std::string(76, 'c')}, tooLong + std::string(76, 'C') + ".EXE"},
         }) {
        auto result = tree.zav(c.args);
        EXPECT_EQ(result.out, errorLines(c.message) + helpScreen()) << c.args[0];
        EXPECT_EQ(result.exitCode, 129) << c.args[0];
    }
    // 79 characters with the extension fit the argument, so no switch error;
    // its full name with drive and root does not, so the file cannot be found.
    auto result = tree.zav({"/P-", "/R" + std::string(75, 'r'), "FOO.PAS"});
    EXPECT_EQ(result.out, errorLines(tooLong + std::string(75, 'R') + ".DAT", false));
    EXPECT_EQ(result.exitCode, 129);
}

TEST(SwitchErrors, ParsingStopsAtTheFirstError) {
    DosTree tree;
    // Only the first Error is reported; the switches after it are not read.
    auto result = tree.zav({"/X", "/I", "/Q-"});
    EXPECT_EQ(result.out, errorLines("Unrecognized command switch \"X\"") + helpScreen());
    EXPECT_EQ(result.exitCode, 129);
}

TEST(SwitchErrors, NoPromptOncePausingIsSwitchedOff) {
    DosTree tree;
    HelpValues values;
    values.pause = false;
    auto result = tree.zav({"/P-", "/O"});
    EXPECT_EQ(result.out, errorLines("File name missing on /O or /M switch", false) + helpScreen(values));
    EXPECT_EQ(result.exitCode, 129);
}

TEST(SwitchErrors, ConfigureAndListingNeedNoSourceFile) {
    DosTree tree;
    // /S settles FILE only when one is given; a later /C makes FILE irrelevant.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{{"/R", "/C"}, {"/S"}}) {
        auto result = tree.zav(args);
        EXPECT_EQ(result.out.find("File name missing"), std::string::npos) << args[0];
        EXPECT_EQ(result.out.find("ZAV:  Zavelin"), std::string::npos) << args[0];
    }
}

}  // namespace
