// The C library routines of the MS-DOS build (src/platform/dos/routines.cpp),
// built here under other names and checked against the host's own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

extern "C" {
// These are declared by hand with C linkage, so the linker matches them by name alone. A parameter
// changed in the definition must be changed here too, or the call goes wrong without an error.
void* dos_memchr(const void* bytes, int c, size_t count);
int dos_memcmp(const void* a, const void* b, size_t count);
void* dos_memcpy(void* to, const void* from, size_t count);
void* dos_memmove(void* to, const void* from, size_t count);
void* dos_memset(void* to, int c, size_t count);
int dos_strcmp(const char* a, const char* b);
size_t dos_strlen(const char* text);
}

namespace {

// Library comparisons promise a sign, not a value, so both results are reduced to -1, 0 or 1
// first: 5 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
int sign(int v) { return (v > 0) - (v < 0); }

TEST(DosRoutines, SearchFindsTheFirstByteAndNothingBeyondTheCount) {
    // The literal is split after \xC4 because a hex escape takes in the hex digits that follow it.
    // The array holds six bytes and the closing NUL at index 6.
    const char text[] = "ab\xC4" "cab";
    EXPECT_EQ(dos_memchr(text, 'b', 6), text + 1);
    EXPECT_EQ(dos_memchr(text, 0xC4, 6), text + 2);   // compared as unsigned bytes
    // The first c stands at index 3, one past a count of 3.
    EXPECT_EQ(dos_memchr(text, 'c', 3), nullptr);
    EXPECT_EQ(dos_memchr(text, 'a', 0), nullptr);
    EXPECT_EQ(dos_memchr(text, '\0', 7), text + 6);
}

TEST(DosRoutines, ComparisonsOrderBytesAsUnsignedAsTheHostDoes) {
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"", ""}, {"a", "a"}, {"a", "b"}, {"b", "a"}, {"ab", "abc"}, {"abc", "ab"},
        {"\x7F", "\x80"}, {"\xFF", "\x01"}, {"PROG.PAS", "PROG.PAT"}};
    for (const auto& [a, b] : pairs) {
        SCOPED_TRACE(a + " / " + b);
        EXPECT_EQ(sign(dos_strcmp(a.c_str(), b.c_str())), sign(std::strcmp(a.c_str(), b.c_str())));
        // Comparing the common length makes "ab" and "abc" equal over 2 bytes here, while strcmp
        // above tells them apart by the NUL.
        size_t n = std::min(a.size(), b.size());
        EXPECT_EQ(sign(dos_memcmp(a.data(), b.data(), n)), sign(std::memcmp(a.data(), b.data(), n)));
    }
    EXPECT_EQ(dos_memcmp("x", "y", 0), 0);
}

TEST(DosRoutines, LengthCountsUpToTheFirstNul) {
    EXPECT_EQ(dos_strlen(""), 0u);
    EXPECT_EQ(dos_strlen("ZAV.EXE"), 7u);
    EXPECT_EQ(dos_strlen("A\0B"), 1u);
}

TEST(DosRoutines, CopyAndFillWriteExactlyTheirRange) {
    char out[8];
    std::memset(out, '.', sizeof out);
    EXPECT_EQ(dos_memcpy(out + 1, "abc", 3), out + 1);
    EXPECT_EQ(std::string(out, 8), ".abc....");
    EXPECT_EQ(dos_memset(out + 4, 0xC4, 2), out + 4);
    EXPECT_EQ(std::string(out, 8), ".abc\xC4\xC4..");
    dos_memcpy(out, "zz", 0);
    dos_memset(out, 'z', 0);
    EXPECT_EQ(out[0], '.');
}

// Copies in steps of four bytes and the rest one by one: every length and
// alignment of a short range, and searches over each length.
TEST(DosRoutines, CopiesAndSearchesOfEveryShortLengthAndAlignmentMatchTheHost) {
    std::string source;
    for (int i = 0; i < 40; ++i) source += static_cast<char>('A' + i % 26);
    for (int at = 0; at < 4; ++at)
        for (int count = 0; count + at <= 40; ++count) {
            // The copy ends at index 41 at the latest, so filler remains on both sides and a stray
            // write shows up in the comparison.
            std::string mine(44, '.');
            std::string host(44, '.');
            dos_memcpy(&mine[at + 1], source.data() + at, count);
            std::memcpy(&host[at + 1], source.data() + at, count);
            ASSERT_EQ(mine, host) << at << " " << count;
            for (char c : {'A', 'Z', 'a'})
                ASSERT_EQ(dos_memchr(source.data() + at, c, count), std::memchr(source.data() + at, c, count))
                    << at << " " << count << " " << c;
        }
}

// Every overlap, both ways, against the host's memmove.
TEST(DosRoutines, MoveKeepsOverlappingRangesWhole) {
    for (int from = 0; from < 12; ++from)
        for (int to = 0; to < 12; ++to)
            for (int count = 0; from + count <= 12 && to + count <= 12; ++count) {
                // From 2, to 4, count 5 must give "abcdcdefgjkl"; a plain forward copy by bytes
                // would read back c and d it had just written.
                char mine[12];
                char host[12];
                for (int i = 0; i < 12; ++i) mine[i] = host[i] = static_cast<char>('a' + i);
                EXPECT_EQ(dos_memmove(mine + to, mine + from, count), mine + to);
                std::memmove(host + to, host + from, count);
                ASSERT_EQ(std::string(mine, 12), std::string(host, 12)) << from << " " << to << " " << count;
            }
}

}  // namespace
