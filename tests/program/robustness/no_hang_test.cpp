// Input that could make the program wait for ever or grow without end: a key
// wait without a terminal, files that are no plain files, a command line of
// hundreds of thousands of words, and an error file of hundreds of megabytes.
// Each run has a deadline; the big one must also take no more memory than a
// small one. An error file that is no plain file is refused before anything
// runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>

#include "support/fake_programs.h"
#include "support/run.h"
#include "support/temp_tree.h"

namespace {

using zavtest::Input;
using zavtest::Result;

struct InputCase {
    const char* what;
    Input input;
};

const InputCase inputs[] = {
    {"standard input closed", Input::Closed},
    {"standard input /dev/null", Input::DevNull},
    {"a pipe that never delivers", Input::SilentPipe},
    {"a pipe at its end", Input::EndedPipe},
};

TEST(NoHang, TheKeyWaitEndsAtOnceWithoutATerminal) {
    zavtest::TempTree tree;
    for (const InputCase& c : inputs) {
        SCOPED_TRACE(c.what);
        zavtest::Run spec;
        spec.args = {"/P", "/X"};   // an Error, and a pause after it
        spec.drives = {{'C', tree.root()}};
        spec.input = c.input;
        spec.deadlineSeconds = 10;
        Result r = zavtest::run(spec);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 129);
        // With nobody to answer it, no prompt is written either.
        EXPECT_EQ(r.out.find("Press any key"), std::string::npos) << r.out;
    }
}

struct FileCase {
    const char* what;
    std::vector<std::string> args;
    int exitCode;
    std::string message;
};

TEST(NoHang, FilesThatAreNoPlainFiles) {
    zavtest::TempTree tree;
    tree.makeDirectory("e/ERRDIR");
    tree.makeDirectory("CFGDIR.DAT");
    ASSERT_EQ(::mkfifo(tree.path("e/ERRFIFO").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(tree.path("CFGFIFO.DAT").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(tree.path("FIFO.BIN").c_str(), 0600), 0);
    tree.write("prog.pas", "");
    // The compiler writes nothing: the error file is what the tree holds.
    tree.write("FIFOERR.DAT", ".PAS true\n..O E:ERRFIFO\n");
    tree.write("DIRERR.DAT", ".PAS true\n..O E:ERRDIR\n");
    tree.write("CFG.DAT", ".PAS true\n");
    // Devices that never end; without the copy, which would grow with them.
    tree.write("ZEROERR.DAT", ".PAS true\n..O D:ZERO\n..W off\n");
    tree.write("RANDERR.DAT", ".PAS true\n..O D:URANDOM\n..W off\n");
    const std::string noPlainFile = " is not a plain file\n";
    const FileCase cases[] = {
        {"an error file that is a FIFO without a writer", {"/RFIFOERR", "prog.pas"}, 129,
         "ZAV Error:  File \"" + tree.path("e/ERRFIFO") + "\" of E:ERRFIFO" + noPlainFile},
        {"an error file that is a directory", {"/RDIRERR", "prog.pas"}, 129,
         "ZAV Error:  File \"" + tree.path("e/ERRDIR") + "\" of E:ERRDIR" + noPlainFile},
        {"an error file that is /dev/zero", {"/RZEROERR", "prog.pas"}, 129,
         "ZAV Error:  File \"/dev/zero\" of D:ZERO" + noPlainFile},
        {"an error file that is /dev/urandom", {"/RRANDERR", "prog.pas"}, 129,
         "ZAV Error:  File \"/dev/urandom\" of D:URANDOM" + noPlainFile},
        {"a configuration file that is a FIFO", {"/RCFGFIFO", "prog.pas"}, 129,
         "ZAV Error:  No extensions found in C:\\CFGFIFO.DAT\n"},
        {"a configuration file that is a directory", {"/RCFGDIR", "prog.pas"}, 129,
         "ZAV Error:  Error reading C:\\CFGDIR.DAT\n"},
        {"an executable to configure that is a FIFO", {"/RCFG", "/CFIFO.BIN"}, 129,
         "ZAV Error:  I/O problem while attempting to write C:\\FIFO.BIN\n"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        zavtest::Run spec;
        spec.args = {"/P-"};
        spec.args.insert(spec.args.end(), c.args.begin(), c.args.end());
        spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}, {'D', "/dev"}};
        spec.cwd = tree.root();
        spec.input = Input::SilentPipe;
        spec.deadlineSeconds = 10;
        Result r = zavtest::run(spec);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
        if (!c.message.empty()) EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

// Read once from start to end, the words of the command line take a fraction
// of a second however many they are; read again from the start for each word
// that the switches or $1 to $9 ask for, these would take minutes. The
// deadline is only the bound of that slow form.
TEST(NoHang, ACommandLineOfManyWordsIsReadInOnePass) {
    zavtest::TempTree tree;
    tree.makeDirectory("e");
    tree.write("prog.pas", "");
    tree.write("ZAV.DAT", ".PAS tpc $1 $9 >$O\n");
    zavtest::writeProgram(tree, "tpc", zavtest::notesArguments(tree));
    // Arguments of 99 KB, each holding 33,000 words: the system takes no more
    // than 128 KiB in one argument, but any number of words.
    std::string words;
    for (int i = 0; i < 33000; ++i) words += i % 2 ? "/Q " : "/W ";
    const int wordsInAll = 8 * 33000;
    struct Case {
        const char* what;
        std::vector<std::string> before;   // the words come after these
        std::vector<std::string> after;
        int exitCode;
        std::string compilerArgs;
    } cases[] = {
        {"switches before FILE", {"/P-", "/R"}, {"prog.pas"}, 0, ""},
        {"parameters after FILE for $1 and $9", {"/P-", "/R", "prog.pas", "one", "2", "3", "4", "5", "6", "7", "8",
                                                 "nine"}, {}, 0, "one\nnine\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.remove("compiler-args");
        zavtest::Run spec;
        spec.args = c.before;
        for (int i = 0; i < wordsInAll / 33000; ++i) spec.args.push_back(words);
        spec.args.insert(spec.args.end(), c.after.begin(), c.after.end());
        spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
        spec.env = {{"PATH", zavtest::programPath(tree)}};
        spec.cwd = tree.root();
        spec.deadlineSeconds = 30;
        Result r = zavtest::run(spec);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out.substr(0, 300);
        EXPECT_EQ(tree.read("compiler-args"), c.compilerArgs.empty() ? "\n" : c.compilerArgs);
    }
}

// A compile whose compiler writes `bytes` of chatter and one error line at the
// end into the error file.
long peakForErrorFileOf(long long bytes, bool withCopy, std::string& out, int& exitCode) {
    zavtest::TempTree tree;
    tree.makeDirectory("e");
    tree.write("prog.pas", "");
    zavtest::writeProgram(tree, "QMAC", zavtest::buildsMacroFile());
    zavtest::writeProgram(tree, "chatter",
                          "yes 'compiling unit 12345 of the program, nothing to report here....' | head -c " +
                              std::to_string(bytes) + "\n" + zavtest::prints("PROG.PAS(7,3): Error 3: late"));
    tree.write("CFG.DAT", std::string(".PAS chatter >$O\n..O E:BIG\n..W ") + (withCopy ? "on" : "off") + "\n");
    zavtest::Run spec;
    spec.args = {"/P-", "/RCFG", "prog.pas"};
    spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
    spec.env = {{"PATH", zavtest::programPath(tree)}};
    spec.cwd = tree.root();
    spec.deadlineSeconds = 60;
    Result r = zavtest::run(spec);
    out = r.out;
    exitCode = r.timedOut ? -1 : r.exitCode;
    if (withCopy && exitCode == 1) {
        struct stat info;
        // The annotated copy took the error file's place, whole.
        if (::stat(tree.path("e/BIG").c_str(), &info) != 0 || info.st_size < bytes) return -2;
    }
    return r.peakKilobytes;
}

TEST(NoHang, AHugeErrorFileTakesNoMoreMemoryThanASmallOne) {
    for (bool withCopy : {false, true}) {
        SCOPED_TRACE(withCopy ? "with the annotated copy" : "without the copy");
        std::string out;
        int exitCode = 0;
        long small = peakForErrorFileOf(2LL << 20, withCopy, out, exitCode);
        ASSERT_GT(small, 0);
        EXPECT_EQ(exitCode, 1) << out;
        long big = peakForErrorFileOf(200LL << 20, withCopy, out, exitCode);
        ASSERT_GT(big, 0) << "the big run failed";
        EXPECT_EQ(exitCode, 1) << out;
        EXPECT_NE(out.find("Macro file created for QEdit"), std::string::npos) << out;
        // A hundred times the input may not cost more than a few pages more.
        EXPECT_LT(big - small, 4096) << "peak " << small << " KiB for 2 MiB, " << big << " KiB for 200 MiB";
    }
}

// Line numbers do not wrap at 2^32: the error line after 4,294,967,303 empty
// lines is line 4,294,967,304 of the error file, not line 8. The compiler
// writes more than 4 GiB for it; without the copy ZAV reads them once.
TEST(NoHang, LineNumbersCountPastFourBillion) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitized program would read the same 4 GiB again";
#endif
    zavtest::TempTree tree;
    const long long emptyLines = (1LL << 32) + 7;
    struct statvfs disk;
    if (::statvfs(tree.root().c_str(), &disk) != 0 ||
        static_cast<long long>(disk.f_bavail) * static_cast<long long>(disk.f_frsize) < emptyLines + (1LL << 30))
        GTEST_SKIP() << "needs 5 GiB of free space under " << tree.root();
    tree.makeDirectory("e");
    tree.write("prog.pas", "");
    zavtest::writeProgram(tree, "QMAC", zavtest::keepsMacroSource(tree));
    zavtest::writeProgram(tree, "chatter",
                          "yes '' | head -c " + std::to_string(emptyLines) + "\n" +
                              zavtest::prints("PROG.PAS(7,3): Error 3: late"));
    tree.write("CFG.DAT", ".PAS chatter >$O\n..O E:BIG\n..W off\n");
    zavtest::Run spec;
    spec.args = {"/P-", "/RCFG", "prog.pas"};
    spec.drives = {{'C', tree.root()}, {'E', tree.path("e")}};
    spec.env = {{"PATH", zavtest::programPath(tree)}};
    spec.cwd = tree.root();
    spec.deadlineSeconds = 110;
    Result r = zavtest::run(spec);
    tree.remove("e/BIG");
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    const std::string jump = "@1 MacroBegin NextWindow BegLine GotoLine \"" + std::to_string(emptyLines + 1) + "\" ";
    EXPECT_NE(tree.read("handed.txt").find(jump), std::string::npos) << tree.read("handed.txt");
}

}  // namespace
