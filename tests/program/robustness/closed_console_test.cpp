// A console that is gone, as in `zav ... | head -1`: every write to standard
// output fails, and the run still finishes its files and ends with its usual
// exit code. The programs it starts get the default handling of SIGPIPE back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/fake_programs.h"
#include "support/run.h"
#include "support/temp_tree.h"

namespace {

// The signals ignored by the process whose /proc status text this is.
unsigned long long ignoredSignals(const std::string& status) {
    size_t at = status.find("SigIgn:");
    if (at == std::string::npos) return ~0ULL;
    unsigned long long mask = ~0ULL;
    std::istringstream(status.substr(at + 7)) >> std::hex >> mask;
    return mask;
}

struct Case {
    const char* what;
    std::string compiler;
    std::string qmacSays;   // what the macro compiler writes to the console
    std::vector<std::string> switches;
    int exitCode;
    bool macrosBuilt;
};

TEST(ClosedConsole, TheRunFinishesItsFiles) {
    const std::string errorLine = "echo 'PROG.PAS(3,7): Error 3'\n";
    const Case cases[] = {
        {"a run with errors, its macros built", errorLine, "", {"/P-"}, 1, true},
        {"a run without errors", "echo 'compiled'\n", "", {"/P-"}, 0, false},
        // The Error and the key wait after it go to the closed console too.
        {"a failed command", "echo 'Fatal'\nexit 2\n", "", {}, 129, false},
        // Like any program in a pipe whose reader is gone, a macro compiler
        // that writes to it ends by SIGPIPE: an Error, its source kept.
        {"a macro compiler that writes to the console", errorLine, "echo 'QMAC 1.0'\n", {"/P-"}, 129, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zavtest::TempTree tree;
        tree.makeDirectory("e");
        tree.write("work/prog.pas", "program prog; begin end.\n");
        tree.write("e/ERRORS.MAC", "an old macro file");
        zavtest::writeProgram(tree, "tpc", "cat /proc/$$/status > '" + tree.path("compiler-status") + "'\n" + c.compiler);
        zavtest::writeProgram(tree, "QMAC", c.qmacSays + zavtest::buildsMacroFile());
        zavtest::Run spec;
        spec.args = c.switches;
        spec.args.push_back("prog.pas");
        spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
        spec.env = {{"PATH", zavtest::programPath(tree)}};
        spec.cwd = tree.path("work");
        spec.outputClosed = true;
        spec.deadlineSeconds = 60;
        zavtest::Result r = zavtest::run(spec);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err, "");

        const std::string errors = tree.read("e/ERRORS.LST");
        const std::string macros = tree.read("e/ERRORS.MAC");
        const bool withErrors = c.compiler == errorLine;
        if (withErrors) EXPECT_EQ(errors, "\nPROG.PAS(\xFF" "3,\xFF" "7): Error 3\n") << "not annotated";
        if (c.macrosBuilt) EXPECT_NE(macros.find("\n@1 MacroBegin "), std::string::npos) << macros;
        if (!withErrors) EXPECT_EQ(macros, "");
        EXPECT_EQ(tree.exists("e/$ZAV$.TMP"), withErrors && !c.macrosBuilt);
        EXPECT_FALSE(tree.exists("e/ERRORS.$$$"));
        EXPECT_EQ(ignoredSignals(tree.read("compiler-status")) & (1ULL << (13 - 1)), 0u) << "SIGPIPE is ignored";
    }
}

}  // namespace
