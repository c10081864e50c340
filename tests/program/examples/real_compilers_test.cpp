// The bundled example configurations, each driving its real compiler over the
// bundled broken source, as a user would run them: the rows and columns that
// ZAV found, as the jump macros name them and as the annotated error file marks
// them. The examples keep the macro source as the macro file (their ..C is
// `cp $T $M`), so E:ERRORS.MAC is the macro text itself. A compiler that is
// not installed skips its case.
#include <gtest/gtest.h>

#include <unistd.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "support/lines.h"
#include "support/run.h"
#include "support/temp_tree.h"

namespace {

using zavtest::splitLines;

struct Found {
    std::string row;
    std::string column;   // empty: the line gives none that ZAV may take
};

struct Example {
    const char* name;       // of the test case
    const char* compiler;   // the program that must be installed
    const char* config;     // under examples/
    const char* source;     // under examples/broken/
    std::vector<Found> errors;
};

void PrintTo(const Example& example, std::ostream* out) { *out << example.name; }

// The positions are those this compiler reports for the broken source. fpc
// writes "broken.pas(4,8)"; gcc, g++ and gfortran write "broken.c:7:12:",
// whose column their examples take with ..L ON; javac gives none.
const Example examples[] = {
    {"C", "gcc", "gcc.dat", "broken.c", {{"6", "5"}, {"7", "12"}}},
    {"Cpp", "g++", "gcc.dat", "broken.cpp", {{"5", "16"}, {"10", "39"}}},
    // The last is fpc's closing "There were 3 errors" line, which names the
    // source file at the end of the module.
    {"Pascal", "fpc", "fpc.dat", "broken.pas", {{"3", "11"}, {"4", "3"}, {"4", "8"}, {"6", ""}}},
    {"Fortran", "gfortran", "gfortran.dat", "broken.f90", {{"3", "9"}, {"4", "14"}}},
    // javac stops at the syntax error; the undeclared name on row 4 is never reached.
    {"Java", "javac", "javac.dat", "Broken.java", {{"3", ""}}},
};

bool installed(const std::string& program) {
    for (const char* dir : {"/usr/bin/", "/bin/"})
        if (::access((dir + program).c_str(), X_OK) == 0) return true;
    return false;
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

struct JumpMacro {
    std::string key;
    int errorLine;   // $R: the line of the annotated error file
    std::string tail;   // what follows "MacroBegin NextWindow ": the start-up macro's second line
    Found found;
};

// The built-in jump macro: "@$K ... GotoLine "$R" ... GotoLine "$S" ... GotoColumn "$C" ...".
std::vector<JumpMacro> jumpMacros(const std::vector<std::string>& macroLines) {
    static const std::regex shape(
        "@(\\d) MacroBegin NextWindow (BegLine GotoLine \"(\\d+)\" Return MakeCtrOfScreen "
        "PrevWindow BegLine GotoLine \"(\\d+)\" Return GotoColumn \"(\\d*)\" Return MakeCtrOfScreen)");
    std::vector<JumpMacro> macros;
    for (const std::string& line : macroLines) {
        std::smatch m;
        if (!std::regex_match(line, m, shape)) continue;
        macros.push_back({m[1], std::stoi(m[3]), m[2], {m[4], m[5]}});
    }
    return macros;
}

constexpr char marker = '\xFF';   // the built-in insertion character

int countMarkers(const std::string& line) {
    int count = 0;
    for (char c : line) count += c == marker;
    return count;
}

// The digits right after the marker at `at`, up to the first non-digit.
std::string digitsAfter(const std::string& line, size_t at) {
    size_t end = at + 1;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
    return line.substr(at + 1, end - at - 1);
}

// An annotated error line: a marker before the row, and one before the column,
// or, for a line without a column, a marker and the column 1 at its end.
void expectMarkers(const std::string& line, const Found& found) {
    ASSERT_EQ(countMarkers(line), 2) << line;
    size_t first = line.find(marker);
    size_t second = line.find(marker, first + 1);
    EXPECT_EQ(digitsAfter(line, first), found.row) << line;
    if (!found.column.empty()) {
        EXPECT_EQ(digitsAfter(line, second), found.column) << line;
        return;
    }
    EXPECT_EQ(line.substr(second), std::string(1, marker) + "1") << line;
    // Padded with blanks so that the column marker stands at column 81 where
    // the line leaves room.
    if (line.size() <= 82) EXPECT_EQ(second, 80u) << line;
}

// Runs ZAV as given, with drive E the work tree, and checks what it found
// against the example's errors.
void expectErrorsFound(const Example& example, zavtest::Run spec, const zavtest::TempTree& work,
                       const std::string& dosSource) {
    spec.env["PATH"] = "/usr/bin:/bin";
    spec.env["LANG"] = "C.UTF-8";
    zavtest::Result result = zavtest::run(spec);

    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_EQ(result.out.find("ZAV Error"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("ZAV Warning"), std::string::npos) << result.out;
    std::string done = "ZAV:  Macro file created for QEdit\n";
    ASSERT_GE(result.out.size(), done.size()) << result.out;
    EXPECT_EQ(result.out.substr(result.out.size() - done.size()), done);

    std::vector<std::string> macroLines = splitLines(work.read("ERRORS.MAC"));
    std::vector<std::string> errorLines = splitLines(work.read("ERRORS.LST"));
    std::vector<JumpMacro> macros = jumpMacros(macroLines);

    ASSERT_EQ(macros.size(), example.errors.size()) << work.read("ERRORS.LST");
    for (size_t i = 0; i < macros.size(); ++i) {
        const JumpMacro& macro = macros[i];
        SCOPED_TRACE("error " + std::to_string(i + 1));
        EXPECT_EQ(macro.key, std::to_string(i + 1));
        EXPECT_EQ(macro.found.row, example.errors[i].row);
        EXPECT_EQ(macro.found.column, example.errors[i].column);
        ASSERT_GE(macro.errorLine, 1);
        ASSERT_LE(macro.errorLine, static_cast<int>(errorLines.size()));
        expectMarkers(errorLines[macro.errorLine - 1], example.errors[i]);
    }
    // Every marked line of the copy is one of the errors above.
    int marked = 0;
    for (const std::string& line : errorLines) marked += countMarkers(line) > 0;
    EXPECT_EQ(marked, static_cast<int>(example.errors.size()));
    // Whatever the locale of the user's shell, the compiler runs in the C
    // locale of its command line: its messages are plain ASCII.
    for (const std::string& line : errorLines)
        for (char c : line) EXPECT_TRUE(c == marker || static_cast<unsigned char>(c) < 0x80) << line;

    // The start-up macro opens the source under the name the editor sees, and
    // goes to the first error.
    ASSERT_GE(macroLines.size(), 2u);
    EXPECT_NE(macroLines[0].find("EditFile \"" + dosSource + "\""), std::string::npos) << macroLines[0];
    EXPECT_EQ(macroLines[1], macros[0].tail);
}

class RealCompiler : public ::testing::TestWithParam<Example> {};

TEST_P(RealCompiler, FindsTheRowsAndColumnsOfTheBrokenSource) {
    const Example& example = GetParam();
    if (!installed(example.compiler)) GTEST_SKIP() << example.compiler << " is not installed";

    // Drive C is the repository itself, so that every name stays far below the
    // 79 characters of a DOS name wherever the repository lies.
    zavtest::TempTree work;
    zavtest::Run spec;
    spec.args = {std::string("/Rexamples/") + example.config,
                 std::string("examples/broken/") + example.source};
    spec.drives = {{'C', ZAV_SOURCE_DIR}, {'E', work.root()}};
    spec.cwd = ZAV_SOURCE_DIR;
    expectErrorsFound(example, spec, work, upper(std::string("C:\\EXAMPLES\\BROKEN\\") + example.source));
}

// $N holds only the first 8 characters of a name: the examples must find the
// errors of a source file whose name is longer, as most names are.
TEST_P(RealCompiler, FindsThemUnderALongFileName) {
    const Example& example = GetParam();
    if (!installed(example.compiler)) GTEST_SKIP() << example.compiler << " is not installed";

    std::string source = example.source;
    size_t dot = source.find('.');
    std::string text = zavtest::readFile(std::string(ZAV_SOURCE_DIR) + "/examples/broken/" + source);
    // A public Java class lives in the file of its own name.
    std::string longName = source.substr(0, dot) + "WithAMuchLongerName";
    size_t publicClass = text.find("class Broken ");
    if (publicClass != std::string::npos) text.replace(publicClass, 13, "class " + longName + " ");
    longName += source.substr(dot);

    zavtest::TempTree sources;
    zavtest::TempTree work;
    sources.write(longName, text);
    zavtest::Run spec;
    spec.args = {std::string("/RC:/examples/") + example.config, longName};
    spec.drives = {{'C', ZAV_SOURCE_DIR}, {'D', sources.root()}, {'E', work.root()}};
    spec.cwd = sources.root();
    expectErrorsFound(example, spec, work, upper("D:\\" + longName));
}

INSTANTIATE_TEST_SUITE_P(Examples, RealCompiler, ::testing::ValuesIn(examples),
                         [](const ::testing::TestParamInfo<Example>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
