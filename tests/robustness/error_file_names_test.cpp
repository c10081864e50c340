// An error file whose name is also the name of its annotated copy (one ending
// in .$$$): the copy must not be made over it, or the compiler's messages would
// be gone before they were read.
#include <gtest/gtest.h>

#include <string>

#include "support/run.h"
#include "support/temp_tree.h"

namespace {

TEST(ErrorFileNames, AnErrorFileNamedLikeItsCopyIsKeptAndRead) {
    struct Case {
        const char* name;
        const char* host;
    } cases[] = {{"E:OUT.$$$", "e/OUT.$$$"}, {"e:\\out.$$$", "e/out.$$$"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zavtest::TempTree tree;
        tree.makeDirectory("e");
        tree.write("work/prog.pas", "");
        const std::string errors = "PROG.PAS(3,7): Error 3\nother\n";
        tree.write("compiler-output", errors);
        tree.write("bin/tpc", "#!/bin/sh\ncat '" + tree.path("compiler-output") + "'\n", true);
        tree.write("bin/QMAC", "#!/bin/sh\ncp \"$2\" '" + tree.path("handed.txt") + "'\n", true);
        zavtest::Run spec;
        spec.args = {"/P-", "/B-", "/Q", std::string("/O") + c.name, "prog.pas"};
        spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
        spec.env = {{"PATH", tree.path("bin") + ":/usr/bin:/bin"}};
        spec.cwd = tree.path("work");
        zavtest::Result r = zavtest::run(spec);
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_EQ(tree.read(c.host), errors);
        // Without a copy there are no step macros; the jump macro still comes.
        EXPECT_EQ(tree.read("handed.txt"),
                  "@1 MacroBegin NextWindow BegLine GotoLine \"1\" Return MakeCtrOfScreen PrevWindow BegLine "
                  "GotoLine \"3\" Return GotoColumn \"7\" Return MakeCtrOfScreen\n");
    }
}

}  // namespace
