// The /S listing, byte for byte, through the built program.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/dos_tree.h"
#include "support/expected_listing.h"

namespace {

using zavtest::DosTree;

TEST(DefaultsListing, BuiltinDefaultsWithUnexpandedCommandLines) {
    DosTree tree;
    auto result = tree.zav({"/S"});
    EXPECT_EQ(result.out, zavtest::builtinListing());
    EXPECT_EQ(result.exitCode, 0);
}

TEST(DefaultsListing, FileGivenExpandsEveryCommandLine) {
    DosTree tree;
    tree.write("WORK/PROG.PAS", "program p;\n");
    auto result = tree.zav({"/S", "work\\prog.pas"});
    std::string table = zavtest::listingHead() +
                        "   ASM      tasm C:\\WORK\\PROG.PAS >E:ERRORS.LST\n"
                        "            Unique string: \"** $F\"   \n"
                        "     U      Umbriel C:\\WORK\\PROG.PAS E:ERRORS.LST /s\n"
                        "     C      bcc -ml -c -w-inl C:\\WORK\\PROG.PAS   >E:ERRORS.LST\n"
                        "   CPP      bcc -ml -c -w-inl C:\\WORK\\PROG.PAS   >E:ERRORS.LST\n"
                        "   CLN      clang  C:\\WORK\\PROG.PAS E:ERRORS.LST\n"
                        "   ATG      cr C:\\WORK\\PROG.PAS /QNC >E:ERRORS.LST\n"
                        "   DEF      m2/c C:\\WORK\\PROG.PAS >E:ERRORS.LST\n"
                        "   JPI      m2/c C:\\WORK\\PROG.PAS >E:ERRORS.LST\n"
                        "   MOD      m2/c C:\\WORK\\PROG.PAS >E:ERRORS.LST\n"
                        "   PAS      tpc /q    C:\\WORK\\PROG.PAS   >E:ERRORS.LST\n";
    // The macros are shown as stored; only the command lines are expanded.
    EXPECT_EQ(result.out, table + zavtest::keyPrompt + zavtest::builtinFiles() + zavtest::builtinStartup +
                              zavtest::builtinJump + zavtest::builtinNext + zavtest::builtinPrev +
                              zavtest::builtinQmac);
}

TEST(DefaultsListing, SwitchesDecideWhatIsShown) {
    DosTree tree;
    // Macro creation off: the table, then the end; no key wait.
    auto result = tree.zav({"/Q-", "/S"});
    EXPECT_EQ(result.out, zavtest::builtinTable() + "\nQEdit macro creation is disabled\n");

    // Without batch mode no start-up macro; without the error copy no step macros.
    result = tree.zav({"/B-", "/W-", "/S"});
    EXPECT_EQ(result.out, zavtest::builtinTable() + zavtest::keyPrompt + zavtest::builtinFiles() +
                              zavtest::builtinJump + zavtest::builtinQmac);

    // /O and /M do not change the names listed.
    result = tree.zav({"/OC:\\X.LST", "/MC:\\X.MAC", "/S"});
    EXPECT_EQ(result.out, zavtest::builtinListing());
}

TEST(DefaultsListing, TmpDirectoryGoesBeforeNamesWithoutPath) {
    DosTree tree;
    tree.write("CFG.DAT", ".PAS tpc $F\n..O ERR.LST\n..T WORK.TMP\n..M C:\\M\\OUT.MAC\n");
    tree.copyProgram("ZAV");
    auto configure = tree.zav({"/P-", "/RCFG", "/CZAV"});
    ASSERT_EQ(configure.exitCode, 0) << configure.out;
    auto result = tree.zav({"/S"}, "ZAV", {{"TMP", "C:\\T"}});
    EXPECT_NE(result.out.find("Error file: C:\\T\\ERR.LST\nTemp  file: C:\\T\\WORK.TMP\nMacro file: C:\\M\\OUT.MAC\n\n"),
              std::string::npos)
        << result.out;
}

TEST(DefaultsListing, RowsOfEveryShape) {
    DosTree tree;
    tree.copyProgram("ZAV");
    tree.write("CFG.DAT",
               ".U u $F\n"
               ".ABCD 'x' '' 'lead'\n"     // a lead-in string alone is not shown
               ".Q 'y' 'uniq'\n"
               ".R 'z' 'uniq' 'lead'\n");
    auto configure = tree.zav({"/P-", "/RCFG", "/CZAV"});
    ASSERT_EQ(configure.exitCode, 0) << configure.out;
    auto result = tree.zav({"/Q-", "/S"}, "ZAV");
    EXPECT_EQ(result.out, zavtest::listingHead() +
                              "     U      u $F\n"
                              "   ABCD      x\n"
                              "     Q      y\n"
                              "            Unique string: \"uniq\"   \n"
                              "     R      z\n"
                              "            Unique string: \"uniq\"   Lead-in string: \"lead\"\n"
                              "\nQEdit macro creation is disabled\n");
}

// A command line that its $-variables make longer than 127 characters is
// shown as far as it goes, and said not to run, as a compile would not run it.
TEST(DefaultsListing, ACommandLineMadeTooLongIsSaidNotToRun) {
    DosTree tree;
    tree.copyProgram("ZAV");
    tree.write("CFG.DAT", ".PAS tpc $F $F\n.C cc $F\n..C qmac $F $F\n");
    auto configure = tree.zav({"/P-", "/RCFG", "/CZAV"});
    ASSERT_EQ(configure.exitCode, 0) << configure.out;
    // $F is 62 characters: twice with a blank between them, one too many.
    const std::string dir = std::string(50, 'D');
    tree.write(dir + "/PROG.PAS", "program p;\n");
    auto result = tree.zav({"/S", dir + "\\prog.pas"}, "ZAV");
    const std::string source = "C:\\" + dir + "\\PROG.PAS";
    const std::string warning = "ZAV Warning:  Command line longer than 127 characters, not run\n";
    EXPECT_EQ(result.out, zavtest::listingHead() + "   PAS      tpc " + source + " " + source.substr(0, 60) + "\n" +
                              warning + "     C      cc " + source + "\n" + zavtest::keyPrompt +
                              zavtest::builtinFiles() + zavtest::builtinStartup + zavtest::builtinJump +
                              zavtest::builtinNext + zavtest::builtinPrev + "QMAC command line: qmac " + source +
                              " " + source.substr(0, 59) + "\n" + warning);
    EXPECT_EQ(result.exitCode, 0);
}

TEST(DefaultsListing, EmptyTableInAStoredBlock) {
    // A block made by other means than the reader: its extension count set to 0.
    DosTree tree;
    std::string program = zavtest::readFile(zavtest::zavBinary());
    const size_t countAt = program.size() - 3492 - 16 + 1420;
    program[countAt] = 0;
    program[countAt + 1] = 0;
    tree.write("ZAV", program);
    ::chmod(tree.path("ZAV").c_str(), 0755);
    auto result = tree.zav({"/S"}, "ZAV");
    EXPECT_EQ(result.out, zavtest::listingHead() + zavtest::keyPrompt + zavtest::builtinFiles() +
                              zavtest::builtinStartup + zavtest::builtinJump + zavtest::builtinNext +
                              zavtest::builtinPrev + zavtest::builtinQmac);
}

}  // namespace
