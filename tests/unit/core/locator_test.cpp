// Where the program finds the files it needs: where a name points, else the
// current directory, beside the running program, then along PATH.
#include "core/locator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/fixed_text.h"
#include "support/in_process.h"

namespace {

using zavtest::text;

// Drive C: stands for the root of the test's tree and WORK is its current directory, so a file
// written as TOOLS/x is seen as C:\TOOLS\x.
class Locator : public zavtest::InProcessTest {
protected:
    Locator() : InProcessTest({.driveCAtWork = true}) {}

    // Host PATH in the host's own form; the platform hands it on as a DOS list.
    void setHostPath(const std::string& path) { ::setenv("PATH", path.c_str(), 1); }

    bool find(const std::string& name) {
        startProgram({});
        // The old text makes an expected empty name meaningful: the search itself must have
        // cleared it.
        foundName.assign("STALE");
        return findProgramFile(name.data(), static_cast<int>(name.size()), foundName);
    }

    FileName foundName;
};

TEST_F(Locator, CurrentDirectoryComesFirstUnderItsFullUpperCasedName) {
    tree.write("WORK/zav.dat", "");
    // The second copy lies on PATH and would be reported under C:\TOOLS if the order of the search
    // changed.
    tree.write("TOOLS/zav.dat", "");
    setHostPath(tree.path("TOOLS"));
    EXPECT_TRUE(find("zav.dat"));
    EXPECT_EQ(text(foundName), "C:\\WORK\\ZAV.DAT");
    // A directory of that name counts too.
    tree.makeDirectory("WORK/CFG");
    EXPECT_TRUE(find("cfg"));
    EXPECT_EQ(text(foundName), "C:\\WORK\\CFG");
}

TEST_F(Locator, ANameWithADriveOrDirectoryIsLookedForOnlyThere) {
    // This file is on PATH, yet C:NOPE.DAT must miss it because the drive pins the search to one
    // place.
    tree.write("TOOLS/NOPE.DAT", "");
    tree.write("WORK/SUB/HERE.DAT", "");
    setHostPath(tree.path("TOOLS"));
    EXPECT_FALSE(find("C:NOPE.DAT"));
    // After a failure a pinned name still comes back as the full name that was tried, while a bare
    // name that is found nowhere comes back empty.
    EXPECT_EQ(text(foundName), "C:\\WORK\\NOPE.DAT");
    EXPECT_FALSE(find("sub\\nope.dat"));
    EXPECT_EQ(text(foundName), "C:\\WORK\\SUB\\NOPE.DAT");
    EXPECT_TRUE(find("sub\\here.dat"));
    EXPECT_EQ(text(foundName), "C:\\WORK\\SUB\\HERE.DAT");
    EXPECT_TRUE(find("..\\TOOLS\\nope.dat"));
    EXPECT_EQ(text(foundName), "C:\\TOOLS\\NOPE.DAT");
}

TEST_F(Locator, PathEntriesGiveTheNameExactlyAsFormed) {
    tree.write("TOOLS/zav.dat", "");
    tree.makeDirectory("BIN");
    // BIN comes first and is empty, so the search has to go on to the second entry. The name keeps
    // its lower case here, unlike one found in the current directory.
    setHostPath(tree.path("BIN") + ":" + tree.path("TOOLS"));
    EXPECT_TRUE(find("zav.dat"));
    EXPECT_EQ(text(foundName), "C:\\TOOLS\\zav.dat");

    // A relative entry stays relative; one ending in a backslash gets no second one.
    tree.write("WORK/rel/dir/other.dat", "");
    setHostPath("rel/dir/");
    EXPECT_TRUE(find("other.dat"));
    EXPECT_EQ(text(foundName), "rel\\dir\\other.dat");
    setHostPath("rel/dir");
    EXPECT_TRUE(find("other.dat"));
    EXPECT_EQ(text(foundName), "rel\\dir\\other.dat");
}

TEST_F(Locator, DirectoriesAlongPathAreSkipped) {
    // In the current directory a directory of the wanted name counts as found; along PATH it must
    // not end the search.
    tree.makeDirectory("BIN/zav.dat");
    tree.write("TOOLS/zav.dat", "");
    setHostPath(tree.path("BIN") + ":" + tree.path("TOOLS"));
    EXPECT_TRUE(find("zav.dat"));
    EXPECT_EQ(text(foundName), "C:\\TOOLS\\zav.dat");
}

TEST_F(Locator, FoundNowhereLeavesTheNameEmpty) {
    tree.makeDirectory("BIN");
    setHostPath(tree.path("BIN"));
    EXPECT_FALSE(find("zav.dat"));
    EXPECT_EQ(text(foundName), "");
    // An empty PATH and, further down, no PATH at all must end the same way as one without a
    // match.
    setHostPath("");
    EXPECT_FALSE(find("zav.dat"));
    EXPECT_EQ(text(foundName), "");
    ::unsetenv("PATH");
    EXPECT_FALSE(find("zav.dat"));
    EXPECT_EQ(text(foundName), "");
}

TEST_F(Locator, ANameIsLookedForUnderItsFirst79Characters) {
    std::string stem(70, 'L');
    tree.write("TOOLS/" + stem, "");
    EXPECT_TRUE(find("..\\TOOLS\\" + stem + "IGNORED"));
    EXPECT_EQ(text(foundName), "C:\\TOOLS\\" + stem);
}

TEST_F(Locator, APathCandidateTooLongForAFileNameIsPassedOver) {
    // Cut to 79 characters, C:\TOOLS\ and this name would name another file.
    std::string name(75, 'P');
    tree.write("TOOLS/" + name.substr(0, 70), "");
    tree.write("TOOLS/" + name, "");
    tree.write("MORE/" + name, "");
    setHostPath(tree.path("TOOLS") + ":" + tree.path("MORE"));
    EXPECT_FALSE(find(name));
    EXPECT_EQ(text(foundName), "");
    std::string shorter(70, 'S');
    tree.write("MORE/" + shorter, "");
    EXPECT_TRUE(find(shorter));
    EXPECT_EQ(text(foundName), "C:\\MORE\\" + shorter);
}

TEST_F(Locator, BesideTheRunningProgramBeforePath) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) GTEST_SKIP() << "no /proc/self/exe on this host";
    // The directory of the running test program becomes drive D:, which gives it a DOS name that
    // the search can report.
    addDrive("D=" + self.parent_path().string());
    std::string own = self.filename().string();
    // A file of the same name on PATH shows which of the two places is asked first.
    tree.write("TOOLS/" + own, "");
    setHostPath(tree.path("TOOLS"));
    EXPECT_TRUE(find(own));
    EXPECT_EQ(text(foundName), "D:\\" + own);
}

}  // namespace
