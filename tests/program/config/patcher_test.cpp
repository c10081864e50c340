// /C: writing the configuration block into a copy of the program, through the
// built program, on real copies and on synthetic files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <string>
#include <vector>

#include "core/config_block.h"
#include "support/dos_tree.h"
#include "support/expected_listing.h"
#include "support/patched_image.h"

namespace {

using zavtest::DosTree;
using zavtest::programLike;
using zavtest::Result;

const std::string marker = patchAreaMarker;
const std::string reading = "ZAV:  Reading configuration from C:\\CFG.DAT\n";

class Patcher : public testing::Test {
protected:
    void SetUp() override { tree.write("CFG.DAT", ".PAS tpc $F\n"); }
    Result configure(const std::string& target) { return tree.zav({"/P-", "/RCFG", "/C" + target}); }
    std::string synthetic(long size, long markerAt, const std::string& text = marker) {
        std::string file(static_cast<size_t>(size), '.');
        file.replace(static_cast<size_t>(markerAt), text.size(), text);
        return file;
    }
    DosTree tree;
};

TEST_F(Patcher, WritesTheBlockAtTheByteBeforeTheMarker) {
    struct Case { size_t size, markerAt; } cases[] = {
        {10000, 10000 - 3748},      // the search's first byte
        {10000, 10000 - 3600},
        {10000, 10000 - 3507},      // where the program has it: the end marker ends the file
        {3748, 1},                  // the smallest file that can hold it
    };
    for (const Case& c : cases) {
        std::string before = programLike(c.size, c.markerAt);
        tree.write("T.BIN", before);
        auto result = configure("T.BIN");
        EXPECT_EQ(result.out, reading + "ZAV:  New defaults written to C:\\T.BIN\n");
        EXPECT_EQ(result.exitCode, 0);

        std::string expected = before;
        expected.replace(c.markerAt - 1, configBlockSize, zavtest::patchedImageForOnePasRow());
        EXPECT_EQ(tree.read("T.BIN"), expected) << c.markerAt;
    }
}

TEST_F(Patcher, FailuresAndTheirMessages) {
    const std::string error = "ZAV Error:  ";
    const std::string corrupted = error + "C:\\T.BIN is corrupted or wrong version\n";
    std::string otherVersion = programLike(10000, 6400);
    otherVersion.replace(6400, marker.size(), "**ZAV 2.09** PATCH AREA>");
    struct Case { const char* what; std::string file; std::string target; std::string out; } cases[] = {
        {"not found", "", "NOPE", error + "NOPE.EXE cannot be found\n"},
        {"shorter than 3748 bytes", programLike(3747, 1), "T.BIN", corrupted},
        {"marker before the search start", programLike(10000, 10000 - 3760), "T.BIN", corrupted},
        {"another version", otherVersion, "T.BIN", corrupted},
        {"cut-off marker at the end", synthetic(10000, 10000 - 23, marker.substr(0, 23)), "T.BIN", corrupted},
    };
    for (const Case& c : cases) {
        if (!c.file.empty()) tree.write("T.BIN", c.file);
        auto result = configure(c.target);
        EXPECT_EQ(result.out, reading + c.out) << c.what;
        EXPECT_EQ(result.exitCode, 129) << c.what;
        if (!c.file.empty()) EXPECT_EQ(tree.read("T.BIN"), c.file) << c.what;
    }
}

// Only a copy of this program gets the block: besides the marker, the end
// marker must stand right after the block, where the program has it. Any other
// file that names the marker near its end is left as it is.
TEST_F(Patcher, FilesThatOnlyNameTheMarkerAreLeftAlone) {
    const std::string corrupted = "ZAV Error:  C:\\T.BIN is corrupted or wrong version\n";
    std::string offByOne = synthetic(10000, 6400);
    offByOne.replace(6399 + configBlockSize + 1, zavtest::endMarker().size(), zavtest::endMarker());
    std::string otherLength = programLike(10000, 6400);
    otherLength[6399 + configBlockSize] = '\x10';
    std::string cutEnd = programLike(10000, 10000 - 3507);
    cutEnd.pop_back();
    struct Case { const char* what; std::string file; } cases[] = {
        {"a source file that names the marker", std::string(5000, ';') + "{ " + marker + " }\n"},
        {"the marker without the end marker", synthetic(10000, 9000)},
        {"the marker where the block would run past the end", synthetic(10000, 10000 - 100)},
        {"the end marker one byte further on", offByOne},
        {"the end marker with another length byte", otherLength},
        {"the end marker cut by the end of the file", cutEnd},
    };
    for (const Case& c : cases) {
        tree.write("T.BIN", c.file);
        auto result = configure("T.BIN");
        EXPECT_EQ(result.out, reading + corrupted) << c.what;
        EXPECT_EQ(result.exitCode, 129) << c.what;
        EXPECT_EQ(tree.read("T.BIN"), c.file) << c.what;
    }
}

TEST_F(Patcher, FilesThatCannotBeOpenedForWriting) {
    const std::string ioError = "ZAV Error:  I/O problem while attempting to write ";
    std::string file = programLike(10000, 6400);
    tree.write("RO.BIN", file);
    ::chmod(tree.path("RO.BIN").c_str(), 0444);
    auto result = configure("RO.BIN");
    EXPECT_EQ(result.out, reading + ioError + "C:\\RO.BIN: no permission to write it; give /C a writable copy "
                                              "of it in a directory of yours\n");
    EXPECT_EQ(result.exitCode, 129);
    EXPECT_EQ(tree.read("RO.BIN"), file);

    tree.makeDirectory("DIR.EXE");
    result = configure("DIR");
    EXPECT_EQ(result.out, reading + ioError + "C:\\DIR.EXE\n");
    EXPECT_EQ(result.exitCode, 129);
}

// The running program's own file, which the host will not let it write while
// it runs, is configured like any other: a configured copy beside it takes its
// place, with its mode, wherever it was found. The file is named as it is,
// without the ".EXE" that /C added to look for it.
TEST_F(Patcher, TheRunningProgramConfiguresItsOwnFile) {
    struct Case {
        const char* what;
        std::string program;   // in the tree
        std::string cwd;
        std::string target;
        std::string shown;
        std::string leftOver = "";   // a ZAV.$$$ already there
    } cases[] = {
        {"named, in the current directory", "ZAV", "", "/CZAV", "C:\\ZAV"},
        {"by default, in the current directory", "ZAV", "", "/C", "C:\\ZAV"},
        {"beside the program", "BIN/ZAV", "WORK", "/CZAV", "C:\\BIN\\ZAV"},
        {"named with its extension", "ZAV.EXE", "", "/CZAV.EXE", "C:\\ZAV.EXE"},
        // A copy left by a run that did not end is no obstacle.
        {"over a copy left from before", "ZAV", "", "/CZAV", "C:\\ZAV", "half a program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DosTree fresh;
        fresh.copyProgram(c.program);
        if (!c.leftOver.empty()) fresh.write("ZAV.$$$", c.leftOver);
        ::chmod(fresh.path(c.program).c_str(), 0751);
        fresh.makeDirectory("WORK");
        fresh.write(c.cwd.empty() ? "CFG.DAT" : c.cwd + "/CFG.DAT", ".PAS tpc $F\n..O C:\\MINE.LST\n");
        const std::string before = fresh.read(c.program);
        zavtest::Run spec;
        spec.args = {"/P-", "/RCFG", c.target};
        spec.drives = {{'C', fresh.root()}};
        spec.cwd = c.cwd.empty() ? fresh.root() : fresh.path(c.cwd);
        spec.program = fresh.path(c.program);
        Result result = zavtest::run(spec);
        const std::string shownDir = c.cwd.empty() ? "C:\\" : "C:\\" + c.cwd + "\\";
        EXPECT_EQ(result.out, "ZAV:  Reading configuration from " + shownDir + "CFG.DAT\n"
                              "ZAV:  New defaults written to " + c.shown + "\n");
        EXPECT_EQ(result.exitCode, 0);

        const std::string after = fresh.read(c.program);
        ASSERT_EQ(after.size(), before.size());
        EXPECT_TRUE(after != before) << "nothing was written";
        struct stat info;
        ASSERT_EQ(::stat(fresh.path(c.program).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0751u);
        EXPECT_FALSE(fresh.exists(c.program.substr(0, c.program.rfind('/') + 1) + "ZAV.$$$"));
        // The configured program runs with its new defaults.
        std::string help = fresh.zav({}, c.program).out;
        EXPECT_NE(help.find("/Ofile    Default: C:\\MINE.LST:  "), std::string::npos) << help;
        EXPECT_NE(help.find("/P+ /P-   Default: OFF (-):  "), std::string::npos);
        EXPECT_EQ(fresh.zav({"/S"}, c.program).out.find(zavtest::listingHead() + "   PAS      tpc $F\n"), 0u);
    }
}

// A user who runs a program installed by another into a directory of theirs
// (as root installs into /usr/local/bin) cannot configure it; the Error says
// why and what to do, and what it says to do works.
TEST_F(Patcher, AProgramInAnotherUsersDirectoryIsConfiguredInACopy) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    if (!zavtest::fileExists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv";
    ::chmod(tree.root().c_str(), 0755);
    tree.copyProgram("BIN/zav");
    ::chmod(tree.path("BIN").c_str(), 0755);
    tree.makeDirectory("HOME");
    ASSERT_EQ(::chown(tree.path("HOME").c_str(), 65534, 65534), 0);
    ::chmod(tree.path("CFG.DAT").c_str(), 0644);
    auto asOtherUser = [&](const std::string& program, const std::vector<std::string>& args) {
        zavtest::Run spec;
        spec.program = "/usr/bin/setpriv";
        spec.args = {"--reuid=65534", "--regid=65534", "--clear-groups", program};
        spec.args.insert(spec.args.end(), args.begin(), args.end());
        spec.drives = {{'C', tree.root()}};
        spec.cwd = tree.root();
        return zavtest::run(spec);
    };
    const std::string before = tree.read("BIN/zav");
    Result result = asOtherUser(tree.path("BIN/zav"), {"/P-", "/RCFG", "/C"});
    EXPECT_EQ(result.out, reading + "ZAV Error:  I/O problem while attempting to write C:\\BIN\\ZAV: no permission "
                                    "to write its directory; give /C a writable copy of it in a directory of yours\n");
    EXPECT_EQ(result.exitCode, 129);
    EXPECT_TRUE(tree.read("BIN/zav") == before);

    result = asOtherUser("/bin/cp", {tree.path("BIN/zav"), tree.path("HOME/zavc")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    result = asOtherUser(tree.path("BIN/zav"), {"/P-", "/RCFG", "/C\\HOME\\ZAVC"});
    EXPECT_EQ(result.out, reading + "ZAV:  New defaults written to C:\\HOME\\ZAVC\n");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(tree.zav({"/S"}, "HOME/zavc").out.find(zavtest::listingHead() + "   PAS      tpc $F\n"), 0u);
}

// A write cut short by the file-size limit stands in for a full disk.
Result configureWithSizeLimit(const DosTree& tree, long limit) {
    zavtest::Run spec;
    spec.program = "/bin/sh";
    spec.args = {"-c", "trap '' XFSZ; exec prlimit --fsize=" + std::to_string(limit) + " -- \"$@\"", "sh",
                 zavtest::zavBinary(), "/P-", "/RCFG", "/CT.BIN"};
    spec.drives = {{'C', tree.root()}};
    spec.cwd = tree.root();
    return zavtest::run(spec);
}

TEST_F(Patcher, FileBeyondTheReachOfItsOffsets) {
    // Offsets are 32-bit: a file of more than 2 GiB cannot be searched. A
    // sparse file keeps the test cheap.
    const std::uintmax_t size = (std::uintmax_t{1} << 31) + 4096;
    tree.write("BIG.BIN", "");
    std::error_code failed;
    std::filesystem::resize_file(tree.path("BIG.BIN"), size, failed);
    if (failed) GTEST_SKIP() << "no room for a sparse file";
    auto result = configure("BIG.BIN");
    EXPECT_EQ(result.out, reading + "ZAV Error:  I/O problem while attempting to write C:\\BIG.BIN\n" +
                              "ZAV Error:  C:\\BIG.BIN is corrupted or wrong version\n");
    EXPECT_EQ(result.exitCode, 129);
    EXPECT_EQ(std::filesystem::file_size(tree.path("BIG.BIN")), size);
    std::filesystem::remove(tree.path("BIG.BIN"));
}

TEST_F(Patcher, ShortWriteSaysTheCopyIsPartlyWritten) {
    if (!zavtest::fileExists("/usr/bin/prlimit")) GTEST_SKIP() << "needs prlimit";
    const std::string ioError = "ZAV Error:  I/O problem while attempting to write C:\\T.BIN\n";
    // The block spans bytes 6399 to 9891; no byte from 8000 on may be written.
    std::string file = programLike(10000, 6400);
    tree.write("T.BIN", file);
    auto result = configureWithSizeLimit(tree, 8000);
    EXPECT_EQ(result.out, reading + ioError + "ZAV Error:  C:\\T.BIN is left partly written; run /C on it again\n");
    EXPECT_EQ(result.exitCode, 129);
    std::string after = tree.read("T.BIN");
    EXPECT_EQ(after.size(), file.size());
    EXPECT_TRUE(after.substr(0, 6399) == file.substr(0, 6399));
    EXPECT_TRUE(after.substr(6399, 1601) == zavtest::patchedImageForOnePasRow().substr(0, 1601));
    EXPECT_TRUE(after.substr(8000) == file.substr(8000));

    // Nothing written at all: the file is as it was, and only the I/O problem is told.
    tree.write("T.BIN", file);
    result = configureWithSizeLimit(tree, 4096);
    EXPECT_EQ(result.out, reading + ioError);
    EXPECT_EQ(tree.read("T.BIN"), file);
}

TEST_F(Patcher, RoundTripOnACopyOfTheProgram) {
    tree.copyProgram("ZAV");
    const std::string original = tree.read("ZAV");
    tree.write("CFG.DAT", ".PAS tpc $F\n..O C:\\ERR.LST\n..G off\n");
    auto result = configure("ZAV");
    EXPECT_EQ(result.out, reading + "ZAV:  New defaults written to C:\\ZAV\n");
    EXPECT_EQ(result.exitCode, 0);

    // Only the stored block changed; the end marker after it stays.
    std::string configured = tree.read("ZAV");
    ASSERT_EQ(configured.size(), original.size());
    const size_t blockAt = original.size() - configBlockSize - 16;
    EXPECT_EQ(configured.substr(0, blockAt), original.substr(0, blockAt));
    EXPECT_EQ(configured.substr(blockAt + configBlockSize), original.substr(blockAt + configBlockSize));
    EXPECT_EQ(configured.substr(blockAt + configBlockSize), std::string("\x0f<PATCH AREA END"));

    std::string files = "Error file: C:\\ERR.LST\nTemp  file: E:$ZAV$.TMP\nMacro file: E:ERRORS.MAC\n\n";
    EXPECT_EQ(tree.zav({"/S"}, "ZAV").out,
              zavtest::listingHead() + "   PAS      tpc $F\n" + zavtest::keyPrompt + files + zavtest::builtinStartup +
                  zavtest::builtinJump + zavtest::builtinNext + zavtest::builtinPrev + zavtest::builtinQmac);
    std::string help = tree.zav({}, "ZAV").out;
    EXPECT_NE(help.find("/G+ /G-   Default: OFF (-):  "), std::string::npos) << help;
    EXPECT_NE(help.find("/P+ /P-   Default: OFF (-):  "), std::string::npos);
    EXPECT_NE(help.find("/Ofile    Default: C:\\ERR.LST:  "), std::string::npos);
    EXPECT_NE(help.find("Default: ZAV.DAT\n"), std::string::npos);

    // The built program keeps its own.
    EXPECT_EQ(tree.zav({"/S"}).out, zavtest::builtinListing());
    EXPECT_NE(tree.zav({}).out.find("/G+ /G-   Default: ON  (+):  "), std::string::npos);

    // The configured copy configures another copy of itself: its own stored
    // settings go along, the new file's settings over them.
    tree.write("ZAV2", configured);
    tree.write("CFG2.DAT", ".ASM tasm $F\n..M C:\\NEW.MAC\n");
    ::chmod(tree.path("ZAV2").c_str(), 0755);
    result = tree.zav({"/RCFG2", "/CZAV2"}, "ZAV");
    EXPECT_EQ(result.out, "ZAV:  Reading configuration from C:\\CFG2.DAT\nZAV:  New defaults written to C:\\ZAV2\n");
    std::string listing = tree.zav({"/S"}, "ZAV2").out;
    EXPECT_NE(listing.find(zavtest::rule(64) + "\n   ASM      tasm $F\n" + zavtest::keyPrompt +
                           "Error file: C:\\ERR.LST\nTemp  file: E:$ZAV$.TMP\nMacro file: C:\\NEW.MAC\n"),
              std::string::npos)
        << listing;
}

TEST_F(Patcher, ConfigureAloneFindsTheProgramWithoutExtension) {
    tree.copyProgram("zav");
    tree.write("ZAV.DAT", ".C cc $F\n");
    auto result = tree.zav({"/P-", "/C"});
    EXPECT_EQ(result.out, "ZAV:  Reading configuration from C:\\ZAV.DAT\nZAV:  New defaults written to C:\\ZAV\n");
    EXPECT_EQ(result.exitCode, 0);
    std::string listing = tree.zav({"/S"}, "zav").out;
    EXPECT_EQ(listing.substr(0, zavtest::listingHead().size() + 18), zavtest::listingHead() + "     C      cc $F\n");
}

TEST_F(Patcher, CopyWithoutStoredBlock) {
    // Cut off the stored block and its end marker: the copy starts from the
    // compiled-in defaults and cannot be configured.
    std::string program = zavtest::readFile(zavtest::zavBinary());
    tree.write("ZAV", program.substr(0, program.size() - configBlockSize - 16));
    ::chmod(tree.path("ZAV").c_str(), 0755);
    EXPECT_EQ(tree.zav({"/S"}, "ZAV").out, zavtest::builtinListing());
    auto result = configure("ZAV");
    EXPECT_EQ(result.out, reading + "ZAV Error:  C:\\ZAV is corrupted or wrong version\n");
    EXPECT_EQ(result.exitCode, 129);
}

}  // namespace
