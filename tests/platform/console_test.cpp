// The ruler of the defaults listing follows the locale's character set: the box
// drawing line in UTF-8, else the code-page byte 0xC4.
#include <gtest/gtest.h>

#include <string>

#include "support/run.h"
#include "support/temp_tree.h"

namespace zavtest {
namespace {

// Each case runs the program afresh with /S and one variable in spec.env, and reads the ruler from
// the line under the "Command Line" heading. The ZAV_UNSET row names no locale variable and
// expects the code-page byte.
TEST(ConsoleRule, FollowsTheCharacterSetOfTheLocale) {
    const std::string utf8Line = "\xE2\x94\x80";
    struct Case {
        const char* variable;
        const char* value;
        bool utf8;
    } cases[] = {
        {"LC_ALL", "C.UTF-8", true},
        {"LANG", "C.UTF-8", true},
        {"LC_CTYPE", "C.UTF-8", true},
        {"LC_ALL", "C", false},
        {"LANG", "POSIX", false},
        {"ZAV_UNSET", "", false},
    };
    for (const Case& c : cases) {
        TempTree tree;
        zavtest::Run spec;
        spec.args = {"/S"};
        spec.drives = {{'C', tree.root()}};
        spec.env = {{c.variable, c.value}};
        zavtest::Result result = zavtest::run(spec);
        size_t ruler = result.out.find("Command Line\n");
        ASSERT_NE(ruler, std::string::npos) << result.out;
        // 13 is the length of "Command Line\n", so the cut starts on the line below the heading
        // and stops before its newline.
        std::string line = result.out.substr(ruler + 13, result.out.find('\n', ruler + 13) - ruler - 13);
        std::string expected = c.utf8 ? utf8Line : std::string("\xC4");
        std::string nine;
        for (int i = 0; i < 9; ++i) nine += expected;
        // Sizes are in bytes: 9 * 3 + 3 = 30 for UTF-8, 9 + 3 = 12 for the single byte.
        EXPECT_EQ(line.substr(0, nine.size() + 3), nine + "   ") << c.variable << "=" << c.value;
        EXPECT_EQ(line.find(c.utf8 ? "\xC4" : "\xE2"), std::string::npos) << c.variable << "=" << c.value;
    }
}

}  // namespace
}  // namespace zavtest
