/*
 * Checks that findPatchArea finds the marker in the tail of a program file and leaves the file
 * positioned on the byte before it, where a configuration block can be written. The tests build
 * files of dots with markers and near misses at chosen offsets. The search helper runs the real
 * search on such a file, writes one byte if it succeeds, and compares the file with the original
 * to learn the position. Expected results are therefore one less than the marker's offset, or -1
 * for a refusal.
 */
#include "config/patch_area.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/config_block.h"
#include "platform/platform.h"
#include "support/in_process.h"

namespace {

const std::string marker = patchAreaMarker;
// The search starts this many bytes before the end of the file. A shorter file is refused, and one
// of exactly this size is searched from offset 0.
constexpr long searchedTail = 3748;

// Synthetic program files in a temporary drive C, searched through the platform
// layer as the program does. The place found is learned by writing one byte
// there: a search leaves the file position on the block's length byte.
class PatchAreaSearch : public zavtest::InProcessTest {
protected:
    void SetUp() override {
        InProcessTest::SetUp();
        env.set("ZAV_DRIVES", "C=" + tree.root());
        startPlatform({"zav_tests"});
    }

    static std::string filler(long size) { return std::string(static_cast<size_t>(size), '.'); }
    // Overwrites in place and keeps the file size, provided the bytes fit. Offsets counted from
    // the end would shift if a piece ran past it, so callers must keep pieces inside.
    static void put(std::string& file, long offset, const std::string& bytes) {
        file.replace(static_cast<size_t>(offset), bytes.size(), bytes);
    }

    // The offset of the length byte the search settled on, -1 when it found nothing.
    long search(const std::string& bytes) {
        tree.write("T.BIN", bytes);
        FileName name;
        name.assign("C:\\T.BIN");
        platform::ByteFile file;
        platform::openForUpdate(file, name);
        EXPECT_FALSE(platform::takeIoFailure());
        Text<24> wanted;
        wanted.assign(patchAreaMarker);
        bool found = findPatchArea(file, wanted);
        EXPECT_FALSE(platform::takeIoFailure());
        // The test files never contain the value 1, so this write always differs from the byte it
        // replaces and the comparison below can find it.
        if (found) platform::writeBytes(file, "\x01", 1);
        platform::closeBytes(file);
        platform::clearIoFailure();

        std::string after = tree.read("T.BIN");
        EXPECT_EQ(after.size(), bytes.size());
        if (!found) {
            // A search that finds nothing must leave the file untouched.
            EXPECT_EQ(after, bytes);
            return -1;
        }
        // The first difference is the byte just written, and everything after it must still match.
        size_t at = 0;
        while (at < bytes.size() && at < after.size() && after[at] == bytes[at]) ++at;
        EXPECT_EQ(after.substr(at + 1), bytes.substr(at + 1)) << "more than one byte changed";
        return static_cast<long>(at);
    }
};

// With size 6000 the search starts at 2252. A marker right there is accepted although its length
// byte, at 2251, lies before the start. Taking the first window as 255 bytes, as the case at start
// + 254 does, a marker at start + 240 has 15 bytes in it and 9 behind it.
TEST_F(PatchAreaSearch, FindsTheMarkerWhereverTheWindowsCutIt) {
    const long size = 6000, start = size - searchedTail;
    struct Case { const char* what; long markerAt; } cases[] = {
        {"inside the first window", start + 100},
        {"at the search start", start},
        {"cut by the first window's end", start + 240},
        {"beginning on the window's last byte", start + 254},
        {"in a later window", start + 2000},
        {"last 24 bytes of the file", size - 24},
    };
    for (const Case& c : cases) {
        std::string file = filler(size);
        put(file, c.markerAt, marker);
        EXPECT_EQ(search(file), c.markerAt - 1) << c.what;
    }
}

TEST_F(PatchAreaSearch, StarsBeforeTheMarkerDoNotHideIt) {
    const long size = 6000, start = size - searchedTail;
    std::string file = filler(size);
    put(file, start + 10, "*x* *ZAV 2.08*");       // false candidates in the same window
    put(file, start + 200, "***");
    put(file, start + 203, marker);                // cut off by the window's end
    // The length byte is itself a star here, the last of the three put before the marker.
    EXPECT_EQ(search(file), start + 202);

    // A mismatched candidate as the window's last star: the next window starts
    // with that window's last byte.
    file = filler(size);
    put(file, start + 5, "*");
    put(file, start + 300, marker);
    EXPECT_EQ(search(file), start + 299);
}

// Start means the start of the search, not the end of the file: of the markers at start + 700 and
// start + 1500 the earlier one wins.
TEST_F(PatchAreaSearch, TheMarkerNearestTheStartReceivesTheBlock) {
    const long size = 8000, start = size - searchedTail;
    std::string file = filler(size);
    put(file, start + 700, marker);
    put(file, start + 1500, marker);
    EXPECT_EQ(search(file), start + 699);
}

// A marker counts only if all its 24 bytes lie in the searched tail and at least one byte of the
// file precedes it. Missing the start by a single byte is enough for a refusal.
TEST_F(PatchAreaSearch, RefusesFilesWithoutAReachableMarker) {
    const long size = 6000, start = size - searchedTail;
    std::string file = filler(size);
    put(file, start - 30, marker);                 // wholly before the search start
    EXPECT_EQ(search(file), -1) << "before the start";

    file = filler(size);
    put(file, start - 1, marker);                  // begins one byte before the start
    EXPECT_EQ(search(file), -1) << "straddling the start";

    std::string other = marker;
    other[8] = '9';                                // another version
    file = filler(size);
    put(file, start + 100, other);
    EXPECT_EQ(search(file), -1) << "other version";

    file = filler(size);
    put(file, size - 23, marker.substr(0, 23));    // "*" in the last 23 bytes
    EXPECT_EQ(search(file), -1) << "cut-off candidate at the end";

    EXPECT_EQ(search(filler(size)), -1) << "no star at all";
    EXPECT_EQ(search(std::string(size, '*')), -1) << "only stars";

    file = filler(3747);
    put(file, 100, marker);
    EXPECT_EQ(search(file), -1) << "shorter than 3748 bytes";

    file = filler(3748);
    put(file, 0, marker);                          // no byte left for the length byte
    EXPECT_EQ(search(file), -1) << "marker at the first byte";
    EXPECT_EQ(search(""), -1) << "empty file";
}

// The search starts at offset 0 and the marker at 1 leaves just the one byte it needs in front.
TEST_F(PatchAreaSearch, SmallestFileThatCanHoldTheMarker) {
    std::string file = filler(3748);
    put(file, 1, marker);
    EXPECT_EQ(search(file), 0);
}

TEST_F(PatchAreaSearch, MarkerAmongStarsAndMarkerPieces) {
    // Whatever the windows cut, the result is the first whole marker at or after
    // the search start (and not at the file's first byte).
    std::mt19937 random(2008);
    // Whole markers are mixed with beginnings, endings and bare stars, so that false candidates
    // stand next to or overlap real ones.
    const std::string pieces[] = {"*", "**", "**ZAV 2.08", "** PATCH AREA>", marker.substr(0, 23),
                                  marker, "***"};
    for (int round = 0; round < 150; ++round) {
        long size = 3748 + static_cast<long>(random() % 1200);
        std::string file = filler(size);
        int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) {
            const std::string& piece = pieces[random() % std::size(pieces)];
            long at = static_cast<long>(random() % static_cast<unsigned long>(size));
            // Skips a piece that would run past the end, which would change the size and with it
            // the search start.
            if (at + static_cast<long>(piece.size()) <= size) put(file, at, piece);
        }
        // Works out the answer from the finished bytes, since later pieces may have overwritten
        // earlier markers. A first marker at offset 0 means a refusal, even if another one
        // follows.
        size_t first = file.find(marker, static_cast<size_t>(size - searchedTail));
        long expected = (first == std::string::npos || first == 0) ? -1 : static_cast<long>(first) - 1;
        ASSERT_EQ(search(file), expected) << "round " << round;
    }
}

// The marker at 4900 puts the length byte at 4899, so 101 old bytes remain from there on. The
// block replaces them and runs past the old end, which makes the new size 4899 plus the block
// size.
TEST_F(PatchAreaSearch, BlockWrittenNearTheEndGrowsTheFile) {
    const long size = 5000;
    std::string file = filler(size);
    put(file, size - 100, marker);
    tree.write("T.BIN", file);
    FileName name;
    name.assign("C:\\T.BIN");
    platform::ByteFile handle;
    platform::openForUpdate(handle, name);
    Text<24> wanted;
    wanted.assign(patchAreaMarker);
    ASSERT_TRUE(findPatchArea(handle, wanted));
    ConfigBlock block;
    setBuiltinDefaults(block);
    // Written without a seek: the block lands correctly only because the search left the position
    // on the length byte.
    EXPECT_EQ(platform::writeBytes(handle, &block, configBlockSize), configBlockSize);
    platform::closeBytes(handle);
    EXPECT_FALSE(platform::takeIoFailure());

    std::string after = tree.read("T.BIN");
    ASSERT_EQ(after.size(), static_cast<size_t>(size - 101 + configBlockSize));
    EXPECT_EQ(after.substr(0, size - 101), file.substr(0, size - 101));
    EXPECT_EQ(after.substr(size - 101), std::string(reinterpret_cast<const char*>(&block), configBlockSize));
}

// False alone does not tell a missing marker from a failed read. The failure stays pending so that
// the caller can ask for it afterwards.
TEST_F(PatchAreaSearch, AFailedFileOperationEndsTheSearchAndStaysPending) {
    // Clears any earlier failure, so the one found at the end must come from this search.
    platform::clearIoFailure();
    platform::ByteFile closed{-1};
    Text<24> wanted;
    wanted.assign(patchAreaMarker);
    EXPECT_FALSE(findPatchArea(closed, wanted));
    EXPECT_TRUE(platform::takeIoFailure());
}

}  // namespace
