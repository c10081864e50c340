// Passing the lines that cannot hold a needle straight from the buffer must
// change nothing: the lines read one by one, their numbers and the copy are
// the same as when every line is read, and only lines that cannot matter are
// passed.
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "compile/line_pass.h"
#include "platform/platform.h"
#include "support/in_process.h"

namespace zavtest {
namespace {

struct Line {
    int number;
    std::string text;   // as read: at most 255 characters
};

struct Outcome {
    std::vector<Line> read;   // the lines read one by one
    int lines = 0;
    int passed = 0;
    std::string copy;
};

std::string upcase(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// Whether a line as read may hold the needle, with a digit after it if asked.
bool mayMatter(const std::string& text, const std::string& needle, bool digitAfter) {
    size_t at = upcase(text).find(needle);
    if (at == std::string::npos) return false;
    if (!digitAfter) return true;
    for (size_t j = at + needle.size(); j < text.size(); ++j)
        if (text[j] >= '0' && text[j] <= '9') return true;
    return false;
}

class LinePassTest : public InProcessTest {
protected:
    void SetUp() override {
        InProcessTest::SetUp();
        mapDrives("C=" + tree.root());
        platform::clearIoFailure();
    }
    void TearDown() override {
        linepass::chooseSteps(linepass::widestSteps());
        InProcessTest::TearDown();
    }

    std::unique_ptr<platform::TextFile> in = std::make_unique<platform::TextFile>();
    std::unique_ptr<platform::TextFile> out = std::make_unique<platform::TextFile>();

    // The error-file loop: lines passed in bulk where allowed, the others read
    // and copied whole.
    Outcome scan(const std::string& bytes, const std::string& needle, bool digitAfter, bool copy, bool passing) {
        tree.write("in.txt", bytes);
        Outcome o;
        platform::openTextForReading(*in, fileName("IN.TXT"), platform::TextRules::Host);
        if (copy) platform::createText(*out, fileName("COPY.TXT"));
        while (!platform::endOfText(*in)) {
            LongText needleText;
            needleText.assign(needle.data(), static_cast<int>(needle.size()));
            int n = passing ? passLinesWithout(*in, needleText, digitAfter, copy ? out.get() : nullptr) : 0;
            if (n > 0) {
                o.lines += n;
                o.passed += n;
                continue;
            }
            LongText line;
            platform::readLine(*in, line);
            ++o.lines;
            o.read.push_back({o.lines, std::string(line.data(), line.size())});
            if (!copy) continue;
            platform::writeText(*out, line.data(), line.size());
            platform::copyRestOfLine(*in, *out);
            platform::writeLineEnd(*out);
        }
        platform::closeText(*in);
        if (copy) {
            platform::closeText(*out);
            o.copy = tree.read("COPY.TXT");
        }
        EXPECT_FALSE(platform::takeIoFailure());
        return o;
    }

    // Returns the number of lines passed in bulk.
    int expectSameAsLineByLine(const std::string& bytes, const std::string& needle, bool digitAfter, bool copy) {
        Outcome all = scan(bytes, needle, digitAfter, copy, false);
        Outcome quick = scan(bytes, needle, digitAfter, copy, true);
        EXPECT_EQ(quick.lines, all.lines);
        EXPECT_EQ(quick.copy, all.copy);
        size_t k = 0;
        for (const Line& line : all.read) {
            if (k < quick.read.size() && quick.read[k].number == line.number) {
                EXPECT_EQ(quick.read[k].text, line.text) << "line " << line.number;
                ++k;
                continue;
            }
            EXPECT_FALSE(mayMatter(line.text, needle, digitAfter)) << "line " << line.number << " passed: " << line.text;
        }
        EXPECT_EQ(k, quick.read.size()) << "a line read that the reader alone never gave";
        return quick.passed;
    }
};

TEST_F(LinePassTest, PassesOnlyLinesThatCannotMatter) {
    const std::string head255(255, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        std::string needle;
        bool digitAfter;
        int passed;   // with the copy and without
    } cases[] = {
        {"plain lines", "one\ntwo\nthree\n", "PROG.C", true, 3},
        {"the needle with a digit after it stops", "a\nprog.c:12: x\nb\n", "PROG.C", true, 2},
        {"the needle without a digit is passed", "a\nprog.c: In function 'main':\nb\n", "PROG.C", true, 3},
        {"in either case", "a\nPrOg.C(7)\nb\n", "PROG.C", true, 2},
        {"the needle alone stops", "a\nerror here\nb\n", "ERROR", false, 2},
        {"a digit before the needle does not count", "1 prog.c x\n", "PROG.C", true, 1},
        {"the needle beyond a long line's head", head255 + "prog.c 12\nz\n", "PROG.C", true, 1},
        {"a line of exactly 255", std::string(243, 'y') + "prog.c: none\nz\n", "PROG.C", true, 2},
        {"a line of 256", std::string(244, 'y') + "prog.c: none\nz\n", "PROG.C", true, 1},
        {"a lone CR ends a line like an LF", "a\nb\rc\nd\n", "PROG.C", true, 4},
        {"lines that all end with a CR alone", "a\rb\rprog.c: none\rc\rd", "PROG.C", true, 4},
        {"a CR at the end of what is read may be half of a CR LF", "a\rb\r", "PROG.C", true, 1},
        {"a Ctrl-Z ends the lines passed", "a\nb\x1A" "c\n", "PROG.C", true, 1},
        {"the last line without a line end", "a\nb", "PROG.C", true, 1},
        {"empty and short lines", "\n\na\nbb\n", "PROG.C", true, 4},
        {"a one-character needle", "a(b\nc (1)\n", "(", true, 1},
        {"a needle that begins with a line end's neighbour", "**\n** C:\\X 3\n", "** C:\\X", true, 1},
        {"a word that shares the needle's ends", "a project c\nprojec.c1\nprog.c: none\n", "PROG.C", true, 3},
        {"a dot inside the needle", "x\nmain.cpp: in\nMain.Cpp: 3\n", "MAIN.CPP", true, 2},
        {"several dots", "a.b.c\na.b.c 1\n", "A.B.C", true, 1},
        {"the needle cut by the end of the text", "a\nb prog.", "PROG.C", true, 1},
        {"the needle at the end of the text", "a\nb prog.c", "PROG.C", true, 1},
    };
    // In every build the program carries.
    for (linepass::Steps steps : {linepass::Steps::plain, linepass::Steps::sse2, linepass::Steps::avx2}) {
        if (!linepass::stepsAvailable(steps)) continue;
        linepass::chooseSteps(steps);
        SCOPED_TRACE("build " + std::to_string(static_cast<int>(steps)));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(expectSameAsLineByLine(c.bytes, c.needle, c.digitAfter, true), c.passed);
            EXPECT_GE(expectSameAsLineByLine(c.bytes, c.needle, c.digitAfter, false), c.passed);
        }
    }
}

TEST_F(LinePassTest, CarriageReturnLineEndsPassAndAreCopiedAsTheHostsOwn) {
    const std::string text = "one\r\ntwo\nprog.c: x\r\nthree\r\n";
    EXPECT_EQ(expectSameAsLineByLine(text, "PROG.C", true, false), 4);
    EXPECT_EQ(expectSameAsLineByLine(text, "PROG.C", true, true), 4);
    const std::string full = std::string(243, 'y') + "prog.c: none";
    EXPECT_EQ(expectSameAsLineByLine(full + "\r\nz\r\n", "PROG.C", true, false), 2);
    EXPECT_EQ(expectSameAsLineByLine("y" + full + "\r\nz\r\n", "PROG.C", true, false), 1);
}

// Texts of several buffers, with everything that makes a line hard: the
// needle in pieces and in either case, digits, long lines, CR, CR LF, Ctrl-Z.
TEST_F(LinePassTest, RandomTextsGiveTheSameLines) {
    std::mt19937 random(7);
    const char* pieces[] = {"prog.c", "PROG.C", "Prog.c", "prog", ".c", "1", "42", ":", "(", " ",
                            "error", "ERROR", "x", "\r\n", "\r", "\n", "\n", "\n", "\n", "\t", "\v", "\f"};
    const char* needles[] = {"PROG.C", "ERROR", "(", "C"};
    for (int round = 0; round < 24; ++round) {
        std::string text;
        size_t size = round % 3 == 0 ? 2000 : 150000;
        while (text.size() < size) {
            if (random() % 200 == 0) text += std::string(300, 'q');
            text += pieces[random() % (sizeof pieces / sizeof *pieces)];
        }
        if (round % 8 == 7) text.insert(text.size() / 2, "\x1A");
        const std::string needle = needles[round % 4];
        SCOPED_TRACE("round " + std::to_string(round) + ", needle " + needle);
        expectSameAsLineByLine(text, needle, round % 2 == 0, true);
        expectSameAsLineByLine(text, needle, round % 2 == 0, false);
    }
}

TEST_F(LinePassTest, BulkOfPlainLinesGoesInOneStep) {
    for (const char* lineEnd : {"\n", "\r", "\r\n"}) {
        SCOPED_TRACE(lineEnd[0] == '\n' ? "LF" : lineEnd[1] ? "CR LF" : "CR");
        std::string text;
        for (int i = 0; i < 20000; ++i)
            text += "src/util/other" + std::to_string(i) + ".c:12:5: warning: unused" + lineEnd;
        text += std::string("prog.c:3:1: error: here") + lineEnd;
        // All but the few lines that reach across the end of a buffer, whatever
        // ends them: a file of CR-ended lines goes as quickly as one of LFs.
        EXPECT_GT(expectSameAsLineByLine(text, "PROG.C", true, true), 19950);
        EXPECT_GT(expectSameAsLineByLine(text, "PROG.C", true, false), 19950);
    }
}

// The vector steps against the plain pass that MS-DOS and hosts without
// vectors run: in lanes of 16 bytes, and of 32 where the processor has AVX2,
// from every line start of texts where each kind of place that needs a closer
// look stands at every distance from the ends of a step.
TEST(LinePassBuilds, EveryBuildGivesTheSameResultsAsThePlainPass) {
    struct Build {
        const char* name;
        linepass::Steps steps;
    };
    std::vector<Build> builds;
    for (Build b : {Build{"lanes of 16", linepass::Steps::sse2}, Build{"lanes of 32", linepass::Steps::avx2}})
        if (linepass::stepsAvailable(b.steps)) builds.push_back(b);
    std::mt19937 random(11);
    const char* pieces[] = {"prog.c", "PROG.C", "pRoG.c", "prog", "p", ".c", "a.b", "A.B 1", "7", ":", " ",
                            "\r\n", "\r", "\n", "\n", "\x1A", "\v", "\t", "xxxxxxxxxxxxxxxx"};
    const char* needles[] = {"PROG.C", "P", "A.B", ".C", "1.C", "A.B.C.D.E.F.G.H.I"};
    for (int round = 0; round < 400; ++round) {
        std::string text;
        size_t size = random() % 3000;
        while (text.size() < size) {
            if (random() % 40 == 0) text += std::string(200 + random() % 200, 'q');
            text += pieces[random() % (sizeof pieces / sizeof *pieces)];
        }
        const char* needle = needles[round % 6];
        int length = static_cast<int>(std::strlen(needle));
        LongText needleText;
        needleText.assign(needle, length);
        linepass::Plan plan;
        linepass::preparePlan(plan, needleText, round % 4 != 0);
        for (size_t start = 0; start <= text.size(); ++start) {
            if (start > 0 && text[start - 1] != '\n') continue;
            const linepass::LinePass from{text.data(), static_cast<int>(text.size()), needle, length,
                                          round % 4 != 0, static_cast<int>(start), 0, false, false, false, &plan};
            linepass::LinePass plain = from;
            linepass::passPlainLines(plain, linepass::Steps::plain);
            // What the plain loop tells of the line ends passed holds for them.
            for (int j = static_cast<int>(start); j < plain.lineStart; ++j) {
                bool loneCr = text[j] == '\r' && text[j + 1] != '\n';
                bool bareLf = text[j] == '\n' && (j == static_cast<int>(start) || text[j - 1] != '\r');
                ASSERT_FALSE(plain.noLoneCrs && loneCr) << "round " << round << ", from " << start << ", at " << j;
                ASSERT_FALSE(plain.noBareLfs && (loneCr || bareLf)) << "round " << round << ", from " << start << ", at " << j;
            }
            for (const Build& build : builds) {
                linepass::LinePass other = from;
                linepass::passPlainLines(other, build.steps);
                const std::string where = std::string(build.name) + ", round " + std::to_string(round) +
                                          ", from " + std::to_string(start);
                ASSERT_EQ(other.lineStart, plain.lineStart) << where;
                ASSERT_EQ(other.lines, plain.lines) << where;
                ASSERT_EQ(other.carriageReturns, plain.carriageReturns) << where;
            }
        }
    }
}

}  // namespace
}  // namespace zavtest
