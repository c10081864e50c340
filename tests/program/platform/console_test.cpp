// The ruler of the defaults listing follows the locale's character set: the box
// drawing line in UTF-8, the code-page byte 0xC4 in a DOS code page, and "-"
// in any other, the C locale's ASCII above all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/run.h"
#include "support/temp_tree.h"

namespace zavtest {
namespace {

// A locale of the DOS code page 437, made with localedef into the tree; false
// where the system cannot make one (no charmaps installed).
bool makeCodePageLocale(const TempTree& tree) {
    tree.makeDirectory("locales");
    const std::string command = "localedef -f IBM437 -i C '" + tree.path("locales/C.IBM437") + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 && tree.exists("locales/C.IBM437/LC_CTYPE");
}

TEST(ConsoleRule, FollowsTheCharacterSetOfTheLocale) {
    const std::string utf8Line = "\xE2\x94\x80";
    TempTree locales;
    const bool codePage = makeCodePageLocale(locales);
    struct Case {
        const char* variable;
        const char* value;
        std::string line;
    } cases[] = {
        {"LC_ALL", "C.UTF-8", utf8Line},
        {"LANG", "C.UTF-8", utf8Line},
        {"LC_CTYPE", "C.UTF-8", utf8Line},
        {"LC_ALL", "C", "-"},
        {"LANG", "POSIX", "-"},
        {"ZAV_UNSET", "", "-"},
        {"LC_ALL", "C.IBM437", "\xC4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        if (c.line == "\xC4" && !codePage) {
            std::printf("SKIP: no locale of code page 437 can be made here\n");
            continue;
        }
        TempTree tree;
        zavtest::Run spec;
        spec.args = {"/S"};
        spec.drives = {{'C', tree.root()}};
        spec.env = {{c.variable, c.value}, {"LOCPATH", locales.path("locales")}};
        zavtest::Result result = zavtest::run(spec);
        size_t ruler = result.out.find("Command Line\n");
        ASSERT_NE(ruler, std::string::npos) << result.out;
        std::string line = result.out.substr(ruler + 13, result.out.find('\n', ruler + 13) - ruler - 13);
        std::string nine;
        for (int i = 0; i < 9; ++i) nine += c.line;
        std::string sixtyFour;
        for (int i = 0; i < 64; ++i) sixtyFour += c.line;
        EXPECT_EQ(line, nine + "   " + sixtyFour);
    }
}

}  // namespace
}  // namespace zavtest
