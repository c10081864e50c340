// The trace of the error-file scan, through the built program: a table of
// error lines that a fake compiler writes into the error file, the exact lines
// that ZAV_TRACE puts on standard error for them, and the proof that nothing
// else changes: standard output, the exit code and every file are the same as
// in a run without the trace, and as in one with ZAV_TRACE set but empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/run.h"
#include "support/temp_tree.h"

namespace {

// One line of the error file, and what the trace says of it after "line N: "
// (nothing for a line that does not hold the unique text).
struct ErrorLine {
    std::string text;
    std::string trace;
};

struct Outcome {
    zavtest::Result result;
    std::map<std::string, std::string> files;   // drive E afterwards, by name
};

// Runs the compile of C:\PROG.PAS with the configuration's extension line and
// `cp $T $M` as the macro compiler, the error lines given as the compiler's output.
Outcome compile(const std::string& extensionLine, const std::string& errorFile,
                const std::vector<std::string>& switches, const char* trace) {
    zavtest::TempTree tree;
    tree.write("c/ZAV.DAT", extensionLine + "\n..C cp $T $M\n");
    tree.write("c/PROG.PAS", "program prog;\n");
    tree.write("e/LINES.TXT", errorFile);
    zavtest::Run spec;
    spec.args = switches;
    spec.args.push_back("/RZAV.DAT");
    spec.args.push_back("PROG.PAS");
    spec.drives = {{'C', tree.path("c")}, {'E', tree.path("e")}};
    if (trace) spec.env["ZAV_TRACE"] = trace;
    spec.cwd = tree.path("c");
    Outcome outcome{zavtest::run(spec), {}};
    for (const auto& entry : std::filesystem::directory_iterator(tree.path("e")))
        outcome.files[entry.path().filename().string()] = zavtest::readFile(entry.path().string());
    return outcome;
}

// The traced run against the two untraced ones; returns its standard error.
std::string tracedRun(const std::string& extensionLine, const std::string& errorFile,
                      const std::vector<std::string>& switches = {}) {
    Outcome plain = compile(extensionLine, errorFile, switches, nullptr);
    Outcome empty = compile(extensionLine, errorFile, switches, "");
    Outcome traced = compile(extensionLine, errorFile, switches, "1");
    EXPECT_EQ(plain.result.err, "");
    EXPECT_EQ(empty.result.err, "");
    for (const Outcome* other : {&empty, &traced}) {
        EXPECT_EQ(other->result.out, plain.result.out);
        EXPECT_EQ(other->result.exitCode, plain.result.exitCode);
        EXPECT_EQ(other->files, plain.files);
    }
    return traced.result.err;
}

std::string joinText(const std::vector<ErrorLine>& lines) {
    std::string text;
    for (const ErrorLine& line : lines) text += line.text + "\n";
    return text;
}

// The expected trace: the head line, then one line for each traced line,
// numbered from 1 + offset.
std::string expectedTrace(const std::string& head, const std::vector<ErrorLine>& lines, int offset) {
    std::string trace = "ZAV trace: " + head + "\n";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].trace.empty()) continue;
        trace += "ZAV trace: line " + std::to_string(i + 1 + offset) + ": " + lines[i].trace + "\n";
    }
    return trace;
}

const char* const pascalEntry = ".PAS 'cat E:LINES.TXT >$O', 'PROG.PAS', 'PROG.PAS('";
const char* const pascalHead = "E:ERRORS.LST, unique text \"PROG.PAS\", lead-in \"PROG.PAS(\"";

const std::vector<ErrorLine> pascalLines = {
    {"PROG.PAS(12,5) Error: first", "error at row 12, column 5"},
    {"Compiling PROG.PAS", "not an error: no lead-in \"PROG.PAS(\""},
    {"Other text 99", ""},
    {"PROG.PAS(7): Bad", "error at row 7, no column (a colon before any digit)"},
    {"PROG.PAS(8)", "error at row 8, no column (the line ends)"},
    {"PROG.PAS(9) see column 44", "error at row 9, no column (no digit within 11 places)"},
    {"PROG.PAS(5,         42) the eleventh place", "error at row 5, column 42"},
    {"PROG.PAS(10,1234) x", "error at row 10, no column (more than 3 digits)"},
    {"PROG.PAS( no row here", "not an error: no digit after the lead-in"},
    {"PROG.PAS(123456,1) x", "not an error: row of more than 5 digits"},
    {"prog.pas(3,4) lower case", "error at row 3, column 4"},
    {"", ""},
    {"PROG.PAS(00042,7)", "error at row 00042, column 7"},
};

TEST(Trace, EachLineWithTheUniqueTextNumberedAsInTheAnnotatedCopy) {
    // The first line is an error, so the copy starts with an empty line: the
    // numbers are those of the copy, the ones $R gives.
    EXPECT_EQ(tracedRun(pascalEntry, joinText(pascalLines)), expectedTrace(pascalHead, pascalLines, 1));
}

TEST(Trace, WithoutTheCopyTheLinesAreNumberedAsRead) {
    EXPECT_EQ(tracedRun(pascalEntry, joinText(pascalLines), {"/W-"}),
              expectedTrace(pascalHead, pascalLines, 0));
}

// gcc's form: off, the colon before the column stops the search and the trace
// says how to have it; with ..L ON the column is found.
TEST(Trace, ColumnsAfterAColon) {
    const char* const entry = ".PAS 'cat E:LINES.TXT >$O', 'error:', '.$E:'";
    const char* const head = "E:ERRORS.LST, unique text \"ERROR:\", lead-in \".PAS:\"";
    const std::vector<std::string> text = {"prog.pas:4:40: error: x", "prog.pas:5: error: y"};
    const std::vector<ErrorLine> off = {
        {text[0], "error at row 4, no column (a colon before any digit; ..L ON takes the column after it)"},
        {text[1], "error at row 5, no column (a colon before any digit)"},
    };
    const std::vector<ErrorLine> on = {
        {text[0], "error at row 4, column 40"},
        {text[1], "error at row 5, no column (a colon before any digit)"},
    };
    EXPECT_EQ(tracedRun(entry, joinText(off)), expectedTrace(head, off, 1));
    EXPECT_EQ(tracedRun(std::string(entry) + "\n..L ON", joinText(on)), expectedTrace(head, on, 1));
}

TEST(Trace, AnEmptyUniqueTextHoldsEveryLineTheShortOnesIncluded) {
    // $9 names no parameter: the unique text is empty and occurs in every line.
    const std::vector<ErrorLine> lines = {
        {"", "not an error: fewer than 2 characters"},
        {"x", "not an error: fewer than 2 characters"},
        {"PROG.PAS(4) y", "error at row 4, no column (the line ends)"},
        {"nothing", "not an error: no lead-in \"PROG.PAS(\""},
    };
    EXPECT_EQ(tracedRun(".PAS 'cat E:LINES.TXT >$O', '$9', 'PROG.PAS('", joinText(lines)),
              expectedTrace("E:ERRORS.LST, unique text \"\", lead-in \"PROG.PAS(\"", lines, 0));
}

TEST(Trace, AnErrorFileThatCannotBeRead) {
    EXPECT_EQ(tracedRun(".PAS true", ""),
              "ZAV trace: E:ERRORS.LST, unique text \"PROG.PAS\", lead-in \"PROG.PAS\"\n"
              "ZAV trace: E:ERRORS.LST cannot be read\n");
}

// A long error file of lines that do not matter, with a few that do: the
// trace names every line that holds the unique text, the passed-over ones too.
TEST(Trace, SeesEveryLineOfALongErrorFile) {
    std::vector<ErrorLine> lines;
    for (int i = 0; i < 3000; ++i) {
        if (i % 500 == 7) lines.push_back({"PROG.PAS(" + std::to_string(i) + ",2) e", "error at row " + std::to_string(i) + ", column 2"});
        else if (i % 700 == 3) lines.push_back({"note: PROG.PAS has no row", "not an error: no lead-in \"PROG.PAS(\""});
        else if (i % 900 == 5) lines.push_back({"PROG.PAS(x) none", "not an error: no digit after the lead-in"});
        else lines.push_back({"an ordinary line of compiler output, number " + std::to_string(i), ""});
    }
    EXPECT_EQ(tracedRun(pascalEntry, joinText(lines)), expectedTrace(pascalHead, lines, 0));
}

}  // namespace
