// Text files (line ends, Ctrl-Z, the 255 cut), the pending failure, byte files,
// delete and rename, all on a temporary tree mapped as drive C.
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/platform.h"
#include "support/in_process.h"

namespace zavtest {
namespace {

// The tests of this fixture share its one text file object, so a test closes it before it opens
// the next name with it.
class FilesTest : public InProcessTest {
protected:
    void SetUp() override {
        InProcessTest::SetUp();
        mapDrives("C=" + tree.root());
        // A failure left pending would empty the reads and stop the writes of the test that
        // follows.
        platform::clearIoFailure();
    }

    // TextFile holds a 64 KiB buffer: keep it off the stack.
    std::unique_ptr<platform::TextFile> file = std::make_unique<platform::TextFile>();

    // Gives the whole file as lines under the DOS rules. A failed open comes back as one marker
    // entry, so a comparison with the expected lines fails visibly instead of passing for an empty
    // file.
    std::vector<std::string> readAllLines(const std::string& dosName) {
        std::vector<std::string> lines;
        platform::openTextForReading(*file, fileName(dosName), platform::TextRules::Dos);
        if (platform::takeIoFailure()) return {"<open failed>"};
        // The bound of 1000 rounds ends the loop even if the end of the text is never reported.
        for (int guard = 0; guard < 1000 && !platform::endOfText(*file); ++guard) {
            LongText line;
            platform::readLine(*file, line);
            // Taking the failure also clears it, so the next round reads normally again and the
            // marker stands just before the line it belongs to.
            if (platform::takeIoFailure()) lines.push_back("<read failed>");
            // Built from pointer and size, because a line may contain NUL bytes.
            lines.emplace_back(line.data(), line.size());
        }
        platform::closeText(*file);
        return lines;
    }

    // Failures are not looked at here. One that happens on the way stays pending, and the caller
    // finds it with takeIoFailure after the file is closed.
    void writeLines(const std::string& dosName, const std::vector<std::string>& lines) {
        platform::createText(*file, fileName(dosName));
        for (const std::string& l : lines) {
            platform::writeText(*file, l.data(), static_cast<int>(l.size()));
            platform::writeLineEnd(*file);
        }
        platform::closeText(*file);
    }
};

using Lines = std::vector<std::string>;

TEST_F(FilesTest, ReadsLinesByTheDosTextRules) {
    std::string a255(255, 'a');
    // In "a\r\r\nb" the first CR ends "a", and CR LF together end one empty line. In "\n\r\n\r"
    // the ends are LF, CR LF and CR, hence three empty lines. A cut line loses its rest up to the
    // line end, and a Ctrl-Z within that rest still ends the file. The 65535 characters and their
    // CR fill the 65536 bytes of the buffer exactly, so the LF comes with the next filling and
    // must not count as a second line end.
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"empty", "", {}},
        {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
        {"LF", "one\ntwo\n", {"one", "two"}},
        {"CR", "one\rtwo\r", {"one", "two"}},
        {"last line without end", "one\ntwo", {"one", "two"}},
        {"empty lines", "\n\r\n\r", {"", "", ""}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"LF CR", "a\n\rb", {"a", "", "b"}},
        {"Ctrl-Z ends the file", "abc\x1a" "def\nghi\n", {"abc"}},
        {"Ctrl-Z first", "\x1a" "abc\n", {}},
        {"Ctrl-Z after a line end", "abc\r\n\x1a\r\n", {"abc"}},
        {"NUL bytes stay", std::string("x\0y\n\0", 5), {std::string("x\0y", 3), std::string("\0", 1)}},
        {"cut at 255", std::string(300, 'a') + "\r\nb", {a255, "b"}},
        {"exactly 255", a255 + "\n", {a255}},
        {"cut line ends in Ctrl-Z", std::string(300, 'a') + "\x1a" "b\n", {a255}},
        {"line longer than the buffer", std::string(70000, 'a') + "\nnext", {a255, "next"}},
        {"CR LF split by the buffer", std::string(65535, 'x') + "\r\nz", {std::string(255, 'x'), "z"}},
        {"bytes above 127", "\xc4\xe4\xff\n", {"\xc4\xe4\xff"}},
    };
    for (const Case& c : cases) {
        tree.write("in.txt", c.bytes);
        EXPECT_EQ(readAllLines("C:\\IN.TXT"), c.lines) << c.what;
    }
}

// The line end found at every place of a line of 0 to 40 characters and near
// the cut, after bytes of every kind that is no line end; a Ctrl-Z ends the file
// by the DOS rules alone and is a byte of the line by the host's.
TEST_F(FilesTest, FindsEachKindOfLineEndAtEveryPlace) {
    struct Ending {
        const char* what;
        std::string bytes;
        platform::TextRules rules;
        bool endsFile;
    } endings[] = {
        {"LF", "\n", platform::TextRules::Host, false},
        {"CR", "\r", platform::TextRules::Host, false},
        {"CR LF", "\r\n", platform::TextRules::Host, false},
        {"Ctrl-Z, DOS rules", "\x1a", platform::TextRules::Dos, true},
    };
    std::vector<int> lengths;
    for (int n = 0; n <= 40; ++n) lengths.push_back(n);
    // 253 and 254 lie just below the cut at 255, so the line end is met there before the line is
    // full.
    for (int n : {240, 241, 253, 254}) lengths.push_back(n);
    for (const Ending& e : endings) {
        for (int n : lengths) {
            std::string text;
            // The 13 bytes include the direct neighbours of LF, CR and Ctrl-Z, such as 0x0b, 0x0c
            // and 0x1b, and bytes above 127. A search that is off by one, or that compares signed
            // values, would stop at one of them.
            for (int i = 0; i < n; ++i) text += "aZ \t9\x0b\x0c\x0e\x19\x1b\x80\xff:"[i % 13];
            // Under the host's rules a Ctrl-Z in the middle must stay in the line; for n = 40 it
            // replaces the byte at index 20.
            if (e.rules == platform::TextRules::Host && n > 3) text[n / 2] = '\x1a';
            tree.write("in.txt", text + e.bytes + "next\n");
            platform::openTextForReading(*file, fileName("C:\\IN.TXT"), e.rules);
            LongText line;
            platform::readLine(*file, line);
            EXPECT_EQ(std::string(line.data(), line.size()), text) << e.what << ", " << n;
            // The second read shows that the line end was taken completely. If the LF of a CR LF
            // were left over, an empty line would come before "next". After Ctrl-Z the file is
            // over and the line is empty.
            platform::readLine(*file, line);
            EXPECT_EQ(std::string(line.data(), line.size()), e.endsFile ? "" : "next") << e.what << ", " << n;
            EXPECT_FALSE(platform::takeIoFailure());
            platform::closeText(*file);
        }
    }
}

TEST_F(FilesTest, ReadingPastTheEndGivesEmptyLines) {
    tree.write("in.txt", "only");
    platform::openTextForReading(*file, fileName("in.txt"), platform::TextRules::Dos);
    LongText line;
    platform::readLine(*file, line);
    EXPECT_TRUE(line.equals("only"));
    EXPECT_TRUE(platform::endOfText(*file));
    // Reading at the end is no failure: the line is emptied, so "only" does not remain in it, and
    // nothing becomes pending.
    platform::readLine(*file, line);
    EXPECT_TRUE(line.empty());
    EXPECT_TRUE(platform::endOfText(*file));
    EXPECT_FALSE(platform::takeIoFailure());
    platform::closeText(*file);
}

TEST_F(FilesTest, TheRestOfACutLineCanBeCopiedWhole) {
    // The rest after the cut is 70000 bytes, more than the 64 KiB buffer, so copying it needs the
    // buffer filled again on the way.
    std::string longLine = std::string(255, 'a') + std::string(70000, 'b');
    // The line of 255 has an empty rest. The one of 256 has a rest of one e, which Ctrl-Z ends, so
    // "gone" must not be copied.
    tree.write("in.txt", longLine + "\r\n" + std::string(300, 'c') + "\nshort\n" +
                             std::string(255, 'd') + "\n" + std::string(256, 'e') + "\x1a" "gone");
    auto copy = std::make_unique<platform::TextFile>();
    platform::openTextForReading(*file, fileName("in.txt"), platform::TextRules::Dos);
    platform::createText(*copy, fileName("out.txt"));
    LongText line;
    // Five lines are expected; the bound of 10 only keeps a faulty reader from looping on.
    for (int guard = 0; guard < 10 && !platform::endOfText(*file); ++guard) {
        platform::readLine(*file, line);
        platform::writeText(*copy, line.data(), line.size());
        // This must come between reading a line and reading the next, while the rest is still at
        // hand. It copies the rest without its line end, which is why writeLineEnd follows.
        platform::copyRestOfLine(*file, *copy);
        platform::writeLineEnd(*copy);
        // A second call has nothing more to give.
        platform::copyRestOfLine(*file, *copy);
    }
    platform::closeText(*copy);
    platform::closeText(*file);
    EXPECT_FALSE(platform::takeIoFailure());
    EXPECT_EQ(tree.read("out.txt"), longLine + "\n" + std::string(300, 'c') + "\nshort\n" +
                                        std::string(255, 'd') + "\n" + std::string(256, 'e') + "\n");
}

// The text files written are work files: the user's alone whatever the umask.
TEST_F(FilesTest, WritesLinesWithTheHostLineEnd) {
    // With no umask bits set, the mode seen below is exactly the one the file was created with.
    // The umask belongs to the whole process, so it is put back afterwards.
    mode_t umaskBefore = umask(0);
    // Longer than the 64 KiB buffer, so a single write has to pass through it in more than one
    // piece.
    std::string big(100000, 'b');
    writeLines("c:\\Out.Txt", {"first", "", big, "last"});
    EXPECT_FALSE(platform::takeIoFailure());
    EXPECT_EQ(tree.read("Out.Txt"), "first\n\n" + big + "\nlast\n");
    struct stat info;
    ASSERT_EQ(stat(tree.path("Out.Txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    umask(umaskBefore);

    // Creating again empties it; an existing spelling is reused.
    writeLines("C:\\OUT.TXT", {"again"});
    EXPECT_EQ(tree.read("Out.Txt"), "again\n");
    EXPECT_FALSE(tree.exists("OUT.TXT"));
}

TEST_F(FilesTest, DoesNotFollowALinkPlantedForAWorkFile) {
    tree.write("target", "precious");
    // The link has the very name of the work file. Creating through it would empty the target.
    ASSERT_EQ(symlink(tree.path("target").c_str(), tree.path("ERRORS.LST").c_str()), 0);
    platform::createText(*file, fileName("C:\\ERRORS.LST"));
    EXPECT_TRUE(platform::takeIoFailure());
    // The failure has been taken, so nothing pending holds this write back. It must still not
    // reach the target, as the file was never opened.
    platform::writeText(*file, "x", 1);
    platform::closeText(*file);
    EXPECT_EQ(tree.read("target"), "precious");
}

TEST_F(FilesTest, FailedOpensAreReportedAndCreateNothing) {
    tree.makeDirectory("dir");
    // In turn: a missing file, a missing directory, a directory in place of a file, and a drive
    // that is not mapped.
    for (const char* name : {"C:\\MISSING.TXT", "C:\\NODIR\\X.TXT", "C:\\DIR", "Q:\\X.TXT"}) {
        platform::openTextForReading(*file, fileName(name), platform::TextRules::Dos);
        // ioFailurePending only looks, while takeIoFailure looks and clears. The order of the
        // three checks shows both: still pending after the look, gone after the first take.
        EXPECT_TRUE(platform::ioFailurePending()) << name;
        EXPECT_TRUE(platform::takeIoFailure()) << name;
        EXPECT_FALSE(platform::takeIoFailure()) << name;
        platform::closeText(*file);  // not opened: nothing to do, no new failure
        EXPECT_FALSE(platform::takeIoFailure()) << name;
    }
    EXPECT_FALSE(tree.exists("MISSING.TXT"));
    platform::createText(*file, fileName("C:\\NODIR\\X.TXT"));
    EXPECT_TRUE(platform::takeIoFailure());
    platform::createText(*file, fileName("C:\\DIR"));
    EXPECT_TRUE(platform::takeIoFailure());
}

TEST_F(FilesTest, APendingFailureEmptiesReadsAndStopsWrites) {
    tree.write("in.txt", "one\ntwo\nthree\n");
    platform::TextFile& in = *file;
    auto out = std::make_unique<platform::TextFile>();
    auto kept = std::make_unique<platform::TextFile>();
    platform::openTextForReading(in, fileName("IN.TXT"), platform::TextRules::Dos);
    platform::createText(*out, fileName("OUT.TXT"));
    platform::createText(*kept, fileName("KEPT.TXT"));
    // Written before the failure. These bytes may still wait in the buffer, and the close during
    // the failure has to bring them to disk.
    platform::writeText(*kept, "before", 6);
    LongText line;
    platform::readLine(in, line);
    EXPECT_TRUE(line.equals("one"));
    platform::writeText(*out, "one|", 4);

    {
        auto probe = std::make_unique<platform::TextFile>();
        // The pending failure belongs to the program, not to a file: this failed open on the probe
        // stops the reads and writes on the other files too, and outlives the probe.
        platform::openTextForReading(*probe, fileName("NOT-THERE"), platform::TextRules::Dos);
    }
    EXPECT_TRUE(platform::ioFailurePending());
    // The line is emptied but the position in the file stays, so "two" is still there for the
    // first read after the failure is taken.
    platform::readLine(in, line);
    EXPECT_TRUE(line.empty());
    EXPECT_FALSE(platform::endOfText(in));
    platform::writeText(*out, "lost|", 5);
    platform::writeLineEnd(*out);
    // Closing, deleting and renaming are still carried out.
    platform::closeText(*kept);
    tree.write("old.txt", "old");
    tree.write("gone.txt", "gone");
    platform::deleteFile(fileName("GONE.TXT"));
    // The first file takes the place of the second. The entry keeps its spelling old.txt and gets
    // the contents of KEPT.TXT.
    platform::replaceFile(fileName("KEPT.TXT"), fileName("OLD.TXT"));
    // From here on reads and writes work again.
    EXPECT_TRUE(platform::takeIoFailure());

    platform::readLine(in, line);
    EXPECT_TRUE(line.equals("two"));  // the line read during the failure was dropped
    platform::writeText(*out, "three|", 6);
    platform::closeText(in);
    platform::closeText(*out);
    EXPECT_FALSE(platform::takeIoFailure());
    // "one|" came before the failure and "three|" after it; "lost|" and its line end were dropped
    // and are not made up for later.
    EXPECT_EQ(tree.read("OUT.TXT"), "one|three|");
    EXPECT_FALSE(tree.exists("gone.txt"));
    EXPECT_FALSE(tree.exists("KEPT.TXT"));
    EXPECT_EQ(tree.read("old.txt"), "before");
}

TEST_F(FilesTest, DeleteAndRenameReportTheirFailures) {
    platform::deleteFile(fileName("NONE.TXT"));
    EXPECT_TRUE(platform::takeIoFailure());
    platform::replaceFile(fileName("NONE.TXT"), fileName("OTHER.TXT"));
    EXPECT_TRUE(platform::takeIoFailure());
    platform::deleteFile(fileName("Q:\\NONE.TXT"));
    EXPECT_TRUE(platform::takeIoFailure());

    tree.write("a.$$$", "new");
    tree.write("errors.lst", "old");
    // The usual way to finish a work file: write it under another name, then put it over the old
    // one, which may exist already.
    platform::replaceFile(fileName("C:\\A.$$$"), fileName("C:\\ERRORS.LST"));
    EXPECT_FALSE(platform::takeIoFailure());
    EXPECT_EQ(tree.read("errors.lst"), "new");
    EXPECT_FALSE(tree.exists("a.$$$"));
}

TEST_F(FilesTest, UpdatesAByteFileInPlace) {
    tree.write("prog", "0123456789");
    platform::ByteFile f;
    // The host file is called prog: a DOS name ending in .EXE also finds a program without the
    // extension.
    platform::openForUpdate(f, fileName("PROG.EXE"));
    ASSERT_FALSE(platform::takeIoFailure());
    EXPECT_EQ(platform::fileSize(f), 10);
    platform::seekTo(f, 8);
    char buffer[16];
    // Only the bytes at 8 and 9 are left, so a read of 16 gives 2. A short read is no failure, as
    // the check further down confirms.
    EXPECT_EQ(platform::readBytes(f, buffer, 16), 2);
    EXPECT_EQ(std::string(buffer, 2), "89");
    platform::seekTo(f, 3);
    // Replaces 345 and leaves the length alone: 012abc6789.
    EXPECT_EQ(platform::writeBytes(f, "abc", 3), 3);
    platform::seekTo(f, 9);
    // X replaces the 9 at offset 9, and Y and Z extend the file from 10 to 12 bytes.
    EXPECT_EQ(platform::writeBytes(f, "XYZ", 3), 3);  // the file grows
    EXPECT_FALSE(platform::takeIoFailure());

    // While a failure is pending, reads and writes do nothing.
    platform::seekTo(f, -1);
    EXPECT_TRUE(platform::ioFailurePending());
    // A good seek does not clear the failure of the bad one; only takeIoFailure does.
    platform::seekTo(f, 0);
    EXPECT_EQ(platform::readBytes(f, buffer, 4), 0);
    EXPECT_EQ(platform::writeBytes(f, "no", 2), 0);
    EXPECT_TRUE(platform::takeIoFailure());
    platform::closeBytes(f);
    EXPECT_FALSE(platform::takeIoFailure());
    EXPECT_EQ(tree.read("prog"), "012abc678XYZ");
}

TEST_F(FilesTest, RefusesToUpdateWhatCannotBeWritten) {
    tree.makeDirectory("dir");
    tree.write("readonly", "r");
    chmod(tree.path("readonly").c_str(), 0444);
    for (const char* name : {"C:\\DIR", "C:\\READONLY", "C:\\MISSING", "Q:\\X"}) {
        platform::ByteFile f;
        platform::openForUpdate(f, fileName(name));
        EXPECT_TRUE(platform::takeIoFailure()) << name;
        // Writing to a file that was not opened gives 0 and raises a new failure, unlike closing
        // it, which stays silent.
        EXPECT_EQ(platform::writeBytes(f, "x", 1), 0) << name;
        EXPECT_TRUE(platform::takeIoFailure()) << name;
        platform::closeBytes(f);
        EXPECT_FALSE(platform::takeIoFailure()) << name;
    }
    EXPECT_FALSE(tree.exists("MISSING"));
    EXPECT_EQ(tree.read("readonly"), "r");

    // The running program itself is in use.
    mapDrives("C=/");
    FileName own;
    platform::ownExecutableName(own);
    ASSERT_FALSE(own.empty());
    platform::ByteFile self;
    platform::openForUpdate(self, own);
    EXPECT_TRUE(platform::takeIoFailure());
    platform::closeBytes(self);
}

TEST_F(FilesTest, ReadsTheOwnExecutable) {
    platform::ByteFile self;
    platform::openOwnExecutable(self);
    ASSERT_FALSE(platform::takeIoFailure());
    int32_t size = platform::fileSize(self);
    EXPECT_GT(size, 4);
    char head[4];
    EXPECT_EQ(platform::readBytes(self, head, 4), 4);
#if defined(__linux__)
    // The literal is split because E is a hex digit and would be read as part of the escape.
    EXPECT_EQ(std::string(head, 4), "\x7f" "ELF");
#endif
    // The file is open for reading only, so the write gives 0 and leaves a failure.
    EXPECT_EQ(platform::writeBytes(self, "x", 1), 0);
    EXPECT_TRUE(platform::takeIoFailure());
    platform::closeBytes(self);
}

}  // namespace
}  // namespace zavtest
